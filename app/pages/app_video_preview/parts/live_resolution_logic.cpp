// The quality of live cells: a camera's resolution choice with its automatic rule by
// layout, an NVR's stream mode with the question before many main streams, the quality
// menu's entries and labels, full screen in high resolution, and the automatic rules
// applied again on layout and page changes.
#include <algorithm>
#include <bit>

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/control/video_command.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/live_device_directory.h"
#include "pages/app_video_preview/live_page_sources.h"
#include "pages/app_video_preview/live_question_dialog.h"
#include "pages/app_video_preview/live_stream_quality.h"
#include "pages/app_video_preview/parts/live_resolution_logic.h"
#include "pages/common/coalesced_call.h"
#include "player_binding/video_control_state.h"
#include "stores/device_manager.h"
#include "translations/tr.h"
#include "video_grid/video_layout_manager.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace app_video_preview_resolution {

using widgets::kLivePlayType;

// The session's video layer of a stored device whose client handle is above 0.
device::VideoCommand* videoOfPlaying(const std::string& deviceId) {
  auto entry = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(deviceId);
  auto session = entry ? entry->device() : nullptr;
  // A session without a client handle counts as 0 and gives null, so a result that is not null
  // means the device had a handle at the time of the call.
  if (!session || session->clientPtr().value_or(0) <= 0) return nullptr;
  return session->layer<device::VideoCommand>();
}

// Ids of 0 and below give null without a lookup, so callers can pass a cell's id as it is and test
// only the result.
std::shared_ptr<player_binding::VideoControlState> liveControlOf(int64_t textureId) {
  if (textureId <= 0) return nullptr;
  return LivePageSources::sync().getVideoControlState(kLivePlayType, static_cast<int>(textureId));
}

// The device of a live cell and its video layer, when the device plays.
struct PlayingCell {
  std::string deviceId;
  // Borrowed, not owned. It is never null in a cell that playingCellOf returns.
  device::VideoCommand* video = nullptr;
};
std::optional<PlayingCell> playingCellOf(int64_t textureId) {
  auto control = liveControlOf(textureId);
  if (!control) return std::nullopt;
  PlayingCell cell{control->did.value().toStdString()};
  cell.video = videoOfPlaying(cell.deviceId);
  if (!cell.video) return std::nullopt;
  return cell;
}

// Sends the device resolution and records it (also when the command failed).
QCoro::Task<void> applyAutoResolution(QPointer<LiveResolutionLogic> self, std::string deviceId,
                                      device::VideoResolution target) {
  // Found by id here instead of being passed in, so a device that has stopped playing simply ends
  // the task.
  auto* video = videoOfPlaying(deviceId);
  if (!video) co_return;
  // The task gets a name before it is awaited, as in the other coroutines here: g++ 12 destroys a
  // temporary of a co_await expression twice.
  auto changing = video->changeResolution(target);
  (void)co_await std::move(changing);
  // This is a free function without a guard of its own; the QPointer turns null when the logic
  // object is destroyed during the command.
  if (!self) co_return;
  self->state().deviceIdToResolution.update([&](auto& map) { map[deviceId] = target; });
}

}  // namespace app_video_preview_resolution

using namespace app_video_preview_resolution;

// The cell count is tested first and the limit is exclusive: a page of 16 cells still gets
// general, one of 25 gets low. Only the single layout gets high.
LiveResolutionChoice getAutoResolution(LayoutMode layout) {
  const int cells = layoutCellsPerPage(layout);
  if (cells > 16) return LiveResolutionChoice::low;
  if (layout == LayoutMode::single) return LiveResolutionChoice::high;
  return LiveResolutionChoice::general;
}

LiveResolutionLogic::LiveResolutionLogic(LiveResolutionNeeds needs)
    : state_(needs.state), sources_(needs.sources), devices_(needs.devices), play_(needs.play) {}

bool LiveResolutionLogic::getAutoResolutionNvrForMask(uint64_t mask) const {
  return autoNvrMainStreamFor(mask, state().currentLayoutMode.value());
}

NvrStreamMode LiveResolutionLogic::getNvrStreamMode(const std::string& deviceId) const {
  const auto& modes = state().nvrDeviceIdToStreamMode.value();
  const auto found = modes.find(deviceId);
  // An NVR nobody has chosen a mode for reads as automatic, so a missing entry and a stored
  // automatic mean the same.
  return found != modes.end() ? found->second : NvrStreamMode::automatic;
}

// A mode set to sub or main decides alone, whatever is playing. Only automatic looks at the
// channels and the layout, taking the mask passed in or, without one, the NVR's current live mask.
bool LiveResolutionLogic::_isNvrMainStream(const model::DeviceDesktop& nvr, std::optional<uint64_t> liveMask) const {
  switch (getNvrStreamMode(nvr.ownDevice().id)) {
    case NvrStreamMode::sub:
      return false;
    case NvrStreamMode::main:
      return true;
    case NvrStreamMode::automatic:
      break;
  }
  return getAutoResolutionNvrForMask(liveMask.value_or(static_cast<uint64_t>(nvr.livePlayMaskNvr.value())));
}

void LiveResolutionLogic::_syncNvrResolutionMask(model::DeviceDesktop& nvr) {
  // All channels or none: with channels 0, 1 and 3 live (mask 11) the resolution mask becomes 11
  // for main streams and 0 for sub streams. It has to be computed again whenever the live mask,
  // the mode or the layout changes.
  nvr.livePlayResolutionMaskNvr.setValue(_isNvrMainStream(nvr) ? nvr.livePlayMaskNvr.value() : 0);
  _syncNvrControlResolutionState(nvr);
}

void LiveResolutionLogic::_syncNvrControlResolutionState(model::DeviceDesktop& nvr) {
  // The label follows the chosen mode, not the stream in use, so all cells of one NVR show the
  // same text.
  const LiveResolutionChoice label = nvrStreamModeCellLabel(getNvrStreamMode(nvr.ownDevice().id));
  for (int texture : sources_.liveTexturesOf(nvr.ownDevice().id)) {
    if (texture < 1) continue;
    if (auto control = liveControlOf(texture)) control->resolution.set(label);
  }
}

// Applies the new mode first and asks afterwards, because the question depends on the mode already
// stored. The old mode and mask are kept so that a refusal can put them back. The entry is held by
// shared pointer, so it outlives the awaits even if the device list drops it.
QCoro::Task<bool> LiveResolutionLogic::setNvrStreamMode(std::shared_ptr<model::DeviceDesktop> nvr, NvrStreamMode mode,
                                                         bool restart) {
  if (!nvr) co_return false;
  auto self = core::guard(this);
  const std::string deviceId = nvr->ownDevice().id;
  const NvrStreamMode previousMode = getNvrStreamMode(deviceId);
  const int64_t previousStreams = nvr->livePlayResolutionMaskNvr.value();
  state().nvrDeviceIdToStreamMode.update([&](auto& map) { map[deviceId] = mode; });
  _syncNvrResolutionMask(*nvr);
  const auto mask = static_cast<uint64_t>(nvr->livePlayMaskNvr.value());
  // With no channel live there is nothing to ask or restart; the mode is just remembered for the
  // next start.
  if (mask == 0) co_return true;
  auto confirming = _confirmNvrMainStreamIfNeeded(nvr, mask);
  const bool confirmed = co_await std::move(confirming);
  CORE_GUARD_OR_RETURN(self, false);
  // Mode, mask and cell labels are restored together; leaving one out would make the menu, the
  // cells and the next start disagree.
  if (!confirmed) {
    state().nvrDeviceIdToStreamMode.update([&](auto& map) { map[deviceId] = previousMode; });
    nvr->livePlayResolutionMaskNvr.setValue(previousStreams);
    _syncNvrControlResolutionState(*nvr);
    co_return false;
  }
  if (!restart) co_return true;
  auto starting =
      play_.restartNvrChannels(deviceId, mask, static_cast<uint64_t>(nvr->livePlayResolutionMaskNvr.value()));
  const bool started = co_await std::move(starting);
  // Nothing of this object is used after the restart, so the result is returned without another
  // guard test.
  co_return started;
}

// Returns true at once when there is nothing to ask: sub streams, the question switched off
// earlier, or at most four channels. Four main streams start silently, five bring up the question.
QCoro::Task<bool> LiveResolutionLogic::_confirmNvrMainStreamIfNeeded(std::shared_ptr<model::DeviceDesktop> nvr,
                                                                      uint64_t mask) {
  if (!nvr || _skipNvrMultiMainStreamWarning || !_isNvrMainStream(*nvr, mask) || std::popcount(mask) <= 4) {
    co_return true;
  }
  auto self = core::guard(this);
  LiveQuestion question;
  question.title = shell::trKey("提示");
  question.message = shell::trKey("同时开启多路高清预览可能会影响流畅度,是否继续?");
  question.checks = {shell::trKey("不再提醒")};
  question.buttons = {{"cancel", shell::trKey("取消"), 0}, {"continue", shell::trKey("继续"), 1, true}};
  auto asking = askLiveQuestion(std::move(question));
  const LiveQuestionAnswer answer = co_await std::move(asking);
  CORE_GUARD_OR_RETURN(self, false);
  // Every answer but the continue button counts as a refusal. The tick box is read only after this
  // line, so ticking it and cancelling does not silence later questions.
  if (answer.value != 1) co_return false;
  // Index 0 is the one tick box put into the question above.
  _skipNvrMultiMainStreamWarning = answer.checks.at(0);
  co_return true;
}

QString LiveResolutionLogic::getNvrStreamModeLabel(NvrStreamMode mode) const {
  return shell::trKey(nvrStreamModeLabelKey(mode));
}

// The texture id is not used: the entries depend only on whether the cell belongs to an NVR, as do
// the labels below for a given choice.
std::vector<LiveResolutionChoice> LiveResolutionLogic::getResolutionOptions(
    int64_t, const player_binding::VideoControlState& control) const {
  return resolutionOptionsFor(control.isNvr);
}

QString LiveResolutionLogic::getResolutionDisplayName(int64_t, const player_binding::VideoControlState& control,
                                                       LiveResolutionChoice resolution) const {
  return shell::trKey(resolutionLabelKey(resolution, control.isNvr));
}

QCoro::Task<void> LiveResolutionLogic::changeResolution(int64_t textureId, int resolutionId) {
  const auto cell = playingCellOf(textureId);
  if (!cell) co_return;
  const std::string deviceId = cell->deviceId;
  auto* video = cell->video;
  auto self = core::guard(this);
  // An NVR leaves through setNvrStreamMode, which handles all its channels together; the code
  // below is for cameras only.
  auto nvr = devices_.getDModelById(deviceId);
  if (nvr && nvr->isNvr) {
    auto switching = setNvrStreamMode(nvr, nvrStreamModeFromResolutionId(resolutionId));
    (void)co_await std::move(switching);
    co_return;
  }
  const LiveResolutionChoice choice = resolutionChoiceFromId(resolutionId);
  // Two maps are kept for a camera. This one holds what the user picked, automatic included;
  // deviceIdToResolution holds the concrete resolution last asked of the device.
  state().deviceIdToVideoResolution.update([&](auto& map) { map[deviceId] = choice; });
  // The resolution belongs to the device, so all its live cells change their label, not only the
  // one whose menu was used.
  for (int texture : sources_.liveTexturesOf(deviceId)) {
    if (auto shown = texture >= 1 ? liveControlOf(texture) : nullptr) shown->resolution.set(choice);
  }
  // The label keeps the user's choice while the command needs a concrete value: automatic in the
  // single layout is sent as high, and superHD is sent as high too.
  LiveResolutionChoice applied = choice;
  if (choice == LiveResolutionChoice::automatic) applied = getAutoResolution(state().currentLayoutMode.value());
  if (choice == LiveResolutionChoice::superHD) applied = LiveResolutionChoice::high;
  const device::VideoResolution target = commandResolution(applied);
  // Recorded before the command is awaited, so an automatic update that runs meanwhile finds the
  // target already set and does not send it again.
  state().deviceIdToResolution.update([&](auto& map) { map[deviceId] = target; });
  auto changing = video->changeResolution(target);
  (void)co_await std::move(changing);
}

// Changes only the resolution asked of the device. The user's choice and the cell labels stay
// untouched, which is how a later call with high false finds its way back.
QCoro::Task<void> LiveResolutionLogic::temporaryAdjustHightResolution(int64_t textureId, bool high) {
  const auto cell = playingCellOf(textureId);
  if (!cell) co_return;
  const std::string deviceId = cell->deviceId;
  auto* video = cell->video;
  device::VideoResolution target = device::VideoResolution::high;
  if (!high) {
    const auto& choices = state().deviceIdToVideoResolution.value();
    const auto found = choices.find(deviceId);
    // Returns to the remembered choice, or to general when the user never made one.
    target = commandResolution(found != choices.end() ? found->second : LiveResolutionChoice::general);
  }
  // Recording the temporary value matters to autoResolutionUpdate: for a camera on automatic in a
  // four-cell layout it finds high instead of general and sends general.
  state().deviceIdToResolution.update([&](auto& map) { map[deviceId] = target; });
  auto changing = video->changeResolution(target);
  (void)co_await std::move(changing);
}

std::vector<int64_t> LiveResolutionLogic::_currentPageTextureIds() const {
  // The layout manager answers when there is one; the computation below is only for a page without
  // it.
  if (state().videoLayoutManager) return state().videoLayoutManager->getCurrentPageTextureIds();
  // At least 1, so that a count of 0 does not make every page empty.
  const int perPage = std::max(play_.livePreviewCellsPerPage(), 1);
  const auto& ids = state().textureIds.value();
  std::vector<int64_t> page;
  // Page 1 with four cells covers positions 4 to 7, cut short where the list ends. A negative page
  // number yields negative positions, which are skipped before they are used as an index.
  for (int position = state().currentPage.value() * perPage;
       position < (state().currentPage.value() + 1) * perPage && position < static_cast<int>(ids.size()); ++position) {
    if (position >= 0 && ids[static_cast<size_t>(position)] > 1) page.push_back(ids[static_cast<size_t>(position)]);
  }
  return page;
}

// An NVR's label comes from its stream mode and a camera's from the user's choice; both fall back
// to automatic when nothing was chosen.
LiveResolutionChoice LiveResolutionLogic::_liveCellResolutionLabel(const model::DeviceDesktop& device) const {
  const std::string& deviceId = device.ownDevice().id;
  if (device.isNvr) return nvrStreamModeCellLabel(getNvrStreamMode(deviceId));
  const auto& choices = state().deviceIdToVideoResolution.value();
  const auto found = choices.find(deviceId);
  return found != choices.end() ? found->second : LiveResolutionChoice::automatic;
}

void LiveResolutionLogic::_scheduleAutoResolutionRules() {
  // Created on first use and then kept, so that later requests go through the same call object.
  if (_autoResolutionRules == nullptr) {
    _autoResolutionRules = new CoalescedCall(this, [this] {
      // Tested when the call runs, not when it is scheduled, because the page may close in
      // between.
      if (closed_) return;
      autoResolutionUpdate();
      core::launch(autoNvrResolutionUpdate(), "automatic NVR stream");
    });
  }
  _autoResolutionRules->schedule();
}

void LiveResolutionLogic::autoResolutionUpdate() {
  const std::vector<int64_t> page = _currentPageTextureIds();
  if (page.empty()) return;
  std::set<std::string> shown;
  for (int64_t texture : page) {
    if (auto control = liveControlOf(texture)) shown.insert(control->did.value().toStdString());
  }
  // Worked out once, since the target depends only on the layout and is the same for each camera
  // on the page.
  const device::VideoResolution target = commandResolution(getAutoResolution(state().currentLayoutMode.value()));
  for (const auto& [deviceId, choice] : state().deviceIdToVideoResolution.value()) {
    // A camera without a stored choice is not in this map and is left alone, as is one with a
    // fixed choice or one that is not on the current page.
    if (choice != LiveResolutionChoice::automatic || !shown.contains(deviceId)) continue;
    if (!devices_.getDModelById(deviceId) || !videoOfPlaying(deviceId)) continue;
    const auto& applied = state().deviceIdToResolution.value();
    // Avoids commands that change nothing: going from four cells to nine keeps general, so a
    // camera already at general is skipped.
    if (const auto found = applied.find(deviceId); found != applied.end() && found->second == target) continue;
    // Not awaited, so a slow camera does not hold up the others. The task writes
    // deviceIdToResolution, not the map this loop walks through.
    core::launch(applyAutoResolution(this, deviceId, target), "automatic live resolution");
  }
}

QCoro::Task<void> LiveResolutionLogic::autoNvrResolutionUpdate() {
  auto self = core::guard(this);
  std::vector<std::string> started;
  for (int64_t texture : _currentPageTextureIds()) {
    auto control = liveControlOf(texture);
    auto nvr = control ? devices_.getDModelById(control->did.value().toStdString()) : nullptr;
    if (!nvr || !nvr->isNvr) continue;
    const std::string deviceId = nvr->ownDevice().id;
    // One start per NVR, however many of its channels the page shows.
    if (getNvrStreamMode(deviceId) != NvrStreamMode::automatic ||
        std::find(started.begin(), started.end(), deviceId) != started.end()) {
      continue;
    }
    // Noted before the await, so further cells of the same NVR are passed over.
    started.push_back(deviceId);
    // The mask is computed again first, because the restart below sends it and the layout may have
    // changed since it was last set.
    _syncNvrResolutionMask(*nvr);
    // Awaited inside the loop, so the NVRs are restarted one after the other.
    auto starting = play_.restartNvrChannels(deviceId, static_cast<uint64_t>(nvr->livePlayMaskNvr.value()),
                                             static_cast<uint64_t>(nvr->livePlayResolutionMaskNvr.value()));
    (void)co_await std::move(starting);
    // The next round reads the state and the device list again, which is only possible while this
    // object exists.
    CORE_GUARD_OR_RETURN(self);
  }
}

}  // namespace pages
