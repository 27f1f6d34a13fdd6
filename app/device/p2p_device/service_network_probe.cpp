// The probe of the P2P service network: one UDP probe (to every probe server) and one
// TCP probe per server, all at once. The first probe that gets an answer ends the check
// with true; it ends with false when every probe failed, or after 10 s in any case.
// A UDP socket is connected to each server (Linux reports a refused port on a
// connected socket at once), bound to the probe's local port.
#include <QHostAddress>
#include <QTcpSocket>
#include <QUdpSocket>
#include <memory>
#include <vector>

#include "core/clock.h"
#include "core/coro.h"
#include "device/p2p_device/client_identity_settings.h"
#include "device/p2p_device/p2p_basis_device.h"
#include "logging/kq_log.h"
#include "nlohmann/json.hpp"

namespace device {
namespace {

constexpr const char* kTag = "P2P";
constexpr int kProbeMs = 5000;
constexpr int kCheckMs = 10000;

// The outcome of the probes: the first success wins, or all failures.
struct ProbeCheck {
  explicit ProbeCheck(int probes) : pending(probes) {}
  int pending;
  std::shared_ptr<platform::SharedReply<bool>> done = std::make_shared<platform::SharedReply<bool>>();
  std::vector<std::unique_ptr<QAbstractSocket>> sockets;  // closed when the check ends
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

void startUdpProbe(const std::shared_ptr<ProbeCheck>& check, const ClientIdentitySettings& settings,
                   const QByteArray& message, QObject* context) {
  auto failed = std::make_shared<int>(0);
  const int servers = static_cast<int>(settings.probeServers.size());
  auto fail = [check, failed, servers](bool all) {
    if (all || ++*failed == servers) check->report(false, "UDP");
  };
  if (servers == 0) {
    fail(true);
    return;
  }
  for (const auto& server : settings.probeServers) {
    auto socket = std::make_unique<QUdpSocket>();
    QUdpSocket* udp = socket.get();
    if (!udp->bind(QHostAddress::AnyIPv4, settings.probeLocalPort,
                   QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
      KQLog::warn("network probe UDP: cannot bind the local port", kTag);
      fail(false);
      continue;
    }
    udp->connectToHost(QHostAddress(QString::fromStdString(server)), settings.probePort);
    QObject::connect(udp, &QUdpSocket::readyRead, context, [check, udp] {
      if (udp->hasPendingDatagrams()) check->report(true, "UDP");
    });
    QObject::connect(udp, &QAbstractSocket::errorOccurred, context, [fail, udp] {
      udp->disconnect();
      fail(false);
    });
    udp->write(message);
    check->sockets.push_back(std::move(socket));
  }
  check->timers.push_back(core::Clock::instance().singleShot(kProbeMs, context, [fail] { fail(true); }));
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
  check->timers.push_back(core::Clock::instance().singleShot(2 * kProbeMs, context, [end] { end(false); }));
  check->sockets.push_back(std::move(socket));
}

}  // namespace

QCoro::Task<bool> P2PBasisDevice::checkServiceNetwork() {
  const ClientIdentitySettings settings = ClientIdentitySettings::current();
  const QByteArray message = QByteArray::fromStdString(probeMessage(*this));
  auto check = std::make_shared<ProbeCheck>(1 + static_cast<int>(settings.probeServers.size()));
  startUdpProbe(check, settings, message, this);
  for (const auto& server : settings.probeServers) startTcpProbe(check, server, settings.probePort, message, this);
  check->timers.push_back(core::Clock::instance().singleShot(kCheckMs, this, [check] {
    if (!check->done->ready()) check->done->set(false);
  }));
  auto awaiter = platform::SharedReply<bool>::wait(check->done);
  const bool answered = co_await awaiter;
  for (auto& timer : check->timers) timer.cancel();
  for (auto& socket : check->sockets) {
    socket->disconnect();
    socket->abort();
  }
  co_return answered;
}

}  // namespace device
