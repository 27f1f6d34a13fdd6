/*
 * Sends the search probe over UDP and hands each readable answer to the caller's callback. Both
 * ways to search go through the same steps: a socket is bound and given its options, its incoming
 * datagrams are connected to the callback, then the probe goes out. One way keeps a single socket
 * and repeats the probe on a timer; the other opens a socket per local IPv4 address and probes
 * again only on request. Closing a socket stops its probes, because sending checks for the bound
 * state first.
 */
#include "device/lan_search/device_search.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <QNetworkDatagram>
#include <QNetworkInterface>

#include "core/clock.h"
#include "logging/kq_log.h"

namespace device {
namespace {

constexpr const char* kSearchTag = "LanSearch";
constexpr int kTimeToLive = 1;

// Address reuse on (port reuse stays off), a time-to-live of 1 and broadcasting on.
std::unique_ptr<QUdpSocket> bindSearchSocket(const QHostAddress& address, uint16_t port, QString* error) {
  auto socket = std::make_unique<QUdpSocket>();
  if (!socket->bind(address, port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
    *error = socket->errorString();
    return nullptr;
  }
  // The options come after the bind because the socket has no descriptor before it. A refused
  // option returns null, and the socket closes as its owner goes out of scope.
  const auto fd = static_cast<int>(socket->socketDescriptor());
  const int on = 1;
  if (::setsockopt(fd, IPPROTO_IP, IP_TTL, &kTimeToLive, sizeof kTimeToLive) != 0 ||
      ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
    *error = QStringLiteral("socket options refused");
    return nullptr;
  }
  return socket;
}

// Only on a bound socket: a write on a closed QUdpSocket would bind it again.
bool sendProbe(QUdpSocket& socket) {
  if (socket.state() != QAbstractSocket::BoundState) return false;
  // Read anew for each probe, so a changed host or port applies from the next send, even on
  // sockets already open.
  const auto& settings = LanSearchSettings::current();
  const QByteArray probe(reinterpret_cast<const char*>(kSearchProbe), sizeof kSearchProbe);
  return socket.writeDatagram(probe, QHostAddress(QString::fromStdString(settings.probeHost)), settings.probePort) ==
         probe.size();
}

// Hands every answer of at least `minimumSize` bytes to the callback; any other
// datagram is dropped and the search goes on.
void listen(QUdpSocket& socket, std::size_t minimumSize, SearchCallback callback) {
  // The socket is also the connection's context, so the connection ends with it. The lambda holds
  // a plain pointer, as owning the socket from its own connection would keep it alive.
  QObject::connect(&socket, &QUdpSocket::readyRead, &socket,
                   [socket = &socket, minimumSize, callback = std::move(callback)] {
                     // One signal can stand for several datagrams, so the queue is drained here.
                     // The callback runs inside this loop, which then returns to the socket, so
                     // the socket must outlive the call.
                     while (socket->hasPendingDatagrams()) {
                       const QNetworkDatagram datagram = socket->receiveDatagram();
                       if (!datagram.isValid()) continue;
                       const QByteArray bytes = datagram.data();
                       const auto answer = readSearchAnswer(
                           std::span(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                     static_cast<std::size_t>(bytes.size())),
                           minimumSize);
                       if (answer) callback(*answer);
                     }
                   });
}

}  // namespace

LanSearchSettings& LanSearchSettings::current() {
  static LanSearchSettings settings;
  return settings;
}

core::Result<std::unique_ptr<QUdpSocket>> DeviceSearch::searchCamera(SearchCallback callback) {
  QString error;
  auto socket = bindSearchSocket(QHostAddress(QHostAddress::AnyIPv4), LanSearchSettings::current().bindPort, &error);
  if (!socket) {
    KQLog::file("search socket not bound: " + error.toStdString(), kSearchTag);
    return core::Result<std::unique_ptr<QUdpSocket>>::failure("bind", error.toStdString());
  }
  listen(*socket, kSearchAnswerSize, std::move(callback));
  // Stays valid after the return below: moving the unique_ptr changes the owner, not the socket's
  // address.
  QUdpSocket* raw = socket.get();
  auto probe = [raw] { (void)sendProbe(*raw); };
  // A failed first probe is not reported; the next repeat tries again.
  probe();
  // The timer ends with the socket; a closed socket sends nothing more.
  core::Clock::instance().repeating(kProbeRepeat, raw, probe);
  return core::Result<std::unique_ptr<QUdpSocket>>::success(std::move(socket));
}

SearchSockets DeviceSearch::searchCameraFromAdapters(SearchCallback callback) {
  SearchSockets sockets;
  auto searchOn = [&](const QHostAddress& address) {
    QString error;
    // Port 0 lets the system pick a free port, so the fixed bind port plays no part here.
    auto socket = bindSearchSocket(address, 0, &error);
    if (!socket) {
      KQLog::file("search skips " + address.toString().toStdString() + ": " + error.toStdString(), kSearchTag);
      return;
    }
    listen(*socket, kAdapterAnswerSize, callback);
    // Returning here destroys the socket, so the list holds only sockets whose first probe went
    // out.
    if (!sendProbe(*socket)) {
      KQLog::file("search probe failed on " + address.toString().toStdString(), kSearchTag);
      return;
    }
    sockets.push_back(std::move(socket));
  };
  for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
    for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
      if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) searchOn(entry.ip());
    }
  }
  // Also reached when sockets were bound but each probe failed. This attempt can fail too, so
  // callers may get an empty list.
  if (sockets.empty()) searchOn(QHostAddress(QHostAddress::AnyIPv4));
  return sockets;
}

void DeviceSearch::refreshSearchFromAdapters(const SearchSockets& sockets) {
  for (const auto& socket : sockets)
    if (socket) (void)sendProbe(*socket);
}

// The closed sockets stay in the list, and a later refresh passes over them.
void DeviceSearch::stopSearchCameraFromAdapters(SearchSockets& sockets) {
  for (const auto& socket : sockets)
    if (socket) socket->close();
}

}  // namespace device
