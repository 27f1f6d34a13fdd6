// A plain HTTP server on 127.0.0.1 (cpp-httplib) in its own thread, for tests of the
// HTTP client facility. Handlers run on the server's threads; a handler can wait at
// the gate until the test opens it.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

class LoopbackServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  LoopbackServer();
  ~LoopbackServer();

  void get(const std::string& path, Handler handler);
  void post(const std::string& path, Handler handler);
  // Starts listening; call after registering the handlers.
  void start();

  int port() const { return port_; }
  std::string url(const std::string& path) const;
  int hits() const;

  // Handlers call waitAtGate(); the test opens it (also at destruction).
  void waitAtGate();
  bool waitUntilWaiting(int timeoutMs);
  void openGate();

 private:
  Handler counted(Handler handler);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool gateOpen_ = false;
  int waiting_ = 0;
  int hits_ = 0;
};
