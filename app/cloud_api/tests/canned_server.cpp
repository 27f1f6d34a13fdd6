/*
 * Accepts connections on a free port, collects the bytes of a request until head and body are
 * complete, records the head, and writes back the bytes stored for its path. Everything runs in Qt
 * signal handlers, so a test has to keep its event loop turning while it waits for an answer.
 */
#include "canned_server.h"

#include <QTcpSocket>
#include <memory>

CannedServer::CannedServer(const QHostAddress& address) {
  server_.listen(address);
  QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
  });
}

std::string CannedServer::url(const std::string& path) const {
  return "http://" + server_.serverAddress().toString().toStdString() + ":" + std::to_string(server_.serverPort()) +
         path;
}

std::string CannedServer::answer(const std::string& statusLine, const std::string& body,
                                 const std::string& extraHeaders) {
  return "HTTP/1.1 " + statusLine + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extraHeaders +
         "Connection: close\r\n\r\n" + body;
}

void CannedServer::serve(QTcpSocket* socket) {
  QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  // One readyRead signal may bring just part of a request, so the bytes gather in a buffer that
  // the handler shares and that lives as long as the connection.
  auto received = std::make_shared<QByteArray>();
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
    *received += socket->readAll();
    const qsizetype headEnd = received->indexOf("\r\n\r\n");
    if (headEnd < 0) return;
    const QByteArray head = received->left(headEnd);
    qsizetype bodyLength = 0;
    // Splitting at '\n' leaves a '\r' on the line, which trimmed() removes; 15 is the length of
    // "content-length:". Without such a header the body counts as empty.
    for (const QByteArray& line : head.split('\n'))
      if (line.toLower().startsWith("content-length:")) bodyLength = line.mid(15).trimmed().toLongLong();
    if (received->size() < headEnd + 4 + bodyLength) return;  // the body is read before answering
    requests_.push_back(head.toStdString());
    const QByteArray target = head.left(head.indexOf('\r')).split(' ').value(1);
    const std::string path = target.split('?').value(0).toStdString();
    const auto found = answers.find(path);
    socket->write(QByteArray::fromStdString(found != answers.end() ? found->second : answer("404 Not Found", "")));
    socket->disconnectFromHost();  // after the bytes went out
    received->clear();
  });
}
