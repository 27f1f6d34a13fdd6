// DeviceSettingProvider: custom alarm voices in the device slots.
#include "model/providers/settings/device_setting_provider.h"

namespace model {

QCoro::Task<IDeviceSettingProvider::SoundPtr> DeviceSettingProvider::do_getVoiceInfo(ModelPtr model, VoiceType type) {
  (void)model;
  (void)type;
  co_return SoundPtr();
}

QCoro::Task<bool> DeviceSettingProvider::do_setVoiceInfo(ModelPtr model, std::string text, Json a, int64_t b, VoiceType type, Json c) {
  (void)model;
  (void)text;
  (void)a;
  (void)b;
  (void)type;
  (void)c;
  co_return false;
}

}  // namespace model
