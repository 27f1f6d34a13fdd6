#include "cloud_server.h"

#include <httplib.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

#include "peer_routes.h"
#include "probe_server.h"
#include "routes.h"
#include "sim/common/json_lines_log.h"

namespace cloudsim {

namespace {

// As a real service's front end:
// - an answer's head and body leave at once, not after the client's delayed
//   acknowledgement of the head (about 40 ms a request);
// - a kept-alive connection serves many requests (the library's default closes it after
//   five, so a client opened a new TLS connection every few requests).
void behaveAsAFrontEnd(httplib::Server& server) {
  server.set_tcp_nodelay(true);
  server.set_keep_alive_max_count(1000);
}

// A port free on every address at once, held while the servers bind it one address after
// another: a socket bound to the port on any address that never listens, with the reuse
// options the servers' library sets (SO_REUSEPORT where there is one). The system hands
// the port to no other bind to port 0 meanwhile, and the servers still can bind it.
// Without it the port the first address got could be taken on the next before cloudsim
// bound it there.
class AnyAddressPortHold {
 public:
  AnyAddressPortHold() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    const int one = 1;
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof any;
    if (::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0 &&
#ifdef SO_REUSEPORT
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) == 0 &&
#endif
        ::bind(fd_, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&any), &length) == 0)
      port_ = ntohs(any.sin_port);
  }
  ~AnyAddressPortHold() {
    if (fd_ >= 0) ::close(fd_);
  }
  AnyAddressPortHold(const AnyAddressPortHold&) = delete;
  AnyAddressPortHold& operator=(const AnyAddressPortHold&) = delete;

  // 0 when none could be held.
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace

std::unique_ptr<CloudServer> CloudServer::start(CloudState& state, PeerState& peers, const CommandLine& commandLine,
                                                std::string* error) {
  std::unique_ptr<CloudServer> server(new CloudServer);
  server->log_ = std::make_unique<sim::JsonLinesLog>(commandLine.log);
  int port = commandLine.port;
  std::optional<AnyAddressPortHold> hold;
  if (port == 0 && commandLine.listen.size() > 1) {
    hold.emplace();
    port = hold->port();
  }
  for (const std::string& address : commandLine.listen) {
    auto https = std::make_unique<httplib::SSLServer>(commandLine.certificate.c_str(), commandLine.privateKey.c_str());
    if (!https->is_valid()) {
      *error = "cannot use the certificate " + commandLine.certificate.string() + " with its key";
      return nullptr;
    }
    behaveAsAFrontEnd(*https);
    Routes routes(*https, state, *server->log_);
    addMainApiRoutes(routes);
    addGatewayRoutes(routes);
    addServiceRoutes(routes);
    addAccountRoutes(routes);
    addConfigRoutes(routes);
    addMediaRoutes(routes);
    addCloudStorageRoutes(routes);
    addMessageRoutes(routes);
    addPolicyRoutes(routes);
    addIdentityRoutes(routes);
    addRecordingRoutes(routes);
    addObjectStorageRoutes(routes);
    addSimCardRoutes(routes, peers);
    addAiBoxRoutes(routes, peers);
    addAiAgentRoutes(routes, peers);
    addArticleRoutes(routes);
    routes.fallback();
    if (port == 0) {
      port = https->bind_to_any_port(address);
      if (port <= 0) {
        *error = "cannot listen on " + address;
        return nullptr;
      }
    } else if (!https->bind_to_port(address, port)) {
      *error = "cannot listen on " + address + ":" + std::to_string(port);
      return nullptr;
    }
    server->servers_.push_back(std::move(https));
  }
  hold.reset();
  server->port_ = port;
  if (commandLine.httpPort) {
    // The older firmware host speaks plain HTTP, on the first address only.
    auto plain = std::make_unique<httplib::Server>();
    behaveAsAFrontEnd(*plain);
    Routes routes(*plain, state, *server->log_);
    addLegacyFirmwareRoutes(routes);
    addDownloadFileRoutes(routes);  // the firmware files it offers
    addLwlxRoutes(routes, peers);
    addRecordingRoutes(routes);  // recording files where plain http is allowed
    addObjectStorageRoutes(routes);
    addRecorderBindingRoutes(routes);  // the NVRs' own reports of their binding
    routes.fallback();
    const std::string& address = commandLine.listen.front();
    server->httpPort_ = *commandLine.httpPort == 0 ? plain->bind_to_any_port(address)
                                                   : (plain->bind_to_port(address, *commandLine.httpPort)
                                                          ? *commandLine.httpPort
                                                          : -1);
    if (server->httpPort_ <= 0) {
      *error = "cannot listen for plain HTTP on " + address;
      return nullptr;
    }
    server->servers_.push_back(std::move(plain));
  }
  if (commandLine.probePort) {
    server->probe_ = ProbeServer::start(commandLine.listen.front(), *commandLine.probePort, *server->log_, error);
    if (!server->probe_) return nullptr;
  }
  for (auto& https : server->servers_) server->threads_.emplace_back([raw = https.get()] { raw->listen_after_bind(); });
  return server;
}

CloudServer::~CloudServer() { stop(); }

int CloudServer::probePort() const { return probe_ ? probe_->port() : 0; }

void CloudServer::stop() {
  if (probe_) probe_->stop();
  for (auto& https : servers_) https->stop();
  for (auto& thread : threads_)
    if (thread.joinable()) thread.join();
  threads_.clear();
}

}  // namespace cloudsim
