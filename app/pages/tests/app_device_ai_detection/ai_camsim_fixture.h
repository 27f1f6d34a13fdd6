// Cameras of the AI detection tab's tests on camsim, with the real sessions and settings
// provider: each suite starts camsim with its own cameras; a test lists and connects
// the ones it uses and reads what camsim kept and was sent.
#pragma once

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QTest>

#include "connect_fixture.h"
#include "core/overlay_messages.h"
#include "core/scoped_locator.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"

namespace pages::ai_camsim {

inline QString snackText() {
  for (QWidget* top : QApplication::topLevelWidgets())
    for (auto* frame : top->findChildren<QFrame*>("snackMessage"))
      if (!frame->isHidden())
        if (auto* label = frame->findChild<QLabel*>("overlayText")) return label->text();
  return {};
}

class AiCamsimFixture : public device::connect_test::ConnectFixture {
 protected:
  // Starts camsim with `devices` (each with an "id" and the password "pw").
  static void startCameras(nlohmann::json devices) {
    ids().clear();
    for (const auto& camera : devices) ids().push_back(camera.at("id").get<std::string>());
    startCamsim({{"devices", std::move(devices)}});
  }
  static void TearDownTestSuite() { stopCamsim(); }
  static std::vector<std::string>& ids() {
    static std::vector<std::string> kept;
    return kept;
  }

  void SetUp() override {
    ConnectFixture::SetUp();
    for (const auto& id : ids()) device::ClientIdentitySettings::current().initStrings[id] = camsim_->initString();
    savedLookup_ = model::DeviceInfo::wakeUpLookup();
    model::DeviceInfo::wakeUpLookup() = nullptr;
    devices().setEntryFactory(model::makeDeviceInfo);
    locator_->put<model::IDeviceSettingProvider>(settings_);
    window_.resize(1400, 900);
    window_.show();
    QApplication::setActiveWindow(&window_);
  }
  void TearDown() override {
    core::Snack::hide();
    devices().clear();
    devices().setEntryFactory(nullptr);
    ConnectFixture::TearDown();
    model::DeviceInfo::wakeUpLookup() = savedLookup_;
  }

  static stores::DeviceManager& devices() { return stores::DeviceManager::getInstance(); }

  // A listed camera with a connected session, as the management window holds it.
  model::ModelPtr camera(const std::string& id) {
    stores::NewDeviceEntry entry;
    entry.id = id;
    entry.password = "pw";
    entry.name = id;
    entry.type = "IPC";
    entry.model = "C1";
    entry.addTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
    auto info = std::dynamic_pointer_cast<model::DeviceInfo>(devices().addDevice(entry));
    EXPECT_TRUE(info) << id;
    if (!info) return nullptr;
    auto session = info->device();
    sessions_.push_back(session);
    EXPECT_EQ(connect(*session), device::CameraConnectState::connected) << id;
    auto model = std::make_shared<model::DeviceModel>(id, info);
    model->name.set(id);
    model->connectState.set(model::DeviceConnectState::connected);
    return model;
  }

  // The commands sent to `id` since the last mark that hold `part`.
  std::vector<std::string> commandsWith(const std::string& id, const std::vector<std::string>& parts) {
    std::vector<std::string> found;
    for (const auto& entry : camsim_->commands(id)) {
      const std::string text = entry.value("command", "");
      for (const auto& part : parts)
        if (text.find(part) != std::string::npos) {
          found.push_back(text);
          break;
        }
    }
    return found;
  }
  // What camsim keeps for `id` (its family values); sets a new mark in the command log.
  nlohmann::json keptValues(const std::string& id) {
    camsim_->markLog();
    EXPECT_TRUE(camsim_->control({{"cmd", "family_values"}, {"device", id}}));
    nlohmann::json values;
    for (const auto& entry : camsim_->readLog())
      if (entry.value("event", "") == "family_values" && entry.value("device", "") == id) values = entry.at("values");
    return values;
  }

  std::shared_ptr<model::DeviceSettingProvider> settings_ = std::make_shared<model::DeviceSettingProvider>();
  testsupport::ScopedGlobalLocator locator_;
  model::DeviceInfo::WakeUpLookup savedLookup_;
  QWidget window_;
  core::Rx<bool> saving_{false};
};

}  // namespace pages::ai_camsim
