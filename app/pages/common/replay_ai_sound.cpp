/*
 * Runs the sound command as coroutines over callbacks that the caller supplies. After each awaited
 * player call the guard on the owner is checked before another callback is used, because the owner
 * may have gone meanwhile. Marks change only after the player's answer, and the first failed step
 * ends the command.
 */
#include "pages/common/replay_ai_sound.h"

#include <algorithm>
#include <vector>

#include "core/coro.h"
#include "player_binding/video_control_state.h"

namespace pages::replay_sound {

QCoro::Task<void> closeOthersOneByOne(QObject* owner, ControlStateMap& controls, std::string keepId,
                                      CloseOthersSteps steps) {
  auto self = core::guard(owner);
  // The ids are copied first, so no iterator into the map is held across an await.
  std::vector<std::string> listening;
  for (const auto& [id, control] : controls.value())
    if (id != keepId && control && control->isListening.value()) listening.push_back(id);
  for (const auto& id : listening) {
    const auto handle = steps.handleOf(id);
    if (!handle) continue;
    auto switching = steps.switchOff(*handle);
    const bool closed = co_await std::move(switching);
    CORE_GUARD_OR_RETURN(self);
    if (closed) steps.markClosed(id);
  }
  // The empty change serves only to notify the map's observers.
  controls.update([](auto&) {});
}

QCoro::Task<AiSoundOutcome> applySoundForAi(QObject* owner, AiSoundTexts texts, AiSoundSteps steps,
                                            nlohmann::ordered_json data, std::optional<bool> enabled,
                                            std::optional<int> volumePercent) {
  auto self = core::guard(owner);
  // Copies data as it stands, so a failure also carries the keys written so far.
  const auto fail = [&](const char* code, std::string message) {
    return AiSoundOutcome{false, texts.codePrefix + code, std::move(message), data};
  };
  if (enabled) {
    if (*enabled && steps.beforeSwitchOn) {
      auto before = steps.beforeSwitchOn();
      co_await std::move(before);
      CORE_GUARD_OR_RETURN(self, fail("not_ready", texts.notReady));
    }
    auto switching = steps.switchAudio(*enabled);
    const bool answered = co_await std::move(switching);
    CORE_GUARD_OR_RETURN(self, fail("not_ready", texts.notReady));
    // A refused switch still counts when the state already matches.
    const bool applied = answered || steps.listening() == *enabled;
    if (applied) steps.markListening(*enabled);
    data["audioRequested"] = *enabled;
    data["audioEnabled"] = steps.listening();
    data["audioSwitchApplied"] = applied;
    if (!applied) co_return fail("switch_failed", *enabled ? texts.switchOnFailed : texts.switchOffFailed);
  }
  if (volumePercent) {
    // A request of 200 becomes 150, and -5 becomes 0; the result reports the clamped value.
    const int clamped = std::clamp(*volumePercent, 0, kMaxVolume);
    auto setting = steps.setVolume(clamped);
    const bool set = co_await std::move(setting);
    CORE_GUARD_OR_RETURN(self, fail("not_ready", texts.notReady));
    data["audioVolume"] = clamped;
    data["audioVolumeApplied"] = set;
    if (!set) co_return fail("volume_failed", texts.volumeFailed);
    steps.markVolume(clamped);
  }
  co_return AiSoundOutcome{true, "ok", texts.applied, data};
}

}  // namespace pages::replay_sound
