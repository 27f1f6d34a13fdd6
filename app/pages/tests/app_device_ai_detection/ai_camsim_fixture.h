// Cameras of the AI detection tab's tests on camsim, with the real sessions and settings
// provider: each suite starts camsim with its own cameras; a test lists and connects
// the ones it uses and reads what camsim kept and was sent. The window is 1400 by 900.
#pragma once

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "camsim_page_fixture.h"
#include "core/overlay_messages.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/view_model/device_model.h"

namespace pages::ai_camsim {

using camsim_page::snackText;

class AiCamsimFixture : public camsim_page::CamsimPageFixture {
 protected:
  // Starts camsim with `devices` (each with an "id" and the password "pw").
  static void startCameras(nlohmann::json devices) { CamsimPageFixture::startCameras({{"devices", std::move(devices)}}); }

  AiCamsimFixture() {
    settingProvider_ = settings_;
    windowSize_ = QSize(1400, 900);
  }

  // A listed camera with a connected session, as the management window holds it.
  model::ModelPtr camera(const std::string& id) {
    auto model = connectedCamera(id, false);
    if (model) model->name.set(id);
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
  std::shared_ptr<model::DeviceSettingProvider> settings_ = std::make_shared<model::DeviceSettingProvider>();
  core::Rx<bool> saving_{false};
};

}  // namespace pages::ai_camsim
