// A camsim world with the real player under the test display: the player started for a
// signed-in user, a camera listed and connected as the device list holds it, and the
// check that a cell's picture moves.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <string>

#include "camsim_shot_support.h"
#include "device_list_sim_world.h"
#include "real_player_support.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages::local_play::testing {

class LocalRealPlayerWorld : public widgets::testing::DeviceListSimWorld {
 protected:
  // The world of the id prefixes and the started player; false without a test display
  // (the caller skips) or when the player does not start (a failure is recorded).
  bool startRealPlayer(std::initializer_list<const char*> groups) {
    if (!video_grid::camsim_shots::useTestDisplay(configHome_)) return false;
    setUpWorld(groups);
    worldUp_ = true;
    if (::testing::Test::HasFatalFailure()) return false;
    const bool started = real_player::start(engine_);
    EXPECT_TRUE(started) << "the player starts";
    return started;
  }

  // The world's end, when it was set up.
  void tearDownWorld() {
    if (worldUp_) DeviceListSimWorld::TearDown();
    worldUp_ = false;
  }

  // The camera connected through its own session, online in a fresh device list that
  // holds it; null on failure.
  std::shared_ptr<model::DeviceModel> connectedCamera(const char* id) {
    core::Locator::global().deleteInstance<widgets::AppDeviceLogic>();
    auto info = listed(id, "pw", "IPC");
    if (!info || !info->device()) return nullptr;
    const auto state = await(info->device()->connect(true, false));
    if (state.value_or(device::CameraConnectState::none) != device::CameraConnectState::connected) return nullptr;
    auto camera = std::make_shared<model::DeviceModel>(id, info);
    camera->onLineStatus.set(model::DeviceOnLineState::online);
    camera->connectState.set(model::DeviceConnectState::connected);
    QTest::qWait(100);
    core::Locator::global().deleteInstance<widgets::AppDeviceLogic>();
    provider_->models = {camera};
    logic_ = &putLogic();
    logic_->state().devices.assign({camera});
    logic_->state().desktopDevices.assign({std::make_shared<model::DeviceDesktop>(camera)});
    return camera;
  }

  // The device's replay picture moves (real_player.h).
  bool pictureMoves(int64_t handle, int channel, const QString& label) {
    return real_player::pictureMoves(cache_, handle, 1, channel, label);
  }

  QTemporaryDir configHome_;
  QTemporaryDir cache_;
  widgets::AppDeviceLogic* logic_ = nullptr;
  bool worldUp_ = false;
};

}  // namespace pages::local_play::testing
