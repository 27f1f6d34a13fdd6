#include "pages/app_device_ai_detection/app_device_ai_detection_state.h"

#include "core/service_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages {

AppDeviceAiDetectionState::AppDeviceAiDetectionState() : AppDeviceAiDetectionState(widgets::registeredManageState()) {}

AppDeviceAiDetectionState::AppDeviceAiDetectionState(widgets::AppDeviceManageState& manage)
    : deviceModel(manage.deviceModel), manage_(manage) {}

}  // namespace pages
