// The far end of a link test: a raw loopback socket that writes lines and reads
// frames, and a server on port 0 that hands over its next connection.
#pragma once

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>
#include <optional>
#include <string>

#include "live_extension/link/live_extension_framing.h"

namespace linktest {

using live_extension::Json;

inline std::optional<Json> readFrame(QTcpSocket& socket, int timeoutMs = 5000) {
  if (!QTest::qWaitFor([&] { return socket.canReadLine(); }, timeoutMs)) return std::nullopt;
  const QByteArray line = socket.readLine();
  return Json::parse(line.toStdString(), nullptr, false);
}

inline void writeLine(QTcpSocket& socket, const std::string& text) {
  socket.write(QByteArray::fromStdString(text) + '\n');
  socket.flush();
}

// A listening server and the two ends of one connection to it.
struct LoopbackPair {
  QTcpServer server;
  std::unique_ptr<QTcpSocket> client = std::make_unique<QTcpSocket>();
  QTcpSocket* accepted = nullptr;  // parented to the server until taken over

  bool open() {
    if (!server.listen(QHostAddress::LocalHost, 0)) return false;
    client->connectToHost(QHostAddress::LocalHost, server.serverPort());
    if (!QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 5000)) return false;
    accepted = server.nextPendingConnection();
    accepted->setParent(nullptr);
    return QTest::qWaitFor([&] { return client->state() == QAbstractSocket::ConnectedState; }, 5000);
  }
};

}  // namespace linktest
