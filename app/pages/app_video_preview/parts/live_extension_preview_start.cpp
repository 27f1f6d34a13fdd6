/*
 * Runs one start as a single coroutine that goes through refusals, reservation, connect, play, a
 * settling pause and one common tail. The page's operations come from ops_ and the window's cells
 * from the context. Other work on the UI thread can run during each co_await, so the alive flag is
 * read again after each one, before ops_ is used. The started flag carries the outcome to the
 * tail, which gives cells, owners and masks back when it is false.
 */
#include "pages/app_video_preview/parts/live_extension_preview_start.h"

#include <bit>

#include "core/clock.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "pages/app_video_preview/live_extension_window_context.h"

namespace pages {

namespace {

std::string joined(const std::vector<int>& positions) {
  std::string text = "[";
  for (size_t i = 0; i < positions.size(); ++i) text += (i ? ", " : "") + std::to_string(positions[i]);
  return text + "]";
}

constexpr const char* kWindowClosed = "window closed while the preview started";

LiveExtensionPreviewResult failed(const LiveExtensionWindowContext& context, std::string error) {
  return LiveExtensionPreviewResult{false, context.availablePositionCount(), std::move(error)};
}

}  // namespace

// A running start holds its own copy of the shared flag, so it can still read this write after the
// object and its ops_ are gone.
LiveExtensionPreviewStart::~LiveExtensionPreviewStart() { *alive_ = false; }

QCoro::Task<LiveExtensionPreviewResult> LiveExtensionPreviewStart::startLiveExtensionPreview(
    LiveExtensionWindowContext& context, LiveExtensionPreviewRequest request) {
  const auto alive = alive_;
  const std::string deviceId = request.deviceId;
  const bool automatic = request.automaticReconnect;
  // Suppression binds automatic starts only. It is read again after the connect, because a manual
  // close can happen during that wait.
  if (automatic && ops_.isAutomaticReconnectSuppressed(deviceId))
    co_return failed(context, "automatic reconnect suppressed after manual window close");
  auto waitingForDevice = ops_.waitForDesktopDevice(deviceId);
  const std::shared_ptr<model::DeviceDesktop> entry = co_await waitingForDevice;
  if (!*alive) co_return failed(context, "live page closed");
  if (context.closing) co_return failed(context, kWindowClosed);
  if (!entry) co_return failed(context, "device not found: " + deviceId);
  // The presence of the mask decides the kind, not its value: a mask of 0 still takes the NVR
  // path.
  const bool nvr = request.nvrChannelMask.has_value();
  if (!nvr && ops_.hasRetainedMainPreviewPosition(deviceId))
    co_return failed(context, "main window retains disconnected slots");

  // One cell is needed for each missing channel: a missing mask of 0b1011 needs three.
  uint64_t missing = 0;
  int need = 0;
  if (nvr) {
    missing = ops_.missingPlayableNvrChannels(*entry, *request.nvrChannelMask);
    need = std::popcount(missing);
  } else {
    need = ops_.normalLiveRequiredSlots(deviceId);
  }
  // Nothing left to start counts as success; no cell has been reserved yet, so there is nothing to
  // undo.
  if (need <= 0) co_return LiveExtensionPreviewResult{true, context.availablePositionCount(), std::nullopt};

  // Conflicts the request allows are taken out of the blocked set: with 64 and 65 blocked and 65
  // allowed, only 64 stays blocked.
  std::set<int> blocked;
  for (const int position : request.blockedGlobalPositions)
    if (!request.allowedSavedConflictPositions.count(position)) blocked.insert(position);
  const std::vector<int> reserved = request.targetLocalIndex
                                        ? context.reservePositionsFromLocalIndex(*request.targetLocalIndex, need, blocked)
                                        : context.reservePositions(need, blocked);
  // All or nothing: a partial reservation is given back before failed() reads the free-cell count.
  if (static_cast<int>(reserved.size()) < need) {
    context.releaseReservedPositions(reserved);
    co_return failed(context, "insufficient slots");
  }

  // Kept for the tail, which writes these values back when an NVR start fails after the masks were
  // changed.
  const int64_t liveMaskBefore = entry->livePlayMaskNvr.value();
  const int64_t resolutionMaskBefore = entry->livePlayResolutionMaskNvr.value();
  bool masksSet = false;
  // Pairs the lowest missing channel with the first reserved cell and so on: missing 0b1010 with
  // cells 70 and 71 puts channel 1 at 70 and channel 3 at 71. It runs before the connect, so the
  // cells are already assigned while the NVR wakes.
  if (nvr) {
    auto& positions = ops_.previewPositions()[deviceId];
    size_t next = 0;
    for (int channel = 0; channel < 64 && next < reserved.size(); ++channel) {
      if (!((missing >> channel) & 1)) continue;
      const int position = reserved[next++];
      context.attachStreamOwner(position, deviceId, channel, true);
      positions.setAt(channel, position);
      ops_.setNvrWaitingSlot(*entry, channel, position);
    }
  }

  bool started = false;
  LiveExtensionPreviewResult result;
  try {
    auto connecting = ops_.connectDevice(entry);
    co_await connecting;
    // Thrown rather than returned, so that control leaves through the catch and the tail, where
    // ops_ is not touched once the page is gone.
    if (!*alive) throw std::runtime_error("live page closed");
    if (context.closing) {
      result = failed(context, kWindowClosed);
    } else if (automatic && ops_.isAutomaticReconnectSuppressed(deviceId)) {
      result = failed(context, "automatic reconnect cancelled while connecting");
    } else if (!nvr && ops_.hasRetainedMainPreviewPosition(deviceId)) {
      result = failed(context, "main window retained slots while extension was connecting");
    } else {
      auto& positions = ops_.previewPositions()[deviceId];
      if (!nvr) {
        // Every lens points at the first cell; the player lays the lenses out from it.
        positions = PackedInt32Dynamic(std::vector<int32_t>(reserved.size(), reserved.front()));
        KQLog::info("扩展窗口普通直播预留 device=" + deviceId + " slots=" + joined(reserved) +
                    " anchor=" + std::to_string(reserved.front()));
        // Each reserved cell gets its own lens as owner although the positions share the anchor:
        // cells 64 and 65 give positions 64, 64 and owners lens 0 and lens 1.
        for (size_t lens = 0; lens < reserved.size(); ++lens)
          context.attachStreamOwner(reserved[lens], deviceId, static_cast<int>(lens), false);
        // At most three starts, with waits of 600 ms after the first failure and 1200 ms after the
        // second. The device is connected again before each retry, and a closing window ends the
        // loop.
        for (int attempt = 1; attempt <= kAttempts && !started; ++attempt) {
          auto starting = ops_.startLivePlay(deviceId, automatic);
          started = co_await starting;
          if (!*alive) throw std::runtime_error("live page closed");
          if (started || attempt == kAttempts || context.closing) break;
          KQLog::warn("扩展窗口直播启动重试 device=" + deviceId + " attempt=" + std::to_string(attempt));
          co_await core::sleepFor(kRetryStep * attempt);
          if (!*alive) throw std::runtime_error("live page closed");
          if (context.closing) break;
          auto reconnecting = ops_.connectDevice(entry);
          co_await reconnecting;
          if (!*alive) throw std::runtime_error("live page closed");
          if (context.closing) break;
        }
      } else {
        const auto add = static_cast<int64_t>(missing);
        const int64_t liveMask = liveMaskBefore | add;
        const int64_t asked = static_cast<int64_t>(request.nvrResolutionMask.value_or(0));
        // Only the added channels take their resolution bit from the request; the others keep
        // theirs. With 0b0110 before, 0b0011 added and 0b1001 asked, the result is 0b0101.
        const int64_t resolutionMask = (resolutionMaskBefore & ~add) | (asked & add);
        entry->livePlayMaskNvr.setValue(liveMask);
        entry->livePlayResolutionMaskNvr.setValue(resolutionMask);
        // Set before the play call, so a throw from it also gets the masks restored.
        masksSet = true;
        auto playing = ops_.playNvrLiveStream(deviceId, static_cast<uint64_t>(liveMask),
                                              static_cast<uint64_t>(resolutionMask));
        started = co_await playing;
        if (!*alive) throw std::runtime_error("live page closed");
      }
      // The closing flag is read after this pause, so a window that closes during the pause is
      // still caught.
      co_await core::sleepFor(kSettle);
      if (!*alive) throw std::runtime_error("live page closed");
      if (context.closing) {
        // The window closed while the stream started: it plays into cells no window
        // shows, so it is stopped again.
        if (started) {
          KQLog::warn("扩展窗口已关闭，撤回刚启动的直播 device=" + deviceId);
          // For an NVR only the channels this start added are withdrawn; those that were live
          // before keep playing.
          auto withdrawing = ops_.withdrawLivePreview(deviceId, nvr ? std::optional<uint64_t>(missing) : std::nullopt);
          co_await withdrawing;
          if (!*alive) throw std::runtime_error("live page closed");
        }
        // Sends the withdrawn start through the tail, which returns its cells and owners.
        started = false;
        result = failed(context, kWindowClosed);
      } else {
        result = LiveExtensionPreviewResult{started, context.availablePositionCount(), std::nullopt};
      }
    }
  } catch (const std::exception& error) {
    KQLog::error(std::string("扩展窗口启动直播失败: ") + error.what());
    result = failed(context, error.what());
  }

  if (!started) {
    if (*alive) {
      bool released = false;
      // The release stands left of the ||, so it runs for each cell even after one has succeeded;
      // the change is then announced once for all of them.
      for (const int position : reserved) released = ops_.releaseNvrWaitingSlot(position, deviceId) || released;
      if (released) ops_.notifyNvrWaitingSlotsChanged();
      // The channels that did not start do not show as playing in the list.
      if (masksSet) {
        entry->livePlayMaskNvr.setValue(liveMaskBefore);
        entry->livePlayResolutionMaskNvr.setValue(resolutionMaskBefore);
      }
    }
    // Stands outside the alive check because it needs only the context, which outlives the call
    // even when the page does not.
    context.releaseReservedPositions(reserved);
    context.releaseStreamOwners(reserved);
  }
  co_return result;
}

}  // namespace pages
