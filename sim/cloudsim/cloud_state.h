// The simulated cloud's data: accounts, regions, country codes, devices and the keys
// of the signed services, loaded from a JSON fixture (docs/cloudsim.md) and changed
// by requests. Every method takes the one lock; handlers run on several threads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cloudsim {

using Json = nlohmann::ordered_json;

struct Account {
  int64_t userid = 0;
  std::string authkey;
  std::string region = "1";
  std::string email;
  std::string phone;
  std::string password;
  std::string name;
  Json fixture = Json::object();  // the fixture's entry: flags, profile, configuration
};

struct Device {
  std::string did;
  int64_t owner = 0;
  Json record;  // the entry of the device list, as the list answers it
  Json publicInfo = Json::object();
  std::string p2pDid;
  bool restricted = false;
  bool turkish = false;
  bool jointPurchase = false;
  std::set<int64_t> sharedWith;   // accounts the owner shared the device with
  Json fixture = Json::object();  // the fixture's entry: configuration and cloud blocks
};

struct ServiceKeys {
  std::string accessKey;
  std::string secretKey;
};

enum class AddOutcome { Added, AlreadyOwned, OwnedByOther };
// Removed: unbound (owner) or unshared (sharee); NotBound: bound to nobody; NotYours:
// bound to someone else and not shared with the user.
enum class RemoveOutcome { Removed, NotBound, NotYours };

class CloudState {
 public:
  // Throws std::runtime_error naming the problem when the fixture cannot be used.
  static CloudState fromJson(const Json& fixture);
  static CloudState fromFile(const std::filesystem::path& file);

  CloudState() = default;
  CloudState(CloudState&& other) noexcept;
  CloudState& operator=(CloudState&& other) noexcept;

  // The region that serves `host` (the Host header, port and all); none when the host
  // belongs to no region.
  std::optional<std::string> regionOfHost(const std::string& host) const;
  std::optional<std::string> regionOfCountry(const std::string& countryCode) const;

  // The account when the id and key match (and the account lives in `region`, when given).
  std::optional<Account> authenticate(int64_t userid, const std::string& authkey,
                                      const std::optional<std::string>& region) const;
  std::optional<Account> loginByEmail(const std::string& email, const std::string& password) const;
  std::optional<Account> loginByPhone(const std::string& phone, const std::string& password) const;

  // The user's own devices and those shared with the user (with "doubleCheck" = the
  // owner's id as text).
  Json deviceList(int64_t userid) const;
  std::optional<Device> device(const std::string& did) const;
  AddOutcome addDevice(int64_t userid, const std::string& did, Json record, int64_t* otherOwner);
  [[nodiscard]] bool updateDevice(int64_t userid, const std::string& did, const Json& info, const std::string& nickname);
  // The cloud recording of a device with a cloud block, on or off ("activation" of its
  // cloud record); false for a device without one.
  [[nodiscard]] bool setCloudActivation(const std::string& did, bool on);
  // The bird service's switch of a device with a cloud block ("action" of its "bird"
  // block, which the status answer reports); false for a device without one.
  [[nodiscard]] bool setBirdAction(const std::string& did, bool on);
  RemoveOutcome removeDevice(int64_t userid, const std::string& did);

  ServiceKeys deviceAuthKeys() const { return deviceAuth_; }
  ServiceKeys deviceResetKeys() const { return deviceReset_; }
  // A token of the device-authentication service for `did`, remembered for the reset.
  std::string issueDeviceToken(const std::string& did);
  bool knowsDeviceToken(const std::string& token) const;

  // The account gateway: the key pair of an app variant ("client_mark"; "default" for
  // any other), accounts by e-mail, phone or name, and password changes.
  ServiceKeys accountGatewayKeys(const std::string& clientMark) const;
  std::optional<Account> findAccount(const std::string& text, bool skipName) const;
  std::optional<Account> account(int64_t userid) const;
  [[nodiscard]] bool changePassword(int64_t userid, const std::string& oldPassword, const std::string& newPassword);
  // The profile's display name ("realname"), as "/user/show/forId" answers it.
  [[nodiscard]] bool setRealname(int64_t userid, const std::string& realname);
  // The profile's avatar address, as "/user/show/forId" answers it.
  [[nodiscard]] bool setAvatar(int64_t userid, const std::string& address);

  // Answers forced by the control line "set_status" (status 0 removes one): for every
  // request, or for the next `times` requests only (times above 0); with `after` above
  // 0 the first `after` requests are answered as usual before it starts.
  struct ForcedAnswer {
    int status = 0;
    Json body;
    int remaining = 0;  // 0: until removed
    int after = 0;      // requests still answered as usual
  };
  // The forced answer of this request (one of `times` used up).
  std::optional<ForcedAnswer> forcedAnswer(const std::string& path);
  void forceAnswer(const std::string& path, int status, Json body, int times = 0, int after = 0);

  // Account sessions: an expired one is unknown to every authenticated endpoint (main
  // API 401, automatic sign-in 10022) until the account signs in with its password.
  void expireSession(int64_t userid);
  void renewSession(int64_t userid);
  // Sets or clears a flag of the account's fixture entry ("deleting", "banned", ...);
  // false for an unknown account.
  [[nodiscard]] bool setAccountFlag(int64_t userid, const std::string& flag, bool value);
  // Every request to `host` (without port) answered with `status` (0 removes it).
  void failHost(const std::string& host, int status);
  std::optional<int> hostFailure(const std::string& hostHeader) const;
  // Elements the user's device-list answers end with, as they are (records a real
  // service holds damaged: no id, an id of another type, a text instead of a record);
  // an empty list removes them.
  void setListExtras(int64_t userid, Json elements);

  // The whole fixture as loaded (read-only): sections that routes and services answer
  // from as they are.
  const Json& fixture() const { return fixture_; }

  int delayMs(const std::string& path) const;
  void setDelay(const std::string& path, int ms);

  // Init strings of id groups given by the control line "set_init_string" (a device
  // fleet that starts after the cloud); they come before the fixture's "initStrings".
  std::optional<std::string> initString(const std::string& group) const;
  void setInitString(const std::string& group, const std::string& value);

  // Alarm records added by the control line "add_message" (a device's new event), each
  // with its local day (yyyy-MM-dd) and its time in seconds since the epoch.
  struct AddedMessage {
    std::string date;
    int64_t seconds = 0;
    Json record;
  };
  // Counts a request of the recorder binding service for `did`; answers how many came
  // before it.
  int64_t countNvrBindRequest(const std::string& did);
  void addMessage(const std::string& did, AddedMessage message);
  std::vector<AddedMessage> addedMessages(const std::string& did) const;

  // Voices an account uploads: a token's payload waits for its file; an upload with
  // that token lists the voice for the account ("name", "url", "path", "payload").
  void expectSound(const std::string& token, int64_t userid, Json payload);
  bool keepSound(const std::string& token, const std::string& fileName, const std::string& url);
  Json uploadedSounds(int64_t userid) const;

 private:
  [[nodiscard]] bool setProfileText(int64_t userid, const char* field, const std::string& value);
  mutable std::mutex mutex_;
  std::map<std::string, std::string> hostRegions_;  // host (without port) -> region
  std::map<std::string, std::string> countries_;
  std::vector<Account> accounts_;
  std::map<std::string, Device> devices_;
  ServiceKeys deviceAuth_;
  ServiceKeys deviceReset_;
  std::set<std::string> deviceTokens_;
  std::map<std::string, int> delays_;
  Json accountGateway_ = Json::object();
  Json fixture_ = Json::object();
  std::map<std::string, ForcedAnswer> forced_;
  std::set<int64_t> expiredSessions_;
  std::map<std::string, int> failedHosts_;
  std::map<std::string, std::string> initStrings_;
  std::map<std::string, std::vector<AddedMessage>> addedMessages_;
  std::map<std::string, int64_t> nvrBindRequests_;
  std::map<std::string, std::pair<int64_t, Json>> pendingSounds_;
  std::map<int64_t, Json> uploadedSounds_;
  std::map<int64_t, Json> listExtras_;
};

}  // namespace cloudsim
