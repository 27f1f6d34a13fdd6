/*
 * Runs a UDP socket on a thread of its own that answers search probes for the whole fixture. start
 * checks the lan blocks and the address, binds the socket and launches serve, which polls, reads
 * one datagram at a time and sends the answers built by searchAnswerOf. The destructor raises the
 * stop flag, joins the thread and closes the socket, in that order. The fixture and the log are
 * held by reference and must outlive the responder.
 */
#include "lan_responder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

#include "lan/lan_answer.h"
#include "sim/common/json_lines_log.h"

namespace camsim {
namespace {

constexpr int kPollMs = 100;  // how soon the thread sees a stop

std::string endpointText(const sockaddr_in& address) {
  char host[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &address.sin_addr, host, sizeof host);
  return std::string(host) + ":" + std::to_string(ntohs(address.sin_port));
}

}  // namespace

std::unique_ptr<LanResponder> LanResponder::start(const Fixture& fixture, const std::string& listenAddress,
                                                  sim::JsonLinesLog& log, std::string* error) {
  try {
    // A trial run of every answer: a malformed block throws here, where it becomes *error, rather
    // than in the thread, where an uncaught exception would end the process.
    for (const auto& device : fixture.devices) (void)searchAnswerOf(*device);
  } catch (const std::exception& e) {
    *error = e.what();
    return nullptr;
  }
  const auto colon = listenAddress.rfind(':');
  sockaddr_in address{};
  address.sin_family = AF_INET;
  const std::string portText = colon == std::string::npos ? std::string() : listenAddress.substr(colon + 1);
  // The five-digit limit is tested before std::stoul, which therefore cannot overflow; "70000"
  // passes the digit tests and fails the range.
  const bool portIsNumber = !portText.empty() && portText.size() <= 5 &&
                            portText.find_first_not_of("0123456789") == std::string::npos &&
                            std::stoul(portText) <= 65535;
  if (!portIsNumber || ::inet_pton(AF_INET, listenAddress.substr(0, colon).c_str(), &address.sin_addr) != 1) {
    *error = "--lan-listen needs a numeric IPv4 host:port";
    return nullptr;
  }
  address.sin_port = htons(static_cast<uint16_t>(std::stoul(portText)));

  std::unique_ptr<LanResponder> responder(new LanResponder(fixture, log));
  responder->fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  socklen_t length = sizeof address;
  // getsockname overwrites the address with the bound one, which is how port 0 turns into the real
  // port. On failure the responder's destructor closes the socket.
  if (responder->fd_ < 0 || ::bind(responder->fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(responder->fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    *error = "cannot listen for the LAN search on " + listenAddress;
    return nullptr;
  }
  responder->port_ = ntohs(address.sin_port);
  responder->ownAddress_ = listenAddress.substr(0, colon);
  // Started last, since serve reads fd_ and ownAddress_ without a lock.
  responder->thread_ = std::thread([raw = responder.get()] { raw->serve(); });
  return responder;
}

LanResponder::~LanResponder() {
  stop_ = true;
  // The thread must be gone before the close, or it could poll a descriptor number already reused
  // elsewhere.
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) ::close(fd_);
}

void LanResponder::serve() {
  std::array<uint8_t, 2048> buffer{};
  while (!stop_) {
    pollfd ready{fd_, POLLIN, 0};
    // A timeout or an error just leads back to the stop check.
    if (::poll(&ready, 1, kPollMs) <= 0) continue;
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    const ssize_t size =
        ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&sender), &length);
    if (size < 0) continue;
    if (!isSearchProbe(buffer.data(), static_cast<std::size_t>(size))) {
      log_.write(nlohmann::ordered_json{{"event", "lan_ignored"}, {"size", size}});
      continue;
    }
    log_.write(nlohmann::ordered_json{{"event", "lan_probe"}, {"from", endpointText(sender)}});
    for (const auto& device : fixture_.devices) {
      const auto answer = searchAnswerOf(*device, ownAddress_);
      if (!answer) continue;
      (void)::sendto(fd_, answer->data(), answer->size(), 0, reinterpret_cast<sockaddr*>(&sender), sizeof sender);
    }
  }
}

}  // namespace camsim
