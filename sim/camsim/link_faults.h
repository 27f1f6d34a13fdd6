// Link faults of the simulated devices (docs/camsim.md, "Link faults"), as a home network
// makes them: a link that stalls (nothing is sent and nothing answered while the
// connections stay open, until it resumes) and a link that drops for a while (every
// session closed and new ones refused, as a camera that reboots or leaves the Wi-Fi).
// Either for one device, for an NVR channel camera behind its NVR, or for every device
// at once with the service itself (a router that restarts).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dispatcher.h"
#include "fixture.h"
#include "p2p/device_server.h"
#include "sim/common/json_lines_log.h"

namespace camsim {

class LinkFaults {
 public:
  // The id that names every device and the service.
  static constexpr const char* kEveryDevice = "*";

  LinkFaults(const Fixture& fixture, p2p::DeviceServer& server, Dispatcher& dispatcher, sim::JsonLinesLog& log);
  ~LinkFaults();
  LinkFaults(const LinkFaults&) = delete;
  LinkFaults& operator=(const LinkFaults&) = delete;

  // Stalls or resumes the link of a device (kEveryDevice: all of them). False with
  // *error for an unknown device.
  [[nodiscard]] bool stall(const std::string& deviceId, bool stalled, std::string* error);
  // Takes the device (kEveryDevice: all of them) off the link for `duration`; its return
  // is logged as {"event":"link_fault","device":...,"fault":"back"}.
  [[nodiscard]] bool drop(const std::string& deviceId, std::chrono::milliseconds duration, std::string* error);

  // Ends the timer thread; a drop still running then stays until its own time is up.
  void stop();

 private:
  // The devices an id names: one, or every device reachable over P2P.
  std::vector<std::shared_ptr<Device>> named(const std::string& deviceId, std::string* error) const;
  // A channel camera: the NVR whose sessions carry it, else null.
  std::shared_ptr<Device> nvrOf(const Device& camera) const;
  void pushHeartOf(const Device& camera);
  void log(const std::string& deviceId, const char* fault, int64_t ms = -1);
  void at(std::chrono::steady_clock::time_point when, std::function<void()> action);
  void run();

  const Fixture& fixture_;
  p2p::DeviceServer& server_;
  Dispatcher& dispatcher_;
  sim::JsonLinesLog& log_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> due_;
  std::map<const Device*, std::chrono::steady_clock::time_point> downUntil_;  // the latest drop's end
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace camsim
