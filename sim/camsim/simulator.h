// The device simulator: the fixture's devices served over the device side of the P2P
// engine; each session's commands are handled on its I/O thread as they arrive.
#pragma once

#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "battery/battery_life.h"
#include "dispatcher.h"
#include "fixture.h"
#include "p2p/device_server.h"
#include "sim/common/json_lines_log.h"

namespace camsim {

class Simulator {
 public:
  // Null with *error on failure (the address cannot be listened on).
  static std::unique_ptr<Simulator> start(Fixture fixture, const std::string& listenAddress,
                                          const std::filesystem::path& logPath, std::string* error);
  ~Simulator();

  std::string initString() const { return server_->initString(); }
  uint16_t port() const { return server_->port(); }
  const Fixture& fixture() const { return fixture_; }
  Dispatcher& dispatcher() { return *dispatcher_; }

  // A control command (docs/camsim.md): push, close_sessions, set_wake_state, the link
  // faults, ... Writes
  // a "control" entry to the log with the outcome and the command's "seq".
  [[nodiscard]] bool control(const nlohmann::ordered_json& command, std::string* error);
  // A control line as it comes on standard input; a line that is not a JSON object
  // (or is nested too deep) is refused the same way.
  [[nodiscard]] bool controlLine(const std::string& line, std::string* error);

  // Serves the access-point endpoint (access_point.h) on "host:port"; its port, or 0
  // with *error when it cannot listen.
  uint16_t startAccessPoint(const std::string& listenAddress, std::string* error);
  // Answers the LAN search probe on "host:port" (lan/lan_responder.h); its port, or 0
  // with *error.
  uint16_t startLanResponder(const std::string& listenAddress, std::string* error);

  void stop();

 private:
  Simulator(Fixture fixture, const std::filesystem::path& logPath);
  void accept(std::shared_ptr<p2p::DeviceSession> session);
  // Reads the command messages that arrived and hands each to the dispatcher.
  void serve(const std::shared_ptr<p2p::DeviceSession>& session, Device& device, p2p::wire::CommandReader& reader);
  [[nodiscard]] bool runControl(const nlohmann::ordered_json& command, std::string* error);


  Fixture fixture_;
  sim::JsonLinesLog log_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::unique_ptr<p2p::DeviceServer> server_;
  std::unique_ptr<BatteryLife> battery_;
  std::unique_ptr<class LinkFaults> linkFaults_;
  std::unique_ptr<class AccessPoint> accessPoint_;
  std::unique_ptr<class LanResponder> lanResponder_;
  std::mutex threadsMutex_;  // guards stopped_
  // Lets the sessions' I/O threads reach this simulator until stop(): a handler runs
  // while holding the mutex and only while `open`.
  struct ServeGate {
    std::mutex mutex;
    bool open = true;
  };
  std::shared_ptr<ServeGate> gate_ = std::make_shared<ServeGate>();
  bool stopped_ = false;
};

}  // namespace camsim
