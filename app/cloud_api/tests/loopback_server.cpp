/*
 * Serves a test's handlers on a background thread and lets the test hold a request halfway. Routes
 * are registered first, start() binds a port and launches the thread, and url() is useful from
 * then on. One mutex guards the hit count and the gate state, which the server's threads and the
 * test share.
 */
#include "loopback_server.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

LoopbackServer::LoopbackServer() : server_(std::make_unique<httplib::Server>()) {
  server_->set_keep_alive_max_count(1);  // no idle connection holds the server's end back
}

LoopbackServer::~LoopbackServer() {
  // A handler still waiting at the gate would not return and the join below would hang, so the
  // gate opens first.
  openGate();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

LoopbackServer::Handler LoopbackServer::counted(Handler handler) {
  return [this, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
    {
      // The lock ends before the handler runs, because the handler may call waitAtGate(), which
      // takes the same mutex.
      std::lock_guard lock(mutex_);
      ++hits_;
    }
    handler(request, response);
  };
}

void LoopbackServer::get(const std::string& path, Handler handler) { server_->Get(path, counted(std::move(handler))); }

void LoopbackServer::post(const std::string& path, Handler handler) {
  server_->Post(path, counted(std::move(handler)));
}

void LoopbackServer::start() {
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // A stop() before the loop runs would be lost and the join would wait forever.
  while (!server_->is_running()) std::this_thread::yield();
}

std::string LoopbackServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int LoopbackServer::hits() const {
  std::lock_guard lock(mutex_);
  return hits_;
}

void LoopbackServer::waitAtGate() {
  std::unique_lock lock(mutex_);
  ++waiting_;
  changed_.notify_all();
  changed_.wait(lock, [this] { return gateOpen_; });
  --waiting_;
}

bool LoopbackServer::waitUntilWaiting(int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!deadline.hasExpired()) {
    {
      std::lock_guard lock(mutex_);
      if (waiting_ > 0) return true;
    }
    // A client living on the test's thread needs its events processed here, or its request might
    // never go out.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return false;
}

void LoopbackServer::openGate() {
  std::lock_guard lock(mutex_);
  gateOpen_ = true;
  changed_.notify_all();
}
