// Answers the LAN search probe on a UDP address: every probe is logged as
// {"event":"lan_probe","from":"127.0.0.1:40000"} and answered, to its sender, with one
// datagram per fixture device that has a "lan" block (lan_answer.h), each naming the
// listen host as its address unless its block names another. Any other
// datagram is logged as {"event":"lan_ignored","size":N} and not answered.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "fixture.h"

namespace sim {
class JsonLinesLog;
}

namespace camsim {

class LanResponder {
 public:
  // "host:port" (numeric IPv4; port 0: a free one). Null with *error when it cannot
  // listen or a device's "lan" block is malformed.
  static std::unique_ptr<LanResponder> start(const Fixture& fixture, const std::string& listenAddress,
                                             sim::JsonLinesLog& log, std::string* error);
  ~LanResponder();
  uint16_t port() const { return port_; }

 private:
  LanResponder(const Fixture& fixture, sim::JsonLinesLog& log) : fixture_(fixture), log_(log) {}
  void serve();

  const Fixture& fixture_;
  sim::JsonLinesLog& log_;
  int fd_ = -1;
  uint16_t port_ = 0;
  std::string ownAddress_;  // the listen host, which devices report as their address by default
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace camsim
