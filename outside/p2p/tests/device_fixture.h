// A device server on loopback for the engine tests: an echo of every channel unless
// a test takes the sessions itself.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "p2p/device_server.h"
#include "p2p/p2p_client.h"

class DeviceServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    server = p2p::DeviceServer::start(
        "127.0.0.1:0",
        [this](std::shared_ptr<p2p::DeviceSession> s) {
          std::lock_guard lock(mutex);
          accepted.push_back(std::move(s));
          acceptedChanged.notify_all();
        },
        &error);
    ASSERT_TRUE(server) << error;
    server->setDevice("CAM-1", {});
    init = server->initString();
  }

  void TearDown() override {
    for (auto handle : handles) p2p_client_destroy(handle);
    server.reset();
  }

  p2p_handle makeClient(const char* deviceId = "CAM-1") {
    p2p_handle handle = 0;
    EXPECT_EQ(p2p_client_create(deviceId, &handle), P2P_OK);
    handles.push_back(handle);
    return handle;
  }

  // The n-th session the server handed over (waits up to 2 s for it).
  std::shared_ptr<p2p::DeviceSession> acceptedSession(std::size_t n = 0) {
    std::unique_lock lock(mutex);
    acceptedChanged.wait_for(lock, std::chrono::seconds(2), [&] { return accepted.size() > n; });
    return accepted.size() > n ? accepted[n] : nullptr;
  }

  std::unique_ptr<p2p::DeviceServer> server;
  std::string init;
  std::vector<p2p_handle> handles;
  std::mutex mutex;
  std::condition_variable acceptedChanged;
  std::vector<std::shared_ptr<p2p::DeviceSession>> accepted;
};
