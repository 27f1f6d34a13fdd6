// A camsim world with the real player under the test display: the player started for a
// signed-in user, a camera listed and connected as the device list holds it, and the
// check that a cell's picture moves.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <string>
#include <vector>

#include "camsim_shot_support.h"
#include "core/coro.h"
#include "desk_player/desk_player_plugin_c_api.h"
#include "device_list_sim_world.h"
#include "platform/platform_messenger.h"
#include "player_binding/app_player_desktop.h"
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
    DeskPlayerPluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("DeskPlayerPluginCApi")->ref());
    platform::setPlatformMessenger(engine_.app_messenger());
    auto& player = player_binding::AppPlayerDesktop::instance();
    const std::string appDir = QCoreApplication::applicationDirPath().toStdString();
    const bool started = player_binding::isTrue(QCoro::waitFor(player.initialOBS(appDir, 1.0, "", "", 64, 16, 16)));
    EXPECT_TRUE(started) << "the player starts";
    if (!started) return false;
    (void)QCoro::waitFor(player.updateUserInfo(
        engine::EncodableMap{{engine::EncodableValue("id"), engine::EncodableValue("u1")}}));
    return true;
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

  // A snapshot of the cell differs from its first within a few seconds, shot every half
  // second (kept as screenshots when the test output folder is set): the picture moves
  // also on a machine busy enough to hold a frame back now and then.
  bool pictureMoves(int64_t handle, int channel, const QString& label) {
    constexpr int kShots = 7;
    auto& player = player_binding::AppPlayerDesktop::instance();
    QImage first;
    for (int i = 0; i < kShots; ++i) {
      const std::string path = cache_.filePath(QString("%1_%2.jpg").arg(label).arg(i)).toStdString();
      if (!player_binding::isTrue(QCoro::waitFor(player.snapshot(handle, 1, channel, path, 1.0)))) return false;
      QImage shot;
      (void)QTest::qWaitFor([&] { return shot.load(QString::fromStdString(path)); }, 5000);
      if (shot.isNull()) return false;
      if (const char* out = std::getenv("CORVANE_TEST_OUTPUT"); out && *out) {
        QDir().mkpath(out);
        (void)shot.save(QString("%1/%2_%3.png").arg(out).arg(label).arg(i));
      }
      if (first.isNull()) first = shot;
      else if (shot != first) return true;
      QTest::qWait(500);
    }
    return false;
  }

  QTemporaryDir configHome_;
  QTemporaryDir cache_;
  widgets::AppDeviceLogic* logic_ = nullptr;
  bool worldUp_ = false;
};

}  // namespace pages::local_play::testing
