#include "cloud_server.h"

#include <httplib.h>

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

}  // namespace

std::unique_ptr<CloudServer> CloudServer::start(CloudState& state, PeerState& peers, const CommandLine& commandLine,
                                                std::string* error) {
  std::unique_ptr<CloudServer> server(new CloudServer);
  server->log_ = std::make_unique<sim::JsonLinesLog>(commandLine.log);
  int port = commandLine.port;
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
