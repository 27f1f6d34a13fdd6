// The live page over camsim with the real session layer and the real player library
// (its compositor under the test display): the world, a camera listed and connected,
// the page's controller started, and camsim's log of the CGI texts a camera received.
// Tests skip without CORVANE_TEST_DISPLAY.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QImage>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>

#include "await_task.h"
#include "camsim_suite.h"
#include "desk_player/desk_player_plugin_c_api.h"
#include "device/app_p2p_api/app_p2p_api.h"
#include "device/camera_device/camera_device.h"
#include "device/p2p_device/p2p_command.h"
#include "device/p2p_device/p2p_connect.h"
#include "device/scoped_device_state.h"
#include "engine/engine.h"
#include "live_logic_world.h"
#include "model/view_model/device_info.h"
#include "p2p_bridge/p2p_bridge_plugin_c_api.h"
#include "platform/platform_messenger.h"
#include "player_binding/app_player_desktop.h"
#include "qt_main_thread_runner.h"
#include "stores/device_manager.h"
#include "video_grid/video_cell.h"
#include "video_grid/video_grid_demo.h"
#include "widget_grab.h"
#include "widgets/services/device_video_sync_service.h"
#include "shortened_durations.h"

namespace pages::live_logic_test {

using namespace std::chrono_literals;
using widgets::DeviceVideoSyncService;

inline nlohmann::json camera(const std::string& id) {
  return {{"id", id}, {"password", "pw"}, {"media", {{"width", 640}, {"height", 360}, {"fps", 15}}}};
}

// Connects a listed device's session to camsim (`initString`) and logs in as "admin"
// with "pw", as the device provider's connect does; false when a step fails.
inline QCoro::Task<bool> connectLiveSession(std::string deviceId, std::string initString) {
  auto entry = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(deviceId);
  if (!entry) co_return false;
  auto session = entry->device();
  auto& api = device::AppP2PApi::getInstance();
  auto creating = api.clientCreate(session->id, std::nullopt);
  const auto handle = co_await std::move(creating);
  if (!handle.ok() || !*handle.value) co_return false;
  const int64_t client = **handle.value;
  auto connecting = api.clientConnect(client, initString, 0, 0);
  const auto state = co_await std::move(connecting);
  if (!state.ok() || *state.value != device::ClientConnectState::CONNECT_STATUS_ONLINE) co_return false;
  session->setClientPtr(client);
  session->p2pConnect().setP2PConnectState(*state.value);
  auto listening = session->p2pCommand().setCommandListener();
  co_await std::move(listening);
  auto login = session->p2pCommand().sendAndWait(
      [client]() -> QCoro::Task<bool> {
        const auto ok = co_await device::AppP2PApi::getInstance().clientLogin(client, "admin", "pw");
        co_return ok.ok() && *ok.value;
      },
      [](int replyId, const std::vector<uint8_t>&) { return replyId == 0x6001; }, 30s);
  const auto reply = co_await std::move(login);
  if (!reply.isSuccess) co_return false;
  session->setConnectState(device::CameraConnectState::connected);
  co_return true;
}

// The product's player plugin.
inline void registerProductPlayer(engine::Engine& engine) {
  DeskPlayerPluginCApiRegisterWithRegistrar(engine.GetRegistrarForPlugin("DeskPlayerPluginCApi")->ref());
}

class LiveCamsimSuite : public testsupport::CamsimSuite {
 protected:
  // Starts the compositor, the player and camsim with the cameras `ids` (an id, or a
  // camera's whole camsim entry); the tests skip without a test display. The player
  // plugin is the product's unless `registerPlayer` registers one of the test's. The
  // compositor, the player and the P2P world are the process's, made by the first suite
  // and kept by the later ones (only camsim is the suite's): the compositor is never torn
  // down in tests (main ends with _Exit), and a second one beside it left the later
  // suites' pages without pictures.
  static void startWorld(const std::vector<nlohmann::json>& ids,
                         const std::function<void(engine::Engine&)>& registerPlayer = registerProductPlayer) {
    const char* display = std::getenv("CORVANE_TEST_DISPLAY");
    if (display == nullptr || *display == '\0') return;
    if (engine_ == nullptr) {
      setenv("DISPLAY", display, 1);
      ::setenv("CORVANE_DEVICE_KEY_SECRET", "corvane-test-device-key-secret", 1);
      // A session request camsim holds unanswered (a stalled link) is given up after
      // 4 s, as every request is, for the process: loopback requests are answered in
      // milliseconds.
      static testsupport::ShortenedDurations connectTime(nlohmann::json{{"p2pConnectTimeoutMs", 4000}});
      IMainThreadRunner::setInstance(std::make_unique<playertest::QtMainThreadRunner>());
      engine_ = new engine::Engine();
      registerPlayer(*engine_);
      P2pBridgePluginCApiRegisterWithRegistrar(engine_->GetRegistrarForPlugin("P2pBridgePluginCApi")->ref());
      p2p_ = new testsupport::ScopedP2PWorld(*engine_);
    }
    platform::setPlatformMessenger(engine_->app_messenger());
    nlohmann::json devices = nlohmann::json::array();
    for (const nlohmann::json& id : ids) devices.push_back(id.is_string() ? camera(id.get<std::string>()) : id);
    startCamsim({{"devices", devices}});
  }

  void SetUp() override {
    if (engine_ == nullptr) GTEST_SKIP() << "CORVANE_TEST_DISPLAY is not set";
    ASSERT_TRUE(camsim_);
    QTest::qWait(20);
  }

  // Lists the camera and connects its session to camsim with its password.
  std::shared_ptr<device::CameraDevice> listAndConnect(const std::string& id) {
    world.listCamera(id);
    return connectListed(id);
  }
  // Connects the session of a listed device to camsim and logs it in.
  static std::shared_ptr<device::CameraDevice> connectListed(const std::string& id) {
    if (!testsupport::awaitTask(connectLiveSession(id, camsim_->initString())).value_or(false)) return nullptr;
    auto entry = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(id);
    return entry ? entry->device() : nullptr;
  }

  // The CGI texts camsim logged for the device, in order.
  static std::vector<std::string> cgiOf(const std::string& device) {
    std::vector<std::string> texts;
    for (const auto& entry : camsim_->readLog()) {
      if (entry.value("device", "") == device && entry.value("kind", "") == "cgi") {
        texts.push_back(entry.value("command", ""));
      }
    }
    return texts;
  }
  static bool logged(const std::string& device, const std::string& text, size_t atLeast = 1) {
    return QTest::qWaitFor([&] {
      const auto texts = cgiOf(device);
      return static_cast<size_t>(std::count(texts.begin(), texts.end(), text)) >= atLeast;
    }, 5000);
  }

  // A fresh sync service, and the page's controller on the real player, started.
  void startLivePage() {
    livePageSync = std::make_shared<DeviceVideoSyncService>();
    livePageSync->appdir = QCoreApplication::applicationDirPath();
    core::Locator::global().put<DeviceVideoSyncService>(livePageSync, {}, true);
    auto& controller = world.makeController(&player_binding::AppPlayerDesktop::instance());
    ASSERT_TRUE(testsupport::awaitTaskVoid(controller.initialise()));
    ASSERT_TRUE(controller.initialised());
  }

  // Shows the first page (grid3x3) of the controller's scene in a video grid.
  void showFirstPage(video_grid::VideoGridDemo& demo) const {
    demo.layoutMode.set(LayoutMode::grid3x3);
    demo.grid()->isPerformance.set(true);
    demo.pageTextures[0] = world.controller->state().currentSynthesizedTextureId.value();
    const auto& ids = world.controller->state().textureIds.value();
    demo.textureIds.assign(std::vector<int64_t>(ids.begin(), ids.begin() + 9));
    demo.resize(1280, 720);
    demo.show();
  }

  int cell(int position) const {
    return world.controller->state().textureIds.value()[static_cast<size_t>(position)];
  }
  bool startLive(const std::string& id) {
    return testsupport::awaitTask(world.controller->startLivePlay(id)).value_or(false);
  }

  static inline engine::Engine* engine_ = nullptr;
  static inline testsupport::ScopedP2PWorld* p2p_ = nullptr;
  LiveLogicWorld world;
  std::shared_ptr<DeviceVideoSyncService> livePageSync;
};

// The live-play cameras: CAM1, CAM2, and CAM3 whose status says it sends G.711 sound.
class LivePlayCamsimTest : public LiveCamsimSuite {
 protected:
  static void SetUpTestSuite() {
    nlohmann::json g711 = camera("CAM3");
    g711["status"] = {{"support_g711a", 1}};
    startWorld({"CAM1", "CAM2", g711});
  }
};

}  // namespace pages::live_logic_test
