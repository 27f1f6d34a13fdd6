// A loopback HTTP server that answers each request with fixed bytes chosen by its
// path and then closes the connection: for answers a well-behaved server never
// sends (cut bodies, broken compression, redirects elsewhere, oversize answers).
// Runs on the test's event loop.
#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <map>
#include <string>
#include <vector>

class CannedServer {
 public:
  explicit CannedServer(const QHostAddress& address = QHostAddress::LocalHost);

  // The bytes sent for a path (the request's path without its query); other paths
  // get a 404.
  std::map<std::string, std::string> answers;

  std::string url(const std::string& path) const;
  // The request heads received, in order.
  const std::vector<std::string>& requests() const { return requests_; }

  // A complete answer with a body and its length.
  static std::string answer(const std::string& statusLine, const std::string& body,
                            const std::string& extraHeaders = "");

 private:
  void serve(QTcpSocket* socket);

  QTcpServer server_;
  std::vector<std::string> requests_;
};
