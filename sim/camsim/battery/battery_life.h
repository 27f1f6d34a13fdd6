// Battery cameras' sleep and wake-up: an awake battery camera falls asleep after its
// idle time without commands (keep-alives included) or stream data; falling asleep,
// or being put to sleep by a control line, closes its open sessions, and the P2P
// service then refuses new ones and reports the time it fell asleep as its last
// contact. A camera with a "wake_node" keeps a link to that node of the cloud's
// wake-up servers: it reports its state changes there and wakes (after its wake
// delay) when the node tells it to. It follows its power mode (the V2 work mode or the
// low-power level it holds): continuous, and constant power while charging, never sleep
// by idle time; super power saving sleeps at once and refuses the node's wake-ups (a
// "motion" control line wakes it); AOV wakes every "aov_wake_interval" seconds.
// Fixture members and link messages: docs/camsim.md.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "fixture.h"
#include "p2p/device_server.h"
#include "sim/common/json_lines_log.h"

namespace camsim {

class BatteryLife {
 public:
  // Starts the links and idle clocks of the fixture's battery cameras. Devices that
  // are not online and have no "last_contact" report camsim's start as their last
  // contact. Throws std::runtime_error for a bad battery member of the fixture.
  BatteryLife(const Fixture& fixture, p2p::DeviceServer& server, sim::JsonLinesLog& log);
  ~BatteryLife();
  BatteryLife(const BatteryLife&) = delete;
  BatteryLife& operator=(const BatteryLife&) = delete;

  // The device did something that keeps it awake (a command, a session, stream data).
  void activity(const std::string& deviceId);
  // A control line set the device's wake state (P2P_WAKE_*).
  void wakeStateSet(const std::string& deviceId, int state);
  // The camera saw motion: it wakes, whatever its power mode.
  void motion(const std::string& deviceId);
  void stop();

  struct Camera;

 private:
  void run();
  void changeState(Camera& camera, int state, const char* why);
  void followPowerMode(Camera& camera, std::chrono::steady_clock::time_point now);
  bool sleepsWhenIdle(const Camera& camera) const;
  std::chrono::milliseconds aovInterval(const Camera& camera) const;

  const Fixture& fixture_;
  p2p::DeviceServer& server_;
  sim::JsonLinesLog& log_;
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<Camera>> cameras_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace camsim
