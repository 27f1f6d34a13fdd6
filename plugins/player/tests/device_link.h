// A device on a loopback P2P server and a client handle connected to it, so that
// media sources read real channels.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "p2p/device_server.h"
#include "p2p/p2p_client.h"
#include "record_bytes.h"

namespace playertest {

// Builds a real client and device pair over loopback, so that a test can write as the device while
// the code under test reads through the client handle. The server hands over the device's session
// in a callback, and the constructor waits for it before the test goes on. Send, Receive and
// CloseFromDevice all act on that session, so they need a connection that succeeded.
class DeviceLink {
 public:
  DeviceLink() {
    std::string error;
    server_ = p2p::DeviceServer::start(
        "127.0.0.1:0",
        [this](std::shared_ptr<p2p::DeviceSession> session) {
          std::lock_guard<std::mutex> lock(mutex_);
          session_ = std::move(session);
          changed_.notify_all();
        },
        &error);
    if (!server_) {
      ADD_FAILURE() << error;
      return;
    }
    server_->setDevice("CAM1", {});
    p2p_client_create("CAM1", &handle_);
    const int connected = p2p_client_connect(handle_, server_->initString().c_str(), 5000);
    EXPECT_EQ(connected, P2P_OK) << p2p_error_name(connected);
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate also covers a session that arrived before this wait began; after 5 seconds the
    // wait ends without one.
    changed_.wait_for(lock, std::chrono::seconds(5), [this] { return session_ != nullptr; });
  }
  ~DeviceLink() {
    p2p_client_destroy(handle_);
    // The server's callback uses the mutex, the condition and the session, which are declared
    // after the server and so destroyed before it. Resetting it here ends the server while they
    // still exist.
    server_.reset();
  }

  int64_t handle() const { return handle_; }
  p2p::DeviceSession& device() { return *session_; }

  void Send(int channel, const Bytes& bytes) {
    ASSERT_EQ(session_->write(channel, bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
  }
  void Send(int channel, const RecordSpec& spec) { Send(channel, RecordBytes(spec)); }
  // Reads exactly n bytes the client sent on a channel.
  Bytes Receive(int channel, size_t n) {
    Bytes bytes(n);
    // The size goes in as the room available and comes back as the count read, so a short read
    // gives a shorter vector.
    int size = static_cast<int>(n);
    session_->read(channel, bytes.data(), &size, 3000);
    bytes.resize(static_cast<size_t>(size));
    return bytes;
  }
  void CloseFromDevice() { session_->close(); }

 private:
  std::unique_ptr<p2p::DeviceServer> server_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::shared_ptr<p2p::DeviceSession> session_;
  int64_t handle_ = 0;
};

// Polls until the condition holds (at most `ms`).
template <typename Condition>
bool Eventually(Condition condition, int ms = 5000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The condition is tested before the deadline, so it runs at least once even with a limit of 0.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace playertest
