/*
 * Plays the recording clicked in a day timeline: the clicked second is resolved to an offset, the
 * stored position moved, playback resumed and the start awaited, with position and pause state put
 * back when the start fails. After each await the panel is checked first and click.open() second,
 * before anything they guard is touched. The busy flag is both the lock against a second click and
 * the state shown to the user.
 */
#include "pages/common/replay_timeline_click.h"

#include <chrono>
#include <exception>

#include "core/clock.h"
#include "core/coro.h"
#include "core/overlay_messages.h"
#include "logging/kq_log.h"
#include "translations/tr.h"

namespace pages {
namespace replay_timeline_click {

// A device that had no position before loses its entry again, since storing 0 would mean midnight.
void restoreProgress(core::RxMap<std::string, int>& progress, const std::string& deviceId, std::optional<int> previous) {
  if (previous)
    progress.put(deviceId, *previous);
  else
    progress.remove(deviceId);
}

}  // namespace replay_timeline_click

using replay_timeline_click::restoreProgress;

QCoro::Task<void> runReplayTimelineClick(ReplayTimelineClick click, core::Rx<bool>& busy, QPointer<QObject> panel) {
  // A click that arrives while another runs is dropped, not queued.
  if (busy.value() || !click.progress || !click.open || !click.open()) co_return;
  const std::string& deviceId = click.deviceId;
  KQLog::debug("onFileClick received " + click.tab + " deviceId:" + deviceId + " file:" + click.fileName +
               " requested:" + std::to_string(click.second));
  // The old position is copied out before put() overwrites it.
  const int* held = click.progress->find(deviceId);
  const std::optional<int> previous = held ? std::optional<int>(*held) : std::nullopt;
  bool started = false;
  busy.set(true);
  std::string failure;
  try {
    // The single-pass loop lets break skip the remaining steps and still reach busy.set(false);
    // co_return is kept for a panel that is gone, and its busy flag with it.
    do {
      // One turn of the loop, so that the busy layer shows.
      co_await core::sleepFor(std::chrono::milliseconds(0));
      if (!panel) co_return;
      if (!click.open()) break;
      const int requested = click.second - click.startTime;
      auto resolving = click.resolveOffset(requested);
      const std::optional<int> offset = co_await std::move(resolving);
      if (!panel) co_return;
      if (!click.open()) break;
      if (!offset) {
        KQLog::debug("onFileClick ignored unloaded " + click.tab + " range deviceId:" + deviceId + " file:" +
                     click.fileName + " requested:" + std::to_string(click.second));
        break;
      }
      KQLog::debug("onFileClick offset resolved " + click.tab + " deviceId:" + deviceId + " offset:" +
                   std::to_string(*offset));
      // With a file starting at 36000 and a click at 36090, 90 is requested; if that resolves to
      // 88, the position becomes 36088.
      const int position = click.startTime + *offset;
      click.progress->put(deviceId, position);
      // From here on a throw has a position to undo; one from resolveOffset leaves the map alone.
      started = true;
      click.switchPause(true);
      auto starting = click.start(*offset);
      const bool result = co_await std::move(starting);
      if (!panel) co_return;
      if (!click.open()) break;
      KQLog::debug("onFileClick deviceId:" + deviceId + " file:" + click.fileName + " secTime:" +
                   std::to_string(position) + " requested:" + std::to_string(click.second) +
                   " result:" + (result ? "true" : "false"));
      if (!result) {
        click.switchPause(false);
        restoreProgress(*click.progress, deviceId, previous);
        if (click.sayWhenRefused && !core::Snack::isShowing()) (void)core::Snack::show(shell::trKey("播放失败"), shell::trKey("提示"));
      }
    } while (false);
  } catch (const std::exception& error) {
    failure = error.what();
  } catch (...) {
    failure = "unknown exception";
  }
  if (!panel) co_return;
  if (!failure.empty() && click.open()) {
    click.switchPause(false);
    if (started) restoreProgress(*click.progress, deviceId, previous);
    (void)core::Snack::show(shell::trKey("播放失败"), shell::trKey("提示"));
    KQLog::debug("onFileClick failed file:" + click.fileName + " requested:" + std::to_string(click.second) +
                 " error:" + failure);
  }
  // Every path on which the panel still exists ends here; a flag left set would block all later
  // clicks.
  busy.set(false);
}

}  // namespace pages
