/*
 * Turns page switches into timers, expired timers into pauses, and a return to the page into a
 * prompt to resume. _refreshOffPagePauseMonitoring acts on the current value of activeMode_; a
 * timer that runs out goes through offPageTimerEnded to _pauseAllPlayingVideosByMode, and
 * resumeAutoPausedDevices undoes that pause. These steps share the device sets in
 * _autoPausedDevicesByMode, whose two keys, put there by the constructor, also decide which modes
 * can have a prompt. Once endOffPagePause has run, no new timer starts.
 */
#include "widgets/services/off_page_pause.h"

#include <array>
#include <vector>

#include "basedeps/durations.h"
#include "core/coro.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/view_model/device_model.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/replay_pause_control.h"

namespace widgets {
namespace off_page_pause {

// The printed form of a mode in the log lines.
QString printedName(DesktopPlayMode mode) {
  // The names are indexed by play type, so their order must follow the codes in play_types.h:
  // cloudPlayMode has code 2 and picks the third name. An index past the end makes at() throw.
  static const std::array<const char*, 4> kNames{"livePlayMode", "recordPlayMode", "cloudPlayMode", "deviceSetsMode"};
  return QStringLiteral("DesktopPlayMode.") + QString::fromLatin1(kNames.at(static_cast<size_t>(playTypeOf(mode))));
}

}  // namespace off_page_pause

OffPagePause::OffPagePause(VideoCellMaps& cells, VideoControlStates& states, core::Rx<DesktopPlayMode>& activeMode,
                           QObject* timerContext)
    : cells_(cells), states_(states), activeMode_(activeMode), timerContext_(timerContext) {
  // Only these two modes get an entry. The other methods take a missing entry to mean that the
  // mode cannot be auto-paused, so live play needs no special case in them.
  for (DesktopPlayMode mode : {DesktopPlayMode::recordPlayMode, DesktopPlayMode::cloudPlayMode}) {
    _autoPausedDevicesByMode[mode] = {};
    showAutoResumePrompt.put(mode, false);
  }
}

// The timer callbacks capture this, so they must be cancelled before the object goes.
OffPagePause::~OffPagePause() { endOffPagePause(); }

int OffPagePause::getAutoPausedDeviceCount(DesktopPlayMode mode) const {
  auto found = _autoPausedDevicesByMode.find(mode);
  return found == _autoPausedDevicesByMode.end() ? 0 : static_cast<int>(found->second.size());
}

bool OffPagePause::shouldShowAutoResumePrompt(DesktopPlayMode mode) const {
  const bool* shown = showAutoResumePrompt.find(mode);
  return shown && *shown;
}

void OffPagePause::setPrompt(DesktopPlayMode mode, bool shown) {
  // Only the replay pages have a prompt.
  if (_autoPausedDevicesByMode.count(mode) != 0) showAutoResumePrompt.put(mode, shown);
}

void OffPagePause::dismissAutoResumePrompt(DesktopPlayMode mode) { setPrompt(mode, false); }

void OffPagePause::resumeAutoPausedDevices(DesktopPlayMode mode) {
  auto found = _autoPausedDevicesByMode.find(mode);
  // The loop runs over a copy, so a change to the stored set while the page controller is being
  // called cannot disturb the iteration.
  const std::set<std::string> paused =
      found == _autoPausedDevicesByMode.end() ? std::set<std::string>{} : found->second;
  if (!paused.empty()) {
    const int type = playTypeOf(mode);
    IReplayPauseControl* page = pageControlOf(mode);
    // The cells are looked up at resume time, not remembered from the pause, so the keys listed
    // for the device now are the ones marked playing.
    const VideoCellMaps::CellsByDevice* cellsByDevice = cells_.replayCellsOf(type);
    for (const std::string& id : paused) {
      if (page) core::launch(page->switchPauseSingleDevice(id, true), "resuming the replay of " + id);
      const std::vector<int64_t>* keys = cellsByDevice ? cellsByDevice->find(id) : nullptr;
      if (!keys) continue;
      for (int64_t key : *keys) {
        if (key <= 0) continue;
        if (const auto state = states_.getVideoControlState(type, key)) state->isPlaying.set(true);
      }
    }
    states_._refreshControlStates(type);
    // A non-empty copy can only come from a found entry, so the iterator is valid here.
    found->second.clear();
  }
  dismissAutoResumePrompt(mode);
}

void OffPagePause::removeAutoPausedDevice(DesktopPlayMode mode, const std::string& deviceId) {
  auto found = _autoPausedDevicesByMode.find(mode);
  if (found == _autoPausedDevicesByMode.end() || deviceId.empty()) return;
  std::set<std::string>& paused = found->second;
  paused.erase(deviceId);
  if (mode == DesktopPlayMode::recordPlayMode) {
    if (auto* devices = core::tryFind<AppDeviceLogic>()) {
      // Channels of one NVR share a mainId: with channels A and B of the same NVR in the set,
      // removing A drops B too. Without the device-list controller only the given id is removed.
      const std::string nvr = devices->getNvrCompatibleInfoById(deviceId).mainId;
      std::erase_if(paused, [&](const std::string& id) { return devices->getNvrCompatibleInfoById(id).mainId == nvr; });
    }
  }
  setPrompt(mode, !paused.empty());
}

// Reads the mode in front at the time of the call. Leaving the recording page for live starts its
// timer; moving on to cloud 4 seconds later lets that timer run on with its first start, while the
// cloud timer begun in the meantime is cancelled.
void OffPagePause::_refreshOffPagePauseMonitoring() {
  if (ended_) return;
  switch (activeMode_.value()) {
    case DesktopPlayMode::recordPlayMode:
      _cancelOffPagePauseTimer(DesktopPlayMode::recordPlayMode);
      setPrompt(DesktopPlayMode::recordPlayMode, getAutoPausedDeviceCount(DesktopPlayMode::recordPlayMode) > 0);
      _ensureOffPagePauseTimer(DesktopPlayMode::cloudPlayMode);
      break;
    case DesktopPlayMode::cloudPlayMode:
      _cancelOffPagePauseTimer(DesktopPlayMode::cloudPlayMode);
      setPrompt(DesktopPlayMode::cloudPlayMode, getAutoPausedDeviceCount(DesktopPlayMode::cloudPlayMode) > 0);
      _ensureOffPagePauseTimer(DesktopPlayMode::recordPlayMode);
      break;
    // Live play and device settings leave both replay pages behind, so both need a timer.
    default:
      _ensureOffPagePauseTimer(DesktopPlayMode::recordPlayMode);
      _ensureOffPagePauseTimer(DesktopPlayMode::cloudPlayMode);
      break;
  }
}

void OffPagePause::_ensureOffPagePauseTimer(DesktopPlayMode mode) {
  // An entry in the map stands for a running timer. Further page switches therefore do not push
  // the pause back.
  if (ended_ || _offPagePauseTimers.count(mode) != 0) return;
  _offPagePauseTimers[mode] = core::Clock::instance().singleShot(
      basedeps::clientDuration("replayOffPagePauseMs"), timerContext_, [this, mode] { offPageTimerEnded(mode); });
}

void OffPagePause::_cancelOffPagePauseTimer(DesktopPlayMode mode) {
  auto found = _offPagePauseTimers.find(mode);
  if (found == _offPagePauseTimers.end()) return;
  found->second.cancel();
  _offPagePauseTimers.erase(found);
}

void OffPagePause::offPageTimerEnded(DesktopPlayMode mode) {
  // The entry goes first, because _ensureOffPagePauseTimer would otherwise take the finished timer
  // for a running one and never start another for this page.
  _offPagePauseTimers.erase(mode);
  // The page may already be in front again without the refresh having cancelled this timer; its
  // cells must then go on playing.
  if (ended_ || activeMode_.value() == mode) return;
  _pauseAllPlayingVideosByMode(mode);
}

void OffPagePause::endOffPagePause() {
  // The flag is never reset, so later calls to the refresh or to _ensureOffPagePauseTimer start
  // nothing.
  ended_ = true;
  for (auto& [mode, timer] : _offPagePauseTimers) timer.cancel();
  _offPagePauseTimers.clear();
}

IReplayPauseControl* OffPagePause::pageControlOf(DesktopPlayMode mode) {
  switch (mode) {
    case DesktopPlayMode::recordPlayMode:
      return core::tryFind<IReplayPauseControl>(IReplayPauseControl::kRecordPageTag);
    case DesktopPlayMode::cloudPlayMode:
      return core::tryFind<IReplayPauseControl>(IReplayPauseControl::kCloudPageTag);
    default:
      return nullptr;
  }
}

std::set<std::string> OffPagePause::_getSelectedDeviceIdsByMode(DesktopPlayMode mode) const {
  std::set<std::string> ids;
  auto* devices = core::tryFind<AppDeviceLogic>();
  IReplayPauseControl* page = pageControlOf(mode);
  if (!devices || !page) return ids;
  for (const auto& model : page->selectedDevices()) {
    if (!model) continue;
    // These ids are compared with the values of videoToDeviceMap in _pauseAllPlayingVideosByMode,
    // so both must use the same form of id for an NVR channel.
    std::string id = devices->getNvrCompatibleInfo(*model).deviceId;
    if (!id.empty()) ids.insert(std::move(id));
  }
  return ids;
}

void OffPagePause::_pauseAllPlayingVideosByMode(DesktopPlayMode mode) {
  const int type = playTypeOf(mode);
  const ControlStates* states = states_.getControlStatesByType(type);
  auto paused = _autoPausedDevicesByMode.find(mode);
  if (!states || states->size() == 0 || paused == _autoPausedDevicesByMode.end()) return;

  const std::set<std::string> selected = _getSelectedDeviceIdsByMode(mode);
  // With nothing selected there is nothing to offer for resuming, so devices remembered from an
  // earlier pause are forgotten as well.
  if (selected.empty()) {
    paused->second.clear();
    setPrompt(mode, false);
    return;
  }
  std::vector<int64_t> playing;
  for (const auto& [key, state] : states->value()) {
    if (key > 0 && state && state->isPlaying.value()) playing.push_back(key);
  }
  // The selected device of each playing cell.
  std::map<int64_t, std::string> deviceOf;
  for (int64_t key : playing) {
    const std::string* id = cells_.videoToDeviceMap.find(key);
    if (id && !id->empty() && selected.count(*id) != 0) deviceOf[key] = *id;
  }
  // Unlike the empty selection above, this exit keeps the devices remembered from an earlier
  // pause, so they can still be resumed.
  if (deviceOf.empty()) return;

  // Several cells can show one device, and the set reduces them to one call each. If cells 11 and
  // 12 both play device A, A is paused once, both cells are marked paused and the log counts 2.
  std::set<std::string> devices;
  for (const auto& [key, id] : deviceOf) devices.insert(id);
  IReplayPauseControl* page = pageControlOf(mode);
  for (const std::string& id : devices) {
    if (page) core::launch(page->switchPauseSingleDevice(id, false), "pausing the replay of " + id);
    // Devices are added to those of earlier pauses, which stay until they are resumed or removed.
    paused->second.insert(id);
  }
  // Only the cells of the devices paused show paused: a cell of a device that is not
  // selected on the page goes on playing, and its overlay says so.
  for (const auto& [key, id] : deviceOf) {
    if (const auto state = states_.getVideoControlState(type, key)) state->isPlaying.set(false);
  }
  states_._refreshControlStates(type);
  KQLog::warn(QStringLiteral("播放模式=%1 离开对应页面超过10s，已自动暂停 %2 个视频")
                  .arg(off_page_pause::printedName(mode))
                  .arg(deviceOf.size()));
}

}  // namespace widgets
