// What the device-recording tab's controller tests share: a signed-in user with its
// own app data, locator and clock, the P2P world, a fake player behind its facade,
// device store entries, and a device provider whose NVR wake answers at once.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "core/fake_clock.h"
#include "core/kv_store.h"
#include "core/scoped_locator.h"
#include "core/secret_protector.h"
#include "device/scoped_device_state.h"
#include "engine/engine.h"
#include "fake_player_channel.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "model_list_device_provider.h"
#include "platform/scoped_app_data.h"
#include "platform/scoped_user_manager.h"
#include "player_binding/app_player_desktop.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"

namespace pages::local_play_test {

// Wakes every NVR channel at once, each wake logged.
class WakingDevices final : public model::testing::ModelListDeviceProvider {
 public:
  QCoro::Task<bool> wakeupNVRChn(model::ModelPtr model, int64_t channel) override {
    log.push_back("wake " + model->id + " " + std::to_string(channel));
    co_return true;
  }
  std::vector<std::string> log;
};

class LocalPlayTestWorld : public ::testing::Test {
 protected:
  LocalPlayTestWorld()
      : preferences_(core::KvStore::open((dir_.path() + "/preferences.sqlite").toStdString())),
        protector_(core::SecretProtector::open((dir_.path() + "/secret.key").toStdString())),
        user_(preferences_.get(), protector_) {
    EXPECT_TRUE(user_->login(7, "tester", "auth-key"));
  }

  // A device store entry named `name`.
  static std::shared_ptr<model::DeviceInfo> add(const std::string& id, const std::string& name,
                                                const std::string& type) {
    stores::NewDeviceEntry entry;
    entry.id = id;
    entry.password = "pw";
    entry.name = name;
    entry.type = type;
    entry.model = "C1";
    entry.addTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
    return std::dynamic_pointer_cast<model::DeviceInfo>(stores::DeviceManager::getInstance().addDevice(entry));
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
};

}  // namespace pages::local_play_test
