// The probe of the P2P service network: one UDP probe (to every probe server) and one
// TCP probe per server, all at once. The first probe that gets an answer ends the check
// with true; it ends with false when every probe failed, or after 10 s in any case.
// A UDP socket is connected to each server (Linux reports a refused port on a
// connected socket at once), each bound to the probe's local port.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <cerrno>
#include <functional>
#include <memory>
#include <vector>

#include "core/clock.h"
#include "core/coro.h"
#include "device/p2p_device/client_identity_settings.h"
#include "device/p2p_device/p2p_basis_device.h"
#include "device/p2p_device/p2p_log_tag.h"
#include "logging/kq_log.h"
#include "nlohmann/json.hpp"

namespace device {
namespace {

constexpr std::chrono::seconds kProbeLimit{5};
constexpr std::chrono::seconds kCheckLimit{10};

// The outcome of the probes: the first success wins, or all failures.
struct ProbeCheck {
  explicit ProbeCheck(int probes) : pending(probes) {}
  int pending;
  std::shared_ptr<platform::SharedReply<bool>> done = std::make_shared<platform::SharedReply<bool>>();
  std::vector<std::unique_ptr<QAbstractSocket>> sockets;  // closed when the check ends
  std::vector<std::unique_ptr<class UdpProbeSocket>> udpSockets;
  std::vector<core::TimerHandle> timers;

  void report(bool success, const std::string& what) {
    KQLog::info("network probe " + what + (success ? ": answered" : ": failed"));
    if (done->ready()) return;
    if (success) done->set(true);
    else if (--pending <= 0) done->set(false);
  }
};

std::string probeMessage(const P2PBasisDevice& device) {
  nlohmann::ordered_json message;
  message["id"] = device.id;
  message["uid"] = device.clientId().value_or("null");
  message["clientPtr"] = device.clientPtr() ? std::to_string(*device.clientPtr()) : "null";
  return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// One datagram socket per server, bound to the probe's local port and connected to the
// server, so that a refused port is reported at once (ECONNREFUSED on the next read).
class UdpProbeSocket {
 public:
  UdpProbeSocket(const std::string& server, const ClientIdentitySettings& settings) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    const int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(settings.probeLocalPort);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(settings.probePort);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::inet_pton(AF_INET, server.c_str(), &remote.sin_addr) != 1 ||
        ::connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~UdpProbeSocket() {
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
  }
  bool valid() const { return fd_ >= 0; }
  bool send(const QByteArray& message) { return ::send(fd_, message.data(), message.size(), MSG_NOSIGNAL) >= 0; }
  // Calls `outcome` once: true for a datagram, false for a refusal.
  void watch(std::function<void(bool)> outcome) {
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this, outcome] {
      char byte;
      const ssize_t got = ::recv(fd_, &byte, 1, 0);
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      notifier_->setEnabled(false);
      outcome(got >= 0);
    });
  }

 private:
  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
};

void startUdpProbe(const std::shared_ptr<ProbeCheck>& check, const ClientIdentitySettings& settings,
                   const QByteArray& message, QObject* context) {
  auto remaining = std::make_shared<int>(static_cast<int>(settings.probeServers.size()));
  auto finished = std::make_shared<bool>(false);
  auto end = [check, finished](bool success) {
    if (std::exchange(*finished, true)) return;
    check->report(success, "UDP");
  };
  auto fail = [remaining, end] {
    if (--*remaining <= 0) end(false);
  };
  if (*remaining == 0) end(false);
  for (const auto& server : settings.probeServers) {
    auto socket = std::make_unique<UdpProbeSocket>(server, settings);
    if (!socket->valid() || !socket->send(message)) {
      KQLog::warn("network probe UDP " + server + ": cannot send", kP2pLogTag);
      fail();
      continue;
    }
    socket->watch([end, fail](bool answered) {
      if (answered) end(true);
      else fail();
    });
    check->udpSockets.push_back(std::move(socket));
  }
  check->timers.push_back(core::Clock::instance().singleShot(kProbeLimit, context, [end] { end(false); }));
}

void startTcpProbe(const std::shared_ptr<ProbeCheck>& check, const std::string& server, uint16_t port,
                   const QByteArray& message, QObject* context) {
  auto socket = std::make_unique<QTcpSocket>();
  QTcpSocket* tcp = socket.get();
  auto finished = std::make_shared<bool>(false);
  auto end = [check, finished, server](bool success) {
    if (std::exchange(*finished, true)) return;
    check->report(success, "TCP " + server);
  };
  QObject::connect(tcp, &QTcpSocket::connected, context, [tcp, message] { tcp->write(message); });
  QObject::connect(tcp, &QTcpSocket::readyRead, context, [tcp, end] {
    if (tcp->bytesAvailable() > 0) end(true);
  });
  QObject::connect(tcp, &QAbstractSocket::errorOccurred, context, [end] { end(false); });
  tcp->connectToHost(QHostAddress(QString::fromStdString(server)), port);
  // Connect, then the first data: 5 s each at most.
  check->timers.push_back(core::Clock::instance().singleShot(2 * kProbeLimit, context, [end] { end(false); }));
  check->sockets.push_back(std::move(socket));
}

}  // namespace

QCoro::Task<bool> P2PBasisDevice::checkServiceNetwork() {
  const ClientIdentitySettings settings = ClientIdentitySettings::current();
  const QByteArray message = QByteArray::fromStdString(probeMessage(*this));
  auto check = std::make_shared<ProbeCheck>(1 + static_cast<int>(settings.probeServers.size()));
  startUdpProbe(check, settings, message, this);
  for (const auto& server : settings.probeServers) startTcpProbe(check, server, settings.probePort, message, this);
  check->timers.push_back(core::Clock::instance().singleShot(kCheckLimit, this, [check] {
    if (!check->done->ready()) check->done->set(false);
  }));
  auto awaiter = platform::SharedReply<bool>::wait(check->done);
  const bool answered = co_await awaiter;
  for (auto& timer : check->timers) timer.cancel();
  for (auto& socket : check->sockets) {
    socket->disconnect();
    socket->abort();
  }
  check->udpSockets.clear();
  co_return answered;
}

}  // namespace device
