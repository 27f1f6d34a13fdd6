// The P2P service probe: answers every message on TCP and UDP of one loopback port
// with "ok" and logs it ({"probe":"tcp"|"udp","message":...}). Port 0: a port free
// for both, which `port()` reports.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace sim {
class JsonLinesLog;
}

namespace cloudsim {

class ProbeServer {
 public:
  // Null with `error` set when the port cannot be bound.
  static std::unique_ptr<ProbeServer> start(const std::string& address, int port, sim::JsonLinesLog& log,
                                            std::string* error);
  ~ProbeServer();
  ProbeServer(const ProbeServer&) = delete;
  ProbeServer& operator=(const ProbeServer&) = delete;
  void stop();
  int port() const { return port_; }

 private:
  ProbeServer(sim::JsonLinesLog& log) : log_(log) {}
  void serveUdp();
  void serveTcp();

  sim::JsonLinesLog& log_;
  int udp_ = -1;
  int tcp_ = -1;
  int port_ = 0;
  int stopPipe_[2] = {-1, -1};
  std::thread udpThread_;
  std::thread tcpThread_;
  std::atomic<bool> stopped_{false};
};

}  // namespace cloudsim
