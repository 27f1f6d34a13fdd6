/*
 * Answers questions about all extension windows by asking their contexts in turn, connected ones
 * before pending ones. Position lookups, releases and ownership checks cover both tables, while
 * texture lookups, texture replacement and selection cover the connected table alone. A method
 * that changed a context calls scheduleStateSync once at its end, however many windows were
 * touched. The range checks keep each window on its own block of global positions, which is what
 * lets a position identify one window.
 */
#include "pages/app_video_preview/live_extension_contexts.h"

#include <algorithm>

#include "logging/kq_log.h"

namespace pages {

namespace live_extension_contexts {

constexpr int kWindowCells = LiveExtensionWindowContext::kCapacity;
constexpr int kNativeCells = 256;

// With 64-cell windows and 64 primary cells, 64, 128 and 192 pass. 0 belongs to the main window,
// 96 is not aligned, and 256 would end at 320, past the last native cell.
bool isBlockBase(int base, int primaryCellCount) {
  return base >= primaryCellCount && base % kWindowCells == 0 && base + kWindowCells <= kNativeCells;
}

}  // namespace live_extension_contexts

void LiveExtensionContexts::addConnected(Context context) {
  if (context) connected_.push_back(std::move(context));
}

void LiveExtensionContexts::addPending(Context context) {
  if (context) pending_.push_back(std::move(context));
}

// The pointers are borrowed from the shared_ptrs in the tables, so the list is for immediate use
// and must not be kept across a change of the tables.
std::vector<LiveExtensionWindowContext*> LiveExtensionContexts::all() const {
  std::vector<LiveExtensionWindowContext*> contexts;
  for (const auto* table : {&connected_, &pending_})
    for (const auto& context : *table) contexts.push_back(context.get());
  return contexts;
}

LiveExtensionWindowContext* LiveExtensionContexts::contextForPosition(int position) const {
  for (auto* context : all())
    if (context->localIndexForPosition(position) >= 0) return context;
  return nullptr;
}

bool LiveExtensionContexts::hasStreamOwner(const std::string& deviceId) const {
  if (deviceId.empty()) return false;
  for (const auto* context : all()) {
    // A closing window no longer counts as an owner, even if its context still tracks the device.
    if (context->closing) continue;
    const auto ids = context->trackedDeviceIds();
    if (std::find(ids.begin(), ids.end(), deviceId) != ids.end()) return true;
  }
  return false;
}

std::map<int, int> LiveExtensionContexts::releaseForDevice(const std::string& deviceId, bool isNvr,
                                                           std::optional<int> channel) {
  std::map<int, int> released;
  // Every context is visited, because a device may play in several windows. merge keeps the first
  // value of a repeated key, so no result is lost as long as the windows' ranges do not overlap.
  for (auto* context : all()) released.merge(context->releaseTrackedStreamsForDevice(deviceId, isNvr, channel));
  if (!released.empty()) scheduleStateSync();
  return released;
}

std::map<int, int> LiveExtensionContexts::releaseNormalStreamOwnersForDevice(const std::string& deviceId) {
  return releaseForDevice(deviceId, false, std::nullopt);
}

std::map<int, int> LiveExtensionContexts::releaseNvrStreamOwnersForDevice(const std::string& deviceId,
                                                                          std::optional<int> channel) {
  return releaseForDevice(deviceId, true, channel);
}

bool LiveExtensionContexts::isSafeExtensionRange(int basePosition,
                                                 const std::vector<const LiveExtensionWindowContext*>& others,
                                                 int primaryCellCount) {
  using namespace live_extension_contexts;
  // The main window must itself fill whole blocks, otherwise the block bases after it would not
  // line up. At 256 primary cells the count is valid, but no extension base fits any more.
  if (primaryCellCount % kWindowCells != 0 || primaryCellCount < kWindowCells || primaryCellCount > kNativeCells)
    return false;
  if (!isBlockBase(basePosition, primaryCellCount)) return false;
  for (const auto* other : others) {
    const int base = other->basePosition();
    // The other windows are checked as well: one misplaced window makes every candidate range
    // fail.
    if (!isBlockBase(base, primaryCellCount)) return false;
    // Ranges are half-open, so bases 64 and 128 are neighbours and pass, while two windows at 128
    // collide.
    if (base < basePosition + kWindowCells && basePosition < base + kWindowCells) return false;
  }
  return true;
}

bool LiveExtensionContexts::isSafeExtensionContext(const LiveExtensionWindowContext& context) const {
  std::vector<const LiveExtensionWindowContext*> others;
  for (const auto* other : all())
    if (other != &context) others.push_back(other);
  return isSafeExtensionRange(context.basePosition(), others, primaryCellCount_);
}

int LiveExtensionContexts::positionForTexture(int textureId) const {
  // Empty cells hold -1, so without this guard a search for -1 would report the first empty cell
  // as a hit.
  if (textureId <= 0) return -1;
  for (const auto& context : connected_) {
    const auto& ids = context->textureIds();
    // The answer is global: local cell 5 of a window based at 128 gives 133.
    for (int local = 0; local < LiveExtensionWindowContext::kCapacity; ++local)
      if (ids[local] == textureId) return context->basePosition() + local;
  }
  return -1;
}

void LiveExtensionContexts::attachTextureAtPosition(int position, int textureId, int channel,
                                                    const std::optional<std::string>& deviceId, bool isNvr) {
  auto* context = contextForPosition(position);
  // A position outside every window changes nothing, and neither a log line nor a sync follows.
  if (!context) return;
  context->attachTexture(position, textureId, channel, deviceId, isNvr);
  KQLog::info("扩展窗口纹理落位 window=" + std::to_string(context->windowId()) + " position=" + std::to_string(position) +
              " texture=" + std::to_string(textureId) + " device=" + deviceId.value_or("") +
              " channel=" + std::to_string(channel));
  scheduleStateSync();
}

bool LiveExtensionContexts::replaceExtensionTexture(int oldTextureId, int newTextureId) {
  for (const auto& context : connected_) {
    // The search ends at the first window that held the old texture, so one call changes at most
    // one cell.
    if (!context->replaceTexture(oldTextureId, newTextureId)) continue;
    scheduleStateSync();
    return true;
  }
  return false;
}

void LiveExtensionContexts::syncSelectedStreams(const std::string& deviceId, bool matchChannel,
                                                std::optional<int> channel) {
  bool changed = false;
  // The call stands before "|| changed" on purpose. The other way round, the first change would
  // short-circuit the rest and leave later windows with their old selection.
  for (const auto& context : connected_) changed = context->selectStreams(deviceId, channel, matchChannel) || changed;
  if (changed) scheduleStateSync();
}

}  // namespace pages
