// A one-request-per-connection HTTP server on 127.0.0.1 for upload tests: keeps each
// request (head and body) and answers with a chosen status.
#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <vector>

struct ReceivedRequest {
  QByteArray head;  // request line and headers
  QByteArray body;
};

class LoopbackHttpServer {
 public:
  LoopbackHttpServer();
  quint16 port() const { return server_.serverPort(); }
  void setStatus(int status) { status_ = status; }
  const std::vector<ReceivedRequest>& requests() const { return requests_; }

 private:
  void serve(QTcpSocket* socket);

  QTcpServer server_;
  int status_ = 200;
  std::vector<ReceivedRequest> requests_;
};
