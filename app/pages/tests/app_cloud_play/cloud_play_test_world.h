// What the cloud tab's unit tests run in: a signed-in user, the device store, the
// device-list controller and the video sync service, a fake native player behind the
// player facade, a shown window and a FakeClock.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/coro.h"
#include "core/fake_clock.h"
#include "core/kv_store.h"
#include "core/overlay_messages.h"
#include "core/scoped_locator.h"
#include "core/secret_protector.h"
#include "device/scoped_device_state.h"
#include "engine/engine.h"
#include "fake_player_channel.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "platform/scoped_app_data.h"
#include "platform/scoped_user_manager.h"
#include "player_binding/app_player_desktop.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages::testworld {

class CloudPlayTestWorld : public ::testing::Test {
 protected:
  explicit CloudPlayTestWorld(QDateTime now)
      : clock_(now),
        preferences_(core::KvStore::open((dir_.path() + "/preferences.sqlite").toStdString())),
        protector_(core::SecretProtector::open((dir_.path() + "/secret.key").toStdString())),
        user_(preferences_.get(), protector_) {
    EXPECT_TRUE(user_->login(7, "tester", "auth-key"));
    stores::DeviceManager::getInstance().setEntryFactory(model::makeDeviceInfo);
    auto& locator = core::Locator::global();
    locator.put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());
    locator.put<widgets::DeviceVideoSyncService>(std::make_shared<widgets::DeviceVideoSyncService>(), {}, true);
  }
  ~CloudPlayTestWorld() override {
    core::Snack::hide();
    stores::DeviceManager::getInstance().clear();
    stores::DeviceManager::getInstance().setEntryFactory(nullptr);
  }

  widgets::DeviceVideoSyncService& sync() { return core::Locator::global().find<widgets::DeviceVideoSyncService>(); }
  void showWindow() {
    window_.show();
    QApplication::setActiveWindow(&window_);
  }
  // A listed device (named by its id) with its cloud record status (none: no entry).
  std::shared_ptr<model::DeviceModel> device(const std::string& id, std::optional<int> status = 2,
                                             const std::string& type = "IPC") {
    stores::NewDeviceEntry entry;
    entry.id = id;
    entry.password = "pw";
    entry.name = id;
    entry.type = type;
    entry.model = "C1";
    auto info = std::dynamic_pointer_cast<model::DeviceInfo>(stores::DeviceManager::getInstance().addDevice(entry));
    EXPECT_TRUE(info);
    auto model = std::make_shared<model::DeviceModel>(id, info);
    if (status) sync().deviceHasCloudRecordFile.put(id, *status);
    return model;
  }
  // The facade's player started, with these methods (and "initialOBS") answering true;
  // the calls so far forgotten.
  void startFakePlayer(std::initializer_list<const char*> answeredTrue) {
    player_.answer("initialOBS", engine::EncodableValue(true));
    for (const char* method : answeredTrue) player_.answer(method, engine::EncodableValue(true));
    core::launch(facade_.initialOBS("", 1.0, "", "", 0, 0, 0), "player start");
    EXPECT_TRUE(QTest::qWaitFor([&] { return facade_.isInit().value_or(false); }, 5000));
    player_.clear();
  }
  // Gives the listed devices the client handles first + 1, first + 2, ….
  void giveClientHandles(const std::vector<std::shared_ptr<model::DeviceModel>>& devices, int64_t first) {
    for (const auto& listed : devices) {
      auto entry = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(listed->id);
      ASSERT_TRUE(entry && entry->device());
      entry->device()->setClientPtr(++first);
    }
  }
  // "<handle> pause" or "<handle> play" of each "setPause" of the player's `mode` so far, sorted.
  std::vector<std::string> pausesSent(int64_t mode) const {
    std::vector<std::string> sent;
    for (const auto& call : player_.callsOf("setPause")) {
      const auto& list = std::get<engine::EncodableList>(call.arguments);
      if (list[1].LongValue() != mode) continue;
      sent.push_back(std::to_string(list[0].LongValue()) + (std::get<bool>(list[2]) ? " pause" : " play"));
    }
    std::sort(sent.begin(), sent.end());
    return sent;
  }
  // The panel made on first use, filling the window.
  template <typename Panel>
  Panel& shownPanel(Panel*& panel) {
    if (!panel) {
      panel = new Panel(&window_);
      panel->resize(window_.size());
      panel->show();
    }
    return *panel;
  }
  // The device plays in the cells of the replay page `type` (1 device recordings, 2
  // cloud): texture ids at global cell positions of the page's `textureIds`.
  void placeReplayCells(core::RxList<int64_t>& textureIds, int type, const std::string& id,
                        const std::vector<std::pair<int, int>>& cells) {
    std::vector<int64_t> textures;
    textureIds.update([&](std::vector<int64_t>& ids) {
      for (auto [position, texture] : cells) ids.at(static_cast<size_t>(position)) = texture;
    });
    for (auto [position, texture] : cells) {
      textures.push_back(texture);
      sync().videoToDeviceMap.put(texture, id);
      sync().assignDeviceToVideo(texture, type);
    }
    (type == 2 ? sync().deviceIdToVideoMapCloudRplay : sync().deviceIdToVideoMapRplay).put(id, textures);
  }
  void settle(std::chrono::milliseconds span = std::chrono::milliseconds(0)) {
    clock_.advance(span);
    QCoreApplication::processEvents();
    clock_.advance(std::chrono::milliseconds(0));
    QCoreApplication::processEvents();
  }

  core::FakeClock clock_;
  core::ScopedClock scopedClock_{clock_};
  testsupport::ScopedAppData appData_;
  testsupport::ScopedGlobalLocator locator_;
  QTemporaryDir dir_;
  std::unique_ptr<core::KvStore> preferences_;
  std::shared_ptr<const core::SecretProtector> protector_;
  testsupport::ScopedUserManager user_;
  engine::Engine engine_;
  testsupport::ScopedP2PWorld p2p_{engine_};
  testsupport::FakePlayerChannel player_{engine_.native_messenger()};
  player_binding::AppPlayerDesktop facade_{"libnone.so"};
  QWidget window_;
};

}  // namespace pages::testworld
