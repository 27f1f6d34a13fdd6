// DeviceSettingProvider: zoom and cruise lines.
#include "model/providers/settings/device_setting_provider.h"

namespace model {

QCoro::Task<bool> DeviceSettingProvider::do_getPresetCruiseLine(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getPresetCruiseLinePoints(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_changeCameraLensManualZoom(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_stopMultipleOpticalZoomCmd(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_multipleOpticalZoomCmd(ModelPtr model, int64_t a, Json value) {
  (void)model;
  (void)a;
  (void)value;
  co_return false;
}

QCoro::Task<IDeviceSettingProvider::OptionalBool> DeviceSettingProvider::do_multipleZoomCmd(ModelPtr model, int64_t value) {
  (void)model;
  (void)value;
  co_return std::nullopt;
}

QCoro::Task<bool> DeviceSettingProvider::do_setPresetCruiseLine(ModelPtr model, JsonList line) {
  (void)model;
  (void)line;
  co_return false;
}

}  // namespace model
