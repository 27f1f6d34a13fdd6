// DeviceSettingProvider: custom alarm voices in the device's numbered slots.
#include "device/commands/detect/ai_command.h"
#include "device/commands/detect/ai_custom_sound.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/providers/settings/setting_call.h"
#include "model/providers/settings/voice_type.h"

namespace model {

namespace settings_voice {

// Returns a borrowed pointer that the AICommand owns, or null when either the layer or its sound
// part is absent. Callers must not delete it, and should fetch it again after a wait.
device::CustomSound* customSoundOf(device::CameraDevice& session) {
  auto* ai = session.layer<device::AICommand>();
  return ai ? ai->customSound.get() : nullptr;
}

}  // namespace settings_voice

using namespace settings_voice;

// Reads the slot that voiceSlotOf gives for the type. An empty pointer stands for each kind of
// failure, from a missing device to a reply without data.
QCoro::Task<IDeviceSettingProvider::SoundPtr> DeviceSettingProvider::do_getVoiceInfo(ModelPtr model, VoiceType type) {
  const int slot = voiceSlotOf(type);
  auto ref = settings::deviceOf(*model);
  if (!ref) co_return SoundPtr();
  auto* sound = customSoundOf(*ref->session);
  if (!sound) co_return SoundPtr();
  auto session = ref->session;
  const bool read = co_await sound->getVoiceInfo(slot);
  if (!read) co_return SoundPtr();
  // The data is read from a freshly fetched sound object, since the earlier pointer was taken
  // before the wait.
  sound = customSoundOf(*session);
  if (!sound || !sound->soundData) co_return SoundPtr();
  std::map<std::string, std::string> reply;
  // emplace keeps the first value should a key occur twice.
  for (const auto& [key, value] : sound->soundData->entries()) reply.emplace(key, value);
  co_return std::make_shared<DeviceSoundModel>(DeviceSoundModel::fromReply(reply));
}

QCoro::Task<bool> DeviceSettingProvider::do_setVoiceInfo(ModelPtr model, std::string text, Json a, int64_t b,
                                                        VoiceType type, Json c) {
  const int slot = voiceSlotOf(type);
  auto ref = settings::deviceOf(*model);
  if (!ref) co_return false;
  auto* sound = customSoundOf(*ref->session);
  if (!sound) co_return false;
  // The JSON arguments are checked for type rather than trusted to convert: anything but a string
  // gives an empty file name, and anything but a boolean true means no immediate playing.
  const std::string fileName = a.is_string() ? a.get<std::string>() : std::string();
  const bool playNow = c.is_boolean() && c.get<bool>();
  // Stays in the coroutine frame until the command has finished, because sound is a raw pointer
  // reached through this session.
  auto session = ref->session;
  co_return co_await sound->setVoiceInfo(text, fileName, static_cast<int>(b), slot, playNow);
}

}  // namespace model
