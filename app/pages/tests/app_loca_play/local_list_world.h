// A device-recording controller over a world of its own for the device list's tests:
// an empty locator with the device list, a listed camera and NVR in the device store, a
// player facade that reaches nothing, and the clock at noon of the test day.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/fake_clock.h"
#include "core/scoped_locator.h"
#include "engine/engine.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_loca_play/local_device_list/local_replay_timeline_file_panel_adapter.h"
#include "platform/scoped_app_data.h"
#include "player_binding/app_player_desktop.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages::testworld {

inline const QDate kDay(2024, 3, 5);

class LocalListWorld : public ::testing::Test {
 protected:
  LocalListWorld() {
    auto& devices = stores::DeviceManager::getInstance();
    // Set before the first add(), which casts the stored entry to model::DeviceInfo and returns
    // null for an entry of another type.
    devices.setEntryFactory(model::makeDeviceInfo);
    camera_ = std::make_shared<model::DeviceModel>("CAM1", add("CAM1", "IPC"));
    nvrEntry_ = add("NVR1", "NVR");
    // The channel is built on the NVR's store entry and has none of its own; its id and nvrId,
    // both "NVR1_2", set it apart.
    channel_ = std::make_shared<model::DeviceModel>("NVR1_2", nvrEntry_);
    channel_->nvrId = "NVR1_2";
    core::Locator::global().put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());
    clock_.setNow(QDateTime(kDay, QTime(12, 0)));
    controller_ = std::make_unique<AppLocalPlayLogic>(&facade_);
    // The adapter works on the controller's own state, so what a test writes through state() is
    // what the adapter reads.
    adapter_ = std::make_unique<LocalReplayTimelineFilePanelAdapter>(*controller_, controller_->appDeviceLogic,
                                                                     controller_->state());
  }
  // Taken down from user to used: the adapter, its controller, then the locator's services. The
  // device store is a singleton that outlives the test, so its entries and factory are cleared by
  // hand, or the next test would find them.
  ~LocalListWorld() override {
    adapter_.reset();
    controller_.reset();
    core::Locator::global().reset();
    stores::DeviceManager::getInstance().clear();
    stores::DeviceManager::getInstance().setEntryFactory(nullptr);
  }
  static std::shared_ptr<model::DeviceInfo> add(const std::string& id, const std::string& type) {
    stores::NewDeviceEntry entry;
    entry.id = id;
    entry.password = "pw";
    entry.name = id;
    entry.type = type;
    entry.model = "C1";
    // A fixed instant, so the entries are the same in each run.
    entry.addTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
    return std::dynamic_pointer_cast<model::DeviceInfo>(stores::DeviceManager::getInstance().addDevice(entry));
  }
  AppLocalPlayState& state() { return controller_->state(); }

  QTemporaryDir dir_;
  core::FakeClock clock_;
  // Declared after clock_, which it refers to, so it is destroyed first.
  core::ScopedClock scopedClock_{clock_};
  testsupport::ScopedAppData appData_;
  testsupport::ScopedGlobalLocator locator_;
  engine::Engine engine_;
  // Declared before controller_, which is given a raw pointer to it.
  player_binding::AppPlayerDesktop facade_{"libnone.so"};
  std::shared_ptr<model::DeviceInfo> nvrEntry_;
  std::shared_ptr<model::DeviceModel> camera_;
  std::shared_ptr<model::DeviceModel> channel_;
  std::unique_ptr<AppLocalPlayLogic> controller_;
  std::unique_ptr<LocalReplayTimelineFilePanelAdapter> adapter_;
};

}  // namespace pages::testworld
