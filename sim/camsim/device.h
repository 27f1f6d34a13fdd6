// One simulated device: its fixture settings and the state that commands change.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "durations.h"
#include "request.h"

namespace p2p {
class DeviceSession;
}

namespace camsim {

enum class DeviceKind { Camera, Battery, Nvr };

struct DeviceConfig {
  std::string id;
  DeviceKind kind = DeviceKind::Camera;
  std::string password;
  int maxUsers = 4;
  std::optional<int> currentUsers;  // fixed count reported at login; else the logged-in sessions
  bool factoryPassword = false;     // reported as pwdfactory=1
  std::string loginResult;          // forced login verdict ("-4", "-20002", ...); empty: computed
  std::string vuid;                 // virtual id the device is known by; empty: none
  bool gbk = false;                 // replies in GBK instead of UTF-8
  std::size_t fragmentSize = 1024;  // piece size of 0x711C fragments
  int wakeState = 2;                // P2P_WAKE_* (2 online)
  int maxSessions = 4;
  int connectDelayMs = 0;
  bool refuse = false;
  // An NVR that answers "-20001" to every login until a binding takes it; the binding
  // sets its password. `bindingReport`: the recorder binding service
  // ("http://host:port") it tells of the account that bound it; empty: none.
  bool awaitingBinding = false;
  std::string bindingReport;
  int64_t lastContact = 0;
  nlohmann::ordered_json status = nlohmann::ordered_json::object();  // get_status.cgi values
  nlohmann::ordered_json params = nlohmann::ordered_json::object();  // get_params.cgi values
  nlohmann::ordered_json families = nlohmann::ordered_json::object();    // per-family settings
  nlohmann::ordered_json nvrReplies = nlohmann::ordered_json::object();  // NVR JSON replies by key
  nlohmann::ordered_json raw;                                            // the whole fixture entry
};

class Device {
 public:
  explicit Device(DeviceConfig config)
      : config_(std::move(config)),
        status_(config_.status),
        params_(config_.params),
        password_(config_.password),
        factoryPassword_(config_.factoryPassword),
        wakeState_(config_.wakeState),
        instance_(nextInstance()) {}

  const DeviceConfig& config() const { return config_; }
  // The length of one of camsim's durations for this device: its fixture's
  // "durations", else the real one (durations.h).
  std::chrono::milliseconds duration(CamsimDurations::Name name) const;
  void setDurations(std::shared_ptr<const CamsimDurations> durations) { durations_ = std::move(durations); }
  // Unique among the devices of the process, also after others ended: state kept
  // apart from the device (its card) is keyed by it, never by its address.
  uint64_t instance() const { return instance_; }
  const std::string& id() const { return config_.id; }
  bool isNvr() const { return config_.kind == DeviceKind::Nvr; }

  // Settings of one family ({} when the fixture gives none). A family named with a
  // trailing "*" is looked up under that pattern too.
  const nlohmann::ordered_json& familySettings(const std::string& family) const;

  // Current values, changed by set commands.
  ValueList statusValues() const;
  ValueList paramValues() const;
  // Stores a value: into status and/or params where the name exists, else into params.
  void setValue(const std::string& name, const std::string& value);

  // Stores a value that get_status reports (whether the fixture lists it or not).
  void setStatusValue(const std::string& name, const std::string& value);
  // As setStatusValue, and the value becomes `after` once `duration` has passed
  // (a state the device leaves by itself, such as a calibration).
  void setStatusValueFor(const std::string& name, const std::string& value, std::chrono::milliseconds duration,
                         const std::string& after);

  // Values of command families that neither get_status nor get_params reports (plans,
  // zones, AI rules), by name; none until a command stored one.
  std::optional<std::string> familyValue(const std::string& name) const;
  void setFamilyValue(const std::string& name, const std::string& value);
  // Every family value, by name (for the "family_values" control line).
  std::map<std::string, std::string> familyValues() const;

  // The admin password and the factory-password flag; a password set by a command
  // clears the flag.
  std::string password() const;
  bool factoryPassword() const;
  void setPassword(const std::string& password);
  // A factory reset: the factory password again, reported as such.
  void restoreFactoryPassword(const std::string& password);

  // The wake state (P2P_WAKE_*), from the fixture until a control command changes it.
  int wakeState() const;
  void setWakeState(int state);

  // Logged-in sessions (open ones only). A refused login logs the session out.
  void markLoggedIn(const std::shared_ptr<p2p::DeviceSession>& session);
  void markLoginRefused(const std::shared_ptr<p2p::DeviceSession>& session);
  bool isLoggedIn(const std::shared_ptr<p2p::DeviceSession>& session) const;
  int loggedInCount() const;
  // Account verification: a device whose status has "DualAuthentication" other than
  // "0" counts a session as verified only once tam9_authentication accepted it.
  bool verified(const std::shared_ptr<p2p::DeviceSession>& session) const;
  void markVerified(const std::shared_ptr<p2p::DeviceSession>& session);

  // An NVR awaiting its binding: true until a binding took it. A session whose login
  // it answered "-20001" may send the binding and ask for its result.
  bool awaitsBinding() const;
  void markBindingSession(const std::shared_ptr<p2p::DeviceSession>& session);
  bool isBindingSession(const std::shared_ptr<p2p::DeviceSession>& session) const;
  // The binding taken: the password it set, and the account (user id text) it names.
  void takeBinding(const std::string& password, const std::string& userId);

  // What set commands change (status, parameters, family values), to put back after a
  // command the fixture makes the device refuse.
  struct Saved {
    nlohmann::ordered_json status;
    nlohmann::ordered_json params;
    std::map<std::string, std::string> familyValues;
  };
  Saved save() const;
  void restore(Saved saved);

  // Off the network for a while (a device changing networks or restarting): sessions
  // that open meanwhile are closed at once.
  void goOffNetworkFor(std::chrono::milliseconds duration);
  bool offNetwork() const;

  // A link fault (link_faults.h): none, the link stalled, or the device off the link.
  // Only a channel camera reads it here: the one behind its NVR answers nothing the NVR
  // relays meanwhile, and a dropped one is offline in the NVR's heart.
  enum class LinkFault { none, stalled, dropped };
  void setLinkFault(LinkFault fault) { linkFault_ = fault; }
  LinkFault linkFault() const { return linkFault_; }

  // NVR channel cameras by channel number.
  void addChannel(int channel, std::shared_ptr<Device> camera);
  std::shared_ptr<Device> channel(int channel) const;
  std::map<int, std::shared_ptr<Device>> channels() const;

 private:
  static uint64_t nextInstance() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1);
  }
  DeviceConfig config_;
  std::shared_ptr<const CamsimDurations> durations_;  // none: the real lengths
  mutable std::mutex mutex_;
  mutable nlohmann::ordered_json status_;
  nlohmann::ordered_json params_;
  struct TimedValue {
    std::chrono::steady_clock::time_point until;
    std::string after;
  };
  // Applies the timed values whose time is up (under the lock).
  void settleTimedValues() const;
  mutable std::map<std::string, TimedValue> timedStatus_;
  std::map<std::string, std::string> familyValues_;
  std::string password_;
  bool factoryPassword_ = false;
  int wakeState_ = 2;
  uint64_t instance_;
  std::vector<std::weak_ptr<p2p::DeviceSession>> loggedIn_;
  std::vector<std::weak_ptr<p2p::DeviceSession>> verified_;
  std::vector<std::weak_ptr<p2p::DeviceSession>> bindingSessions_;
  bool bound_ = false;
  std::chrono::steady_clock::time_point offNetworkUntil_{};
  std::atomic<LinkFault> linkFault_{LinkFault::none};
  std::map<int, std::shared_ptr<Device>> channels_;
};

// A JSON value as reply text: strings as they are, numbers in decimal, booleans 1/0,
// objects and arrays as compact JSON.
std::string valueText(const nlohmann::ordered_json& value);

}  // namespace camsim
