// Pauses the playing cells of a replay page (device recording or cloud) that the user
// left for more than 10 seconds ("replayOffPagePauseMs" of the configuration's
// durations, basedeps/durations.h), so recordings do not stream on in the background, and
// offers on return to resume them. Live cells are never paused.
//
// One one-shot timer per replay page runs while the page is not in front; it counts from
// the first departure and is never restarted. At its end the page's controller (the
// IReplayPauseControl role) pauses each playing device still selected on the page; the
// devices paused are kept for the resume, and the page's prompt flag is raised when the
// user comes back.
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <map>
#include <set>
#include <string>

#include "core/clock.h"
#include "core/rx.h"
#include "widgets/services/play_types.h"
#include "widgets/services/video_cell_maps.h"
#include "widgets/services/video_control_states.h"

namespace widgets {

class IReplayPauseControl;

class OffPagePause {
 public:
  // `timerContext` ends the timers with it.
  OffPagePause(VideoCellMaps& cells, VideoControlStates& states, core::Rx<DesktopPlayMode>& activeMode,
               QObject* timerContext);
  ~OffPagePause();
  OffPagePause(const OffPagePause&) = delete;
  OffPagePause& operator=(const OffPagePause&) = delete;

  // The running off-page timers, by replay page.
  std::map<DesktopPlayMode, core::TimerHandle> _offPagePauseTimers;
  // The devices the service paused and may resume; only the two replay pages have a set.
  std::map<DesktopPlayMode, std::set<std::string>> _autoPausedDevicesByMode;
  // Whether a replay page shows its resume prompt (both false at start).
  core::RxMap<DesktopPlayMode, bool> showAutoResumePrompt;

  int getAutoPausedDeviceCount(DesktopPlayMode mode) const;
  bool shouldShowAutoResumePrompt(DesktopPlayMode mode) const;
  // Hides the prompt; the paused devices stay, so it shows again at the next return.
  void dismissAutoResumePrompt(DesktopPlayMode mode);
  // Resumes every device the service paused on the page, marks their cells playing,
  // forgets them and hides the prompt.
  void resumeAutoPausedDevices(DesktopPlayMode mode);
  // The user deselected the device or cleared its play: it is no longer resumed. On the
  // device-recording page an NVR channel takes every channel of its NVR with it.
  void removeAutoPausedDevice(DesktopPlayMode mode, const std::string& deviceId);

 protected:
  // After every page switch: the page in front stops its own timer and raises its prompt
  // when it has paused devices; the replay pages behind get their timers.
  void _refreshOffPagePauseMonitoring();
  // Starts the page's 10 s timer unless one runs.
  void _ensureOffPagePauseTimer(DesktopPlayMode mode);
  void _cancelOffPagePauseTimer(DesktopPlayMode mode);
  // Pauses the playing cells of the page whose devices are selected there.
  void _pauseAllPlayingVideosByMode(DesktopPlayMode mode);
  // The ids (channel ids for NVR channels) of the devices selected on the page; empty
  // without the device-list controller or the page's controller.
  std::set<std::string> _getSelectedDeviceIdsByMode(DesktopPlayMode mode) const;
  // Cancels both timers for good: a timer that ends afterwards does nothing.
  void endOffPagePause();

 private:
  // The page's controller, looked up afresh; null when not registered.
  static IReplayPauseControl* pageControlOf(DesktopPlayMode mode);
  void offPageTimerEnded(DesktopPlayMode mode);
  void setPrompt(DesktopPlayMode mode, bool shown);

  VideoCellMaps& cells_;
  VideoControlStates& states_;
  core::Rx<DesktopPlayMode>& activeMode_;
  QObject* timerContext_;
  bool ended_ = false;
};

}  // namespace widgets
