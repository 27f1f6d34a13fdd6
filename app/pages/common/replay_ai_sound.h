// The AI agent's sound command on a replay tab, the steps both tabs share: closing the
// other devices' sound one device after another, then the device's own switch and its
// volume with the result's data keys and failure codes. Each tab supplies its own
// player calls, control states and cells through the steps, and its own texts.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/rx.h"

namespace player_binding {
class VideoControlState;
}

namespace pages::replay_sound {

inline constexpr int kMaxVolume = 150;

using ControlStateMap = core::RxMap<std::string, std::shared_ptr<player_binding::VideoControlState>>;

struct CloseOthersSteps {
  // A device's usable client handle (above 0); none skips the device.
  std::function<std::optional<int64_t>(const std::string& id)> handleOf;
  std::function<QCoro::Task<bool>(int64_t handle)> switchOff;
  // After the player confirmed: the entry and its cells no longer sound.
  std::function<void(const std::string& id)> markClosed;
};

// Every entry of `controls` but `keepId` that sounds, switched off in turn, each awaited;
// a refused one stays marked. The map's observers are told once at the end. Ends early
// when `owner` goes.
QCoro::Task<void> closeOthersOneByOne(QObject* owner, ControlStateMap& controls, std::string keepId,
                                      CloseOthersSteps steps);

struct AiSoundTexts {
  std::string codePrefix;  // "cloud_replay_audio_" or "local_replay_audio_"
  std::string notReady;    // when the tab went away meanwhile
  std::string switchOnFailed;
  std::string switchOffFailed;
  std::string volumeFailed;
  std::string applied;
};

struct AiSoundSteps {
  // Awaited before a switch on (the others' sound closed, and so on); may be empty.
  std::function<QCoro::Task<void>()> beforeSwitchOn;
  std::function<QCoro::Task<bool>(bool on)> switchAudio;
  std::function<QCoro::Task<bool>(int volume)> setVolume;
  // Whether the device's control state shows sound (none counts as not).
  std::function<bool()> listening;
  // After a switch that applied: the control state (notified) and the cells.
  std::function<void(bool on)> markListening;
  // After a volume the player took: the control state and the cells.
  std::function<void(int volume)> markVolume;
};

struct AiSoundOutcome {
  bool ok = false;
  std::string code;
  std::string message;
  nlohmann::ordered_json data;
};

// The switch when `enabled` is given (applied when the player says true or the device
// already is in the asked state; data "audioRequested", "audioEnabled",
// "audioSwitchApplied"), then the volume when given (clamped to 0..150; "audioVolume",
// "audioVolumeApplied"), after the entries of `data`. Codes: prefix + "switch_failed",
// "volume_failed", "not_ready"; else "ok".
QCoro::Task<AiSoundOutcome> applySoundForAi(QObject* owner, AiSoundTexts texts, AiSoundSteps steps,
                                            nlohmann::ordered_json data, std::optional<bool> enabled,
                                            std::optional<int> volumePercent);

}  // namespace pages::replay_sound
