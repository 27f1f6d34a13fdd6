/*
 * Answers probe messages on a TCP and a UDP socket that share one port number, and logs a message
 * before replying to it. start binds both sockets, opens a pipe and then runs one thread per
 * socket; each thread waits on its own socket and on the pipe. stop writes to the pipe and joins
 * the threads, and only after that does the destructor close the descriptors.
 */
#include "probe_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "sim/common/json_lines_log.h"

namespace cloudsim {
namespace {

constexpr std::size_t kMaxMessage = 4096;
// How long an accepted TCP connection may stay silent. Connections are served one after another,
// so a silent one holds up the next for this long.
constexpr int kReadMs = 2000;
const char kAnswer[] = "ok";

// Returns -1 with the socket closed again when any step fails. Port 0 lets the kernel choose, and
// boundPort then tells which port it was.
int boundSocket(int type, const std::string& address, int port) {
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<uint16_t>(port));
  if (::inet_pton(AF_INET, address.c_str(), &at.sin_addr) != 1 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || (type == SOCK_STREAM && ::listen(fd, 8) != 0)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int boundPort(int fd) {
  sockaddr_in at{};
  socklen_t length = sizeof at;
  return ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) == 0 ? ntohs(at.sin_port) : 0;
}

// Waits for `fd` to be readable or the stop pipe; false when stopping.
bool readable(int fd, int stopFd, int timeoutMs = -1) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
  // A timeout returns false just as a stop does, so serveTcp drops a silent peer with the same
  // test and its outer loop then tells the two apart.
  if (::poll(fds, 2, timeoutMs) <= 0) return false;
  return (fds[1].revents == 0) && (fds[0].revents & POLLIN);
}

}  // namespace

std::unique_ptr<ProbeServer> ProbeServer::start(const std::string& address, int port, sim::JsonLinesLog& log,
                                                std::string* error) {
  // Owned from here on, so that a failed start closes whatever was already opened through the
  // destructor.
  std::unique_ptr<ProbeServer> server(new ProbeServer(log));
  // A free port: the one TCP gets, when UDP's of that number is free as well.
  for (int attempt = 0; attempt < (port == 0 ? 20 : 1) && server->udp_ < 0; ++attempt) {
    if (server->tcp_ >= 0) ::close(server->tcp_);
    server->tcp_ = boundSocket(SOCK_STREAM, address, port);
    if (server->tcp_ >= 0) server->udp_ = boundSocket(SOCK_DGRAM, address, boundPort(server->tcp_));
  }
  server->port_ = server->udp_ >= 0 ? boundPort(server->udp_) : 0;
  if (server->udp_ < 0 || server->tcp_ < 0 || ::pipe2(server->stopPipe_, O_CLOEXEC) != 0) {
    *error = "cannot listen for probes on " + address + ":" + std::to_string(port);
    return nullptr;
  }
  // The threads start last, when every descriptor they read is set. The raw pointer stays valid
  // because the destructor joins them first.
  server->udpThread_ = std::thread([raw = server.get()] { raw->serveUdp(); });
  server->tcpThread_ = std::thread([raw = server.get()] { raw->serveTcp(); });
  return server;
}

ProbeServer::~ProbeServer() {
  stop();
  for (int fd : {udp_, tcp_, stopPipe_[0], stopPipe_[1]})
    if (fd >= 0) ::close(fd);
}

void ProbeServer::stop() {
  if (stopped_.exchange(true)) return;
  // Nobody reads this byte, so the pipe stays readable and one write wakes both threads.
  if (stopPipe_[1] >= 0) (void)!::write(stopPipe_[1], "x", 1);
  if (udpThread_.joinable()) udpThread_.join();
  if (tcpThread_.joinable()) tcpThread_.join();
}

void ProbeServer::serveUdp() {
  char buffer[kMaxMessage];
  while (readable(udp_, stopPipe_[0])) {
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t got = ::recvfrom(udp_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (got < 0) continue;
    log_.write(nlohmann::ordered_json{{"probe", "udp"}, {"message", std::string(buffer, static_cast<size_t>(got))}});
    ::sendto(udp_, kAnswer, sizeof kAnswer - 1, 0, reinterpret_cast<sockaddr*>(&from), length);
  }
}

void ProbeServer::serveTcp() {
  char buffer[kMaxMessage];
  while (readable(tcp_, stopPipe_[0])) {
    const int peer = ::accept4(tcp_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) continue;
    if (readable(peer, stopPipe_[0], kReadMs)) {
      const ssize_t got = ::recv(peer, buffer, sizeof buffer, 0);
      if (got > 0) {
        log_.write(nlohmann::ordered_json{{"probe", "tcp"}, {"message", std::string(buffer, static_cast<size_t>(got))}});
        ::send(peer, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL);
      }
    }
    ::close(peer);
  }
}

}  // namespace cloudsim
