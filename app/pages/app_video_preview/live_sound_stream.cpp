/*
 * Sends sound commands over an existing device session: the listening stream through the voice
 * layer, NVR talk as JSON text.
 */
#include "pages/app_video_preview/live_sound_stream.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "device/camera_device/camera_device.h"
#include "device/commands/control/voice_command.h"
#include "device/p2p_device/p2p_command.h"
#include "model/view_model/device_info.h"

namespace pages {

QCoro::Task<bool> switchDeviceSoundStream(std::shared_ptr<model::DeviceInfo> info, bool on) {
  // The info, its device and the voice layer may each be missing; the result is then false.
  auto* voice = info && info->device() ? info->device()->layer<device::VoiceCommand>() : nullptr;
  if (voice == nullptr) co_return false;
  // One await per branch: g++ 12 runs both awaits of a conditional expression.
  if (on) co_return co_await voice->startSoundStream();
  co_return co_await voice->stopSoundStream();
}

QCoro::Task<bool> writeNvrTalkCommand(std::shared_ptr<device::CameraDevice> session, int channel, bool on) {
  // Thrown inside a coroutine, so the caller gets it when awaiting the task.
  if (!session) throw std::runtime_error("no session");
  // ordered_json writes start before chn, as inserted; plain json would sort the keys.
  nlohmann::ordered_json command;
  command["live_talk"]["start"] = on ? 1 : 0;
  command["live_talk"]["chn"] = channel;
  auto writing = session->p2pCommand().writeCgiNVR(command.dump());
  co_return co_await std::move(writing);
}

}  // namespace pages
