// The AI detection tab's state: the catalogue of the selected camera, the selection,
// the saving flags and the broadcast voice names. `deviceModel` is the
// device-management window's own selection (the same object).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/rx.h"
#include "pages/app_device_ai_detection/ai_detection_catalogue.h"

namespace model {
class DeviceDesktop;
}
namespace widgets {
class AppDeviceManageState;
}

namespace pages {

class AppDeviceAiDetectionState {
 public:
  static constexpr const char* kTypeName = "AppDeviceAiDetectionState";

  // Takes the selection from the registered device-management controller's state.
  AppDeviceAiDetectionState();
  explicit AppDeviceAiDetectionState(widgets::AppDeviceManageState& manage);

  widgets::AppDeviceManageState& manage() const { return manage_; }

  core::Rx<std::shared_ptr<model::DeviceDesktop>>& deviceModel;
  core::Rx<bool> aiLoading{false};
  core::Rx<bool> vehicleSwitchLoading{false};
  core::Rx<bool> vehicleSensitivitySaving{false};
  core::Rx<int> vehicleSensitivity{2};
  core::Rx<std::vector<DesktopAiDetectionItem>> detectionItems;
  core::Rx<std::optional<std::string>> selectedDetectionId;
  core::Rx<std::map<std::string, bool>> savingDetectionIds;
  core::Rx<bool> detailSaving{false};
  core::Rx<bool> isTargetPersonSelected{false};
  core::Rx<bool> isTargetCarSelected{false};
  core::Rx<bool> isTargetPetSelected{false};
  core::RxMap<std::string, std::string> v2BroadcastContentNames;

 private:
  widgets::AppDeviceManageState& manage_;
};

}  // namespace pages
