// The HTTPS servers of the simulated cloud: one per loopback address, all on one
// port, sharing the state and the request log.
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cloud_state.h"
#include "command_line.h"

namespace httplib {
class Server;
}
namespace sim {
class JsonLinesLog;
}

namespace cloudsim {

class ProbeServer;
class PeerState;

class CloudServer {
 public:
  // Binds every address of the command line and starts serving the cloud and the
  // peers outside it (both must outlive the server). Null with `error` set when the
  // certificate cannot be used or an address cannot be bound.
  static std::unique_ptr<CloudServer> start(CloudState& state, PeerState& peers, const CommandLine& commandLine,
                                            std::string* error);
  ~CloudServer();
  CloudServer(const CloudServer&) = delete;
  CloudServer& operator=(const CloudServer&) = delete;

  int port() const { return port_; }
  // The plain-HTTP listener's port; 0 when there is none.
  int httpPort() const { return httpPort_; }
  // The P2P service probe's port (TCP and UDP); 0 without a probe.
  int probePort() const;
  sim::JsonLinesLog& log() { return *log_; }
  void stop();

 private:
  CloudServer() = default;

  std::unique_ptr<sim::JsonLinesLog> log_;
  std::vector<std::unique_ptr<httplib::Server>> servers_;
  std::vector<std::thread> threads_;
  std::unique_ptr<ProbeServer> probe_;
  int port_ = 0;
  int httpPort_ = 0;
};

}  // namespace cloudsim
