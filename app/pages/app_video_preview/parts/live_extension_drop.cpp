/*
 * Turns a drop request into a start request for an extension window, and stores the player's
 * positions of the devices that a window shows. A drop checks its arguments, refreshes the saved
 * positions, settles a conflict, waits for the device, works out the channels or cells needed and
 * then starts. Cell numbers are local to the window in the arguments and the target, but global
 * (base position plus local) in the conflict checks and the allowed and blocked sets. Both
 * coroutines copy the shared alive flag, so that after a wait they can tell whether their owner is
 * gone.
 */
#include "pages/app_video_preview/parts/live_extension_drop.h"

#include <cstdlib>

#include "model/pc_utils/device_desktop_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_extension_window_context.h"
#include "pages/app_video_preview/live_page_sources.h"
#include "player_binding/video_control_state.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

namespace live_extension_drop {

using Json = nlohmann::json;

Json failure(const char* error) { return Json{{"success", false}, {"error", error}}; }

// An integer of the arguments, exactly (no fraction, no text).
std::optional<int64_t> exactInteger(const Json& arguments, const char* key) {
  // A missing key, a fraction such as 3.0 or a text such as "3" gives nullopt, which the drop
  // treats as invalid arguments.
  const auto found = arguments.find(key);
  if (found == arguments.end() || !found->is_number_integer()) return std::nullopt;
  // The JSON library keeps unsigned numbers apart from signed ones. A value above INT64_MAX is
  // refused here because the cast would change it: 18446744073709551615 would turn into -1.
  if (found->is_number_unsigned()) {
    const auto value = found->get<uint64_t>();
    return value > uint64_t(INT64_MAX) ? std::nullopt : std::optional<int64_t>(int64_t(value));
  }
  return found->get<int64_t>();
}

// A missing or non-text action gives nullopt, and the drop then falls back to the remembered
// choice.
std::optional<LiveSavedPositionConflictAction> parseConflictAction(const Json& arguments) {
  const auto found = arguments.find("savedPositionConflictAction");
  if (found == arguments.end() || !found->is_string()) return std::nullopt;
  return SavedPositionConflictPolicy::parse(core::KvValue(found->get<std::string>()));
}

std::set<int> channelsOf(uint64_t mask) {
  // Bit n stands for channel n, so a mask of 5 (binary 101) gives {0, 2}. The shifted one must be
  // 64 bits wide, as channels from 32 up would not fit an int shift.
  std::set<int> channels;
  for (int channel = 0; channel < 64; ++channel)
    if (mask & (uint64_t{1} << channel)) channels.insert(channel);
  return channels;
}

}  // namespace live_extension_drop

namespace extension_drop = live_extension_drop;

QCoro::Task<LiveExtensionDrop::Json> LiveExtensionDrop::_dropLivePreviewToExtensionSlot(
    LiveExtensionWindowContext& context, Json arguments) {
  // A copy of the shared pointer lives in the coroutine's frame, so the flag can still be read
  // after the destructor has set it to false.
  const auto alive = alive_;
  auto& ops = needs_.ops;
  const auto localIndex = arguments.is_object() ? extension_drop::exactInteger(arguments, "localIndex") : std::nullopt;
  // The contains check comes first because operator[] on a mutable object would insert a null for
  // a missing key. The pointer leads into the by-value arguments, which the coroutine keeps across
  // its waits.
  const Json* payloadMap = arguments.is_object() && arguments.contains("payload") ? &arguments["payload"] : nullptr;
  if (!localIndex || *localIndex < 0 || *localIndex >= LiveExtensionWindowContext::kCapacity || !payloadMap ||
      !payloadMap->is_object())
    co_return extension_drop::failure("invalid drop arguments");
  // The map's own rules (and its size cap) decide, as for a drop on a main cell.
  const auto payload = LivePreviewDragPayload::fromJson(QByteArray::fromStdString(payloadMap->dump()));
  if (!payload) co_return extension_drop::failure("invalid drag payload");
  const std::string& deviceId = payload->deviceId;

  // The window may close at every wait: a closed window starts nothing.
  const auto closed = [&] { return !*alive || context.closing; };
  // The reservation check below reads the saved positions, so the refresh has to finish first.
  auto refreshing = ops.refreshSavedPositions();
  co_await refreshing;
  if (closed()) co_return extension_drop::failure("cancelled");

  int target = int(*localIndex);
  std::set<int> allowed;
  const int base = context.basePosition();
  // A payload without a channel is checked as channel 0.
  if (ops.isSavedPositionReservedByAnotherOwner(base + target, deviceId, payload->channel.value_or(0))) {
    // A choice sent with this drop wins over the remembered one. With neither, nothing is started
    // and the reply asks for confirmation; a new drop call can then carry the choice.
    const auto given = extension_drop::parseConflictAction(arguments);
    const auto choice = given ? given : ops.rememberedConflictAction();
    if (!choice) co_return Json{{"success", false}, {"requiresSavedPositionConfirmation", true}};
    // Stored just when the choice came with this call and the flag is a true boolean. This happens
    // before the choice is carried out, so a cancel is remembered too, and a start that fails
    // later does not undo it.
    const auto remember = arguments.find("rememberSavedPositionConflictAction");
    if (given && remember != arguments.end() && remember->is_boolean() && remember->get<bool>())
      ops.rememberConflictAction(*given);
    switch (*choice) {
      case LiveSavedPositionConflictAction::cancel:
        co_return Json{{"success", false}, {"cancelled", true}};
      case LiveSavedPositionConflictAction::occupy:
        // The target stays as it is; this one global position is passed on as allowed despite its
        // saved conflict.
        allowed = {base + target};
        break;
      case LiveSavedPositionConflictAction::automatic: {
        // Without a channel in the payload, no own channels are named to the blocked-position
        // lookup.
        const auto own = payload->channel ? std::optional<std::set<int>>(std::set<int>{*payload->channel}) : std::nullopt;
        const std::set<int> blocked = ops.blockedSavedPositionsForDevice(deviceId, own);
        std::optional<int> found;
        // Looks at the cells after the target first and wraps round, reaching the target itself
        // last. With a capacity of 4 and target 2 the order would be 3, 0, 1, 2.
        for (int step = 1; step <= LiveExtensionWindowContext::kCapacity && !found; ++step) {
          const int local = (target + step) % LiveExtensionWindowContext::kCapacity;
          if (context.isFreePosition(base + local, blocked)) found = local;
        }
        if (!found) co_return extension_drop::failure("no automatic position available");
        target = *found;
        break;
      }
    }
  }

  auto waiting = ops.waitForDesktopDevice(deviceId);
  const std::shared_ptr<model::DeviceDesktop> entry = co_await waiting;
  if (closed()) co_return extension_drop::failure("cancelled");
  if (!entry) co_return extension_drop::failure("device not found");

  LiveExtensionPreviewRequest request;
  request.deviceId = deviceId;
  // The target is still a local index here, whereas the allowed set holds global positions.
  request.automaticReconnect = false;
  request.targetLocalIndex = target;
  request.allowedSavedConflictPositions = allowed;
  if (payload->isNvr) {
    auto asking = ops.missingNvrChannels(entry, *payload);
    const uint64_t missing = co_await asking;
    if (closed()) co_return extension_drop::failure("cancelled");
    if (missing == 0) co_return extension_drop::failure("channel is unavailable or already playing");
    // The quality questions concern all channels that would play together. If channels 0 and 1
    // play (mask 3) and channel 2 is missing (mask 4), they are asked about mask 7, while the
    // request carries 4.
    const uint64_t liveMask = missing | static_cast<uint64_t>(entry->livePlayMaskNvr.value());
    auto confirming = ops.confirmNvrMainStreamIfNeeded(entry, liveMask);
    const bool confirmed = co_await confirming;
    if (closed() || !confirmed) co_return extension_drop::failure("cancelled");
    request.nvrChannelMask = missing;
    // Either all the newly started channels have their resolution bit set or none has.
    request.nvrResolutionMask = ops.isNvrMainStream(*entry, liveMask) ? missing : 0;
    request.normalRequiredSlots = 1;
    // Worked out anew for the channels that really start, which may differ from the one channel
    // used in the conflict search.
    request.blockedGlobalPositions = ops.blockedSavedPositionsForDevice(deviceId, extension_drop::channelsOf(missing));
  } else {
    const int need = ops.normalLiveRequiredSlots(deviceId);
    if (need < 1) co_return extension_drop::failure("device is already playing");
    request.normalRequiredSlots = need;
    request.blockedGlobalPositions = ops.blockedSavedPositionsForDevice(deviceId, std::nullopt);
  }
  auto starting = ops.startLiveExtensionPreview(context, std::move(request));
  const LiveExtensionPreviewResult result = co_await starting;
  Json reply{{"success", result.success}};
  // The error key is left out when there is no text, so a reply may hold just "success".
  if (result.error && !result.error->empty()) reply["error"] = *result.error;
  co_return reply;
}

QCoro::Task<void> LiveExtensionDrop::_saveLiveExtensionPositions(const LiveExtensionWindowContext& context) {
  const auto alive = alive_;
  // Device ids are gathered before the first wait, so the window's context is not read again
  // afterwards. Each device is listed once, however many of its channels have a cell.
  std::vector<std::string> devices;
  auto& sync = LivePageSources::sync();
  for (const int texture : context.textureIds()) {
    if (texture == -1 || texture == 0) continue;
    // Negative ids other than -1 are looked up by their absolute value, so a cell holding -7
    // counts as texture 7.
    const auto* found = sync.liveVideoControlStates.find(std::abs(texture));
    if (!found || !*found) continue;
    const std::string device = (*found)->did.value().toStdString();
    if (!device.empty() && std::find(devices.begin(), devices.end(), device) == devices.end()) devices.push_back(device);
  }
  auto asking = needs_.ops.signedInUserId();
  const std::optional<int64_t> userId = co_await asking;
  // Without a signed-in user nothing is stored, and the page's state is left alone too.
  if (!*alive || !userId) co_return;
  for (const auto& device : devices) {
    auto reading = needs_.ops.livePositionsOf(device);
    const std::optional<std::vector<int32_t>> positions = co_await reading;
    if (!*alive) co_return;
    // No answer or an empty list keeps the positions saved before; the loop goes on with the next
    // device.
    if (!positions || positions->empty()) continue;
    // The page's own copy changes along with the stored one, and keeps the new positions even if
    // the store fails.
    needs_.state.previewPos[device] = PackedInt32Dynamic(*positions);
    needs_.ops.storeLivePositions(*userId, device, *positions);
  }
}

}  // namespace pages
