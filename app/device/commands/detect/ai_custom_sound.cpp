#include "device/commands/detect/ai_custom_sound.h"

#include <QCoroTask>
#include <nlohmann/json.hpp>

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/detect/detect_request.h"
#include "logging/kq_log.h"

namespace device {
namespace {

constexpr int kSoundCmd = 2135;
constexpr int kSoundSet = 0;
constexpr int kSoundRead = 1;
constexpr std::chrono::seconds kSetWait{20};
constexpr std::chrono::seconds kReadWait{10};
constexpr int kPlayTimes = 3;

std::optional<std::string> voiceInfoText(const std::string& url, const std::string& fileName, int soundSwitch,
                                         int voiceType, bool play) {
  auto builder = detect::transCmd(kSoundCmd, kSoundSet);
  if (soundSwitch != 0) {
    if (!isVerbatimSafe(url) || !isVerbatimSafe(fileName)) return std::nullopt;
    const std::string urlJson = url.empty() ? "{}" : nlohmann::ordered_json{{"url", url}}.dump(
                                                         -1, ' ', false, nlohmann::json::error_handler_t::replace);
    builder.verbatim("urlJson", urlJson).verbatim("filename", fileName);
  }
  builder.add("switch", soundSwitch).add("voicetype", voiceType);
  if (play) builder.add("play", 1);
  builder.add("playtimes", kPlayTimes);
  return builder.build();
}

}  // namespace

QCoro::Task<bool> CustomSound::setVoiceInfo(std::string url, std::string fileName, int soundSwitch, int voiceType,
                                            bool play) {
  auto text = voiceInfoText(url, fileName, soundSwitch, voiceType, play);
  if (!text) {
    KQLog::warn("setVoiceInfo: a URL or file name that cannot go into a command; nothing written", "CustomSound");
    co_return false;
  }
  auto self = core::guard(&_command);
  auto pending = detect::request(_command, std::move(text), detect::transReply(kSoundCmd, kSoundSet), kSetWait);
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  co_return map && detect::resultZero(*map);
}

QCoro::Task<bool> CustomSound::getVoiceInfo(int voiceType) {
  auto self = core::guard(&_command);
  auto pending = detect::request(_command, detect::transCmd(kSoundCmd, kSoundRead).add("voicetype", voiceType).build(),
                                 detect::transReply(kSoundCmd, kSoundRead), kReadWait);
  auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map) co_return false;
  soundData = *map;
  co_return detect::resultZero(*map);
}

}  // namespace device
