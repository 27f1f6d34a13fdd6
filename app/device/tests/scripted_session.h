// A connected, logged-in camera session over the scripted P2P plugin, on a fake
// clock: a test runs an operation and answers its write with the reply it chooses.
#pragma once

#include <gtest/gtest.h>

#include <QCoroTask>
#include <memory>
#include <optional>
#include <string>

#include "core/fake_clock.h"
#include "device/app_p2p_api/app_p2p_api.h"
#include "device/camera_device/camera_device.h"
#include "device/command_result.h"
#include "device/commands/camera_command.h"
#include "device/p2p_device/p2p_command.h"
#include "device/p2p_device/p2p_connect.h"
#include "device/records/status_result.h"
#include "fake_p2p_plugin.h"
#include "platform/platform_messenger.h"

namespace device::testing {

// A status record of the reply statements `text` ("var name=value;\r\n"...).
inline StatusResult statusRecord(const std::string& text) {
  const std::string reply = "var result=0;\r\n" + text;
  return StatusResult::fromReply(CommandResult{true, 0x6001, std::vector<uint8_t>(reply.begin(), reply.end()), -1});
}

class ScriptedSession : public ::testing::Test {
 protected:
  static constexpr int64_t kHandle = 7;

  // The session's creation pass runs on `status` (statement text).
  void startSession(const std::string& status) {
    platform::setPlatformMessenger(engine_.app_messenger());
    AppP2PApi::getInstance();
    ASSERT_TRUE(spinUntil([&] { return plugin_.listening(); }));
    device_ = CameraDevice::create("FEAT1", "cam", "pw", "C1", "1.0");
    device_->setClientPtr(kHandle);
    device_->p2pConnect().setP2PConnectState(ClientConnectState::CONNECT_STATUS_ONLINE);
    device_->setConnectState(CameraConnectState::connected);
    QCoro::waitFor(device_->p2pCommand().setCommandListener());
    device_->layer<CameraCommand>()->cameraCommand(statusRecord(status));
  }
  void SetUp() override { startSession("var hardwareTestFunc=12;"); }
  void TearDown() override {
    device_.reset();
    CameraDevice::clearSessionTable();
    AppP2PApi::dropInstance();
    platform::setPlatformMessenger(nullptr);
  }

  // Runs the operation, answering its write with `reply` under reply id `cmd`.
  template <typename T>
  std::optional<T> answeredWith(QCoro::Task<T>&& operation, const std::string& reply, int cmd = 0x60D1) {
    auto slot = std::make_shared<std::optional<T>>();
    std::move(operation).then([slot](T value) { *slot = std::move(value); });
    EXPECT_TRUE(spinUntil([&] { return !plugin_.callsOf("client_write_cig").empty(); }));
    plugin_.clearCalls();
    plugin_.sendCommandText(kHandle, cmd, reply);
    EXPECT_TRUE(spinUntil([&] { return slot->has_value(); }));
    return *slot;
  }
  bool answered(QCoro::Task<bool>&& operation, const std::string& reply, int cmd = 0x60D1) {
    return answeredWith(std::move(operation), reply, cmd).value_or(false);
  }

  core::FakeClock clock_;
  core::ScopedClock installed_{clock_};
  engine::Engine engine_;
  FakeP2PPlugin plugin_{engine_};
  std::shared_ptr<CameraDevice> device_;
};

}  // namespace device::testing
