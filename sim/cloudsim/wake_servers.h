// The simulated wake-up servers: per server ("wifi", "mobile") a master and its nodes,
// plain TCP on loopback with the length framing of wake_frames.h. Masters tell which
// node holds a device; nodes take "register", answer "getStatus", carry out
// "toDevice"/"wakeup" and push state events to the clients registered with them.
// Battery cameras of camsim keep a link to their node (device-side messages, see
// docs/cloudsim.md). Every message goes to the request log. One thread serves all.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sim {
class JsonLinesLog;
}

namespace cloudsim {

struct WakePorts {
  int wifi = 0;    // the Wi-Fi master; 0: an ephemeral port
  int mobile = 0;  // the mobile master
};

class WakeServers {
 public:
  // The fixture's "wakeup" object. Null when the fixture has none; null with *error
  // when it cannot be used.
  static std::unique_ptr<WakeServers> load(const std::filesystem::path& fixtureFile, std::string* error);
  // Starts serving: the masters on every address, the nodes on the first. False with
  // *error when a port cannot be bound. Every message goes to `log`.
  [[nodiscard]] bool listen(const std::vector<std::string>& addresses, WakePorts ports, sim::JsonLinesLog& log,
              std::string* error);
  ~WakeServers();
  WakeServers(const WakeServers&) = delete;
  WakeServers& operator=(const WakeServers&) = delete;

  // {"wifi":{"master":port,"nodes":[port,...]},"mobile":{...}} for the ready file.
  nlohmann::json ports() const;

  // A control line: false when it is not one of the wake-up commands; otherwise true,
  // with *error set when it could not be carried out.
  [[nodiscard]] bool control(const nlohmann::ordered_json& command, std::string* error);

  struct Impl;

 private:
  explicit WakeServers(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace cloudsim
