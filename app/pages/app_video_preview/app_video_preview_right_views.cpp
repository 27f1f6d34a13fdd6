// What the controller does for the device-list panel's own switches.
#include "core/kv_store.h"
#include "logging/kq_log.h"
#include "pages/app_video_preview/app_video_preview_logic.h"

namespace pages {

void AppVideoPreviewLogic::setPtzOverlayJoystickEnabled(bool enabled) {
  if (!enabled) {
    cancelPtzOverlayControl();
    state().hoveredPtzOverlayIndex.set(-1);
  }
  state().showPtzOverlayJoystick.set(enabled);
  if (services_.settingsBox && !services_.settingsBox->set(kShowPtzOverlayKey, core::KvValue(enabled))) {
    KQLog::warn("画面云台摇杆设置保存失败");
  }
}

}  // namespace pages
