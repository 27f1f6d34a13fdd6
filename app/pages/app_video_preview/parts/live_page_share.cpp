/*
 * Turns a shared live page into the list of device cells playing on it, and passes listening, talk
 * and share requests between page share and the live page. The registered bridge forwards audio
 * switches to the sound part and page lookups to the resolver, which reads main cells from the
 * page state and window cells from the extension context. A cell's texture id then leads to its
 * control state, and its device id to the listed device and client handle. Creating a window's
 * share is the one awaiting operation here, and it checks that this object still exists before it
 * goes on.
 */
#include "pages/app_video_preview/parts/live_page_share.h"

#include <QPointer>
#include <cstdlib>
#include <limits>
#include <optional>

#include "core/coro.h"
#include "logging/kq_log.h"
#include "page_share/page_share_source_records.h"
#include "page_share/page_share_text.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_device_lookup.h"
#include "pages/app_video_preview/live_extension_window_context.h"
#include "pages/app_video_preview/live_page_sources.h"
#include "pages/app_video_preview/parts/live_sound_logic.h"
#include "pages/app_video_preview/standins/live_extension_window_service.h"
#include "player_binding/video_control_state.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

namespace {

using Targets = page_share::PageShareResult<std::vector<PageShareDeviceTarget>>;

// The cell's texture (absolute) and owner of a position, when the source's page holds it.
struct CellSlot {
  // The owner is filled for extension window cells alone; for a main cell the resolver takes
  // device and channel from the control state instead.
  int64_t texture = 0;
  std::optional<LiveExtensionStreamOwner> owner;
};

}  // namespace

LivePageShare::LivePageShare(LivePageShareNeeds needs)
    : state_(needs.state), extensions_(needs.extensions), sound_(needs.sound), pageShare_(needs.pageShare) {}

// The callbacks can outlive the page, so they capture QPointers instead of this. Sound and
// resolver are held separately, since each callback needs just one of them.
void LivePageShare::registerDeviceAudioBridge() {
  QPointer<LiveSoundLogic> sound = &sound_;
  QPointer<const LivePageShare> self = this;
  pageShare_.registerDeviceAudioBridge(PageShareAudioBridge{
      [sound](std::string session, PageShareDeviceTarget target, bool on) -> QCoro::Task<bool> {
        // The caller expects a task even when the sound part is gone, so a small coroutine without
        // captures supplies a finished false.
        if (!sound) return []() -> QCoro::Task<bool> { co_return false; }();
        return sound->_switchPageShareListeningProtocol(std::move(session), std::move(target), on);
      },
      [sound](std::string session, PageShareDeviceTarget target, bool on) -> QCoro::Task<bool> {
        if (!sound) return []() -> QCoro::Task<bool> { co_return false; }();
        return sound->_switchPageShareTalkProtocol(std::move(session), std::move(target), on);
      },
      [self](const PageShareSource& source) -> Targets {
        // A closed page counts as a page with no cells, not as an error.
        if (!self) return Targets::success();
        return self->_resolvePageShareDeviceTargets(source);
      },
  });
}

// Walks the cells of one page of the layout and drops a cell at the first condition it misses. An
// unknown layout is the one failure; a page with nothing playing succeeds with an empty list.
Targets LivePageShare::_resolvePageShareDeviceTargets(const PageShareSource& source) const {
  const page_share::PageShareResult<int> cells = page_share::pageShareLayoutCellCount(source.layoutType);
  if (!cells.ok()) return Targets::failureOf(cells);
  // Kept in 64 bits so that count times page is computed without int overflow; slotAt checks the
  // range before it narrows a position.
  const int64_t count = *cells.value;
  const bool mainWindow = source.type == PageShareSourceType::mainWindow;
  const std::vector<int>& mainTextures = state_.textureIds.value();
  auto& sync = LivePageSources::sync();

  // Finds the cell at a global position, or nothing if the source's page does not hold it. Main
  // window positions index textureIds directly.
  auto slotAt = [&](int64_t position) -> std::optional<CellSlot> {
    if (mainWindow) {
      if (position < 0 || position >= static_cast<int64_t>(mainTextures.size())) return std::nullopt;
      return CellSlot{std::llabs(static_cast<int64_t>(mainTextures[static_cast<size_t>(position)])), std::nullopt};
    }
    if (position < 0 || position > std::numeric_limits<int>::max()) return std::nullopt;
    const LiveExtensionWindowContext* context = extensions_.contexts().contextForPosition(static_cast<int>(position));
    // The position may by now belong to another window or to one with a different base, so both
    // must match what the source recorded.
    if (!context || context->windowId() != source.sourceWindowId || context->basePosition() != source.basePosition) {
      return std::nullopt;
    }
    // Window textures are stored from 0, so the base comes off: with base 100, position 105 is
    // entry 5.
    const int64_t local = position - source.basePosition;
    if (local < 0 || local >= LiveExtensionWindowContext::kCapacity) return std::nullopt;
    return CellSlot{std::llabs(static_cast<int64_t>(context->textureIds()[static_cast<size_t>(local)])),
                    context->streamOwnerAt(static_cast<int>(position))};
  };

  std::vector<PageShareDeviceTarget> targets;
  for (int64_t index = 0; index < count; ++index) {
    // With base 0, four cells per page and page 2, index 1 gives position 0 + 4 * 2 + 1 = 9.
    const std::optional<CellSlot> slot = slotAt(source.basePosition + count * source.page + index);
    if (!slot || slot->texture < 1) continue;
    const auto control = sync.getVideoControlState(widgets::kLivePlayType, slot->texture);
    if (!control || !control->isPlaying.value()) continue;
    // In an extension window the recorded stream owner goes before the control state, for device,
    // channel and NVR mark alike.
    const std::string deviceId = slot->owner ? slot->owner->deviceId : control->did.value().toStdString();
    const int64_t channel = slot->owner ? slot->owner->channel : control->channel.value();
    if (deviceId.empty() || channel < 0) continue;
    const auto listed = listedLiveDevice(deviceId);
    if (!listed) continue;
    const int64_t client = liveClientHandle(listed);
    if (client < 1) continue;
    PageShareDeviceTarget target;
    // The index counts cells of the page, not targets, so gaps remain: if only cells 0 and 2 play,
    // the targets carry 0 and 2.
    target.cellIndex = index;
    target.deviceId = deviceId;
    target.title = page_share::trimWhiteSpace(control->showedTitle.value().toStdString());
    if (target.title.empty()) target.title = deviceId;
    target.channel = channel;
    target.isNvr = slot->owner ? slot->owner->isNvr : control->isNvr;
    target.clientPtr = client;
    targets.push_back(std::move(target));
  }
  return Targets::success(std::move(targets));
}

// Makes the share and words the answer for the window. The options arrive by value, so they last
// across the await in the coroutine's frame.
QCoro::Task<nlohmann::json> LivePageShare::_createLiveExtensionPageShare(LiveExtensionWindowContext& context,
                                                                         nlohmann::json data) {
  using Json = nlohmann::json;
  auto self = core::guard(this);
  const std::optional<PageShareCreateOptions> options = PageShareCreateOptions::fromJson(data);
  if (!options || context.closing) co_return Json{{"success", false}, {"error", "invalid page share options"}};
  // Read before the await, because the window and its context may be gone afterwards; the context
  // is not touched again.
  const int windowId = context.windowId();
  auto creating = pageShare_.createExtensionWindowShare(*options, windowId);
  const core::Result<PageShareSessionSummary> created = co_await std::move(creating);
  CORE_GUARD_OR_RETURN(self, (Json{{"success", false}, {"error", "page closed"}}));
  if (!created.ok()) {
    // An already shared page is an expected answer: it gets its own code for the window and is not
    // logged as an error.
    if (created.errorCode == kPageAlreadyShared) {
      co_return Json{{"success", false}, {"errorCode", kPageAlreadyShared}, {"error", created.errorMessage}};
    }
    KQLog::error("创建扩展窗口分页分享失败 window=" + std::to_string(windowId) + ": " + created.errorMessage + "\n");
    co_return Json{{"success", false}, {"error", created.errorMessage}};
  }
  Json reply{{"success", true}, {"sessionId", created.value->sessionId}, {"sceneTextureId", created.value->sceneTextureId}};
  if (!created.value->isPublic && created.value->inviteCode) reply["inviteCode"] = *created.value->inviteCode;
  co_return reply;
}

}  // namespace pages
