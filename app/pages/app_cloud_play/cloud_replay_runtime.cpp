/*
 * Keeps serials and file names per device so that a late player answer can be matched to the start
 * it belongs to. A start takes a ticket from beginStart, checks isCurrent after its waits, calls
 * markNativeStart when it reaches the player and markStarted once it plays. Stops and newer starts
 * raise the serials, which makes older tickets stale without having to find them. The free
 * functions at the end do the plain arithmetic of layouts, segments and event names and share no
 * state with the class.
 */
#include "pages/app_cloud_play/cloud_replay_runtime.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "pages/app_cloud_play/cloud_replay_values.h"

namespace pages::cloud_play {
namespace {

// Reads without inserting, so a device never seen has serial 0, while its first start gets 1.
template <typename Map>
typename Map::mapped_type valueOr(const Map& map, const std::string& key, typename Map::mapped_type fallback) {
  const auto found = map.find(key);
  return found == map.end() ? fallback : found->second;
}

}  // namespace

StartTicket CloudReplayRuntime::beginStart(const std::string& deviceId, const std::string& fileName) {
  const int64_t serial = ++startSerial_[deviceId];
  requestedFile_[deviceId] = fileName;
  return StartTicket{deviceId, serial, valueOr(stopSerial_, deviceId, 0)};
}

bool CloudReplayRuntime::isCurrent(const StartTicket& ticket, bool selected) const {
  return selected && valueOr(startSerial_, ticket.deviceId, 0) == ticket.startSerial &&
         valueOr(stopSerial_, ticket.deviceId, 0) == ticket.stopSerial;
}

// Raising the serial makes running starts stale, while the set entry lets onPlayOk turn down a
// play event that arrives before the next native start.
void CloudReplayRuntime::markStopRequested(const std::string& deviceId) {
  stopRequested_.insert(deviceId);
  ++stopSerial_[deviceId];
  requestedFile_.erase(deviceId);
}

// From here a play event can belong to this start, so an earlier stop request must no longer
// reject it.
void CloudReplayRuntime::markNativeStart(const StartTicket& ticket) {
  stopRequested_.erase(ticket.deviceId);
  nativeStartSerial_[ticket.deviceId] = ticket.startSerial;
}

void CloudReplayRuntime::markStarted(const std::string& deviceId, int offsetSeconds, const std::string& fileName,
                                     const std::string& sourceKey) {
  stopRequested_.erase(deviceId);
  seekOffset_[deviceId] = offsetSeconds;
  playingFile_[deviceId] = fileName;
  requestedFile_[deviceId] = fileName;
  sourceKey_[deviceId] = sourceKey;
}

// Start and stop serials are kept: counting from 1 again could let an old ticket match a new
// start. With keepRequestedFile the native serial stays as well, because onPlayOk compares it with
// the newer start.
void CloudReplayRuntime::clear(const std::string& deviceId, bool keepRequestedFile) {
  seekOffset_.erase(deviceId);
  sourceKey_.erase(deviceId);
  playingFile_.erase(deviceId);
  if (keepRequestedFile) return;
  requestedFile_.erase(deviceId);
  nativeStartSerial_.erase(deviceId);
}

void CloudReplayRuntime::dropRequestedFile(const StartTicket& ticket) {
  if (valueOr(startSerial_, ticket.deviceId, 0) == ticket.startSerial) requestedFile_.erase(ticket.deviceId);
}

void CloudReplayRuntime::clearAll() {
  startSerial_.clear();
  stopSerial_.clear();
  nativeStartSerial_.clear();
  stopRequested_.clear();
  requestedFile_.clear();
  playingFile_.clear();
  sourceKey_.clear();
  seekOffset_.clear();
}

// The stop and selection test comes first, since it outranks any newer start. Example: this ticket
// has serial 1 and the current one is 2. If the native serial is 2, the newer start already has
// the player and must not be disturbed; if it is still 1, the player runs the old file and has to
// quit.
AfterNativeStart CloudReplayRuntime::afterNativeStart(const StartTicket& ticket, bool selected) const {
  if (valueOr(stopSerial_, ticket.deviceId, 0) != ticket.stopSerial || !selected) return AfterNativeStart::quitDropRequested;
  const int64_t current = valueOr(startSerial_, ticket.deviceId, 0);
  if (current == ticket.startSerial) return AfterNativeStart::keepAnswer;
  const auto native = nativeStartSerial_.find(ticket.deviceId);
  if (native != nativeStartSerial_.end() && native->second == current) return AfterNativeStart::yieldToNewer;
  return AfterNativeStart::quitKeepRequested;
}

PlayOkAction CloudReplayRuntime::onPlayOk(const std::string& deviceId, bool selected) const {
  if (stopRequested_.count(deviceId) || !selected) return PlayOkAction::quitAndClear;
  const auto native = nativeStartSerial_.find(deviceId);
  // A native serial of 1 with a start serial of 2 means the event belongs to the older start,
  // while the newer one has yet to reach the player.
  if (native != nativeStartSerial_.end() && native->second != valueOr(startSerial_, deviceId, 0))
    return PlayOkAction::quitAndClearKeepRequested;
  return PlayOkAction::accept;
}

std::string CloudReplayRuntime::currentFileName(const std::string& deviceId) const {
  const std::string requested = valueOr(requestedFile_, deviceId, std::string());
  return requested.empty() ? valueOr(playingFile_, deviceId, std::string()) : requested;
}

// With no name known yet, events for any file are let through.
bool CloudReplayRuntime::isCurrentFileEvent(const std::string& deviceId, const std::string& fileName) const {
  const std::string current = currentFileName(deviceId);
  return current.empty() || isTargetFileName(current, fileName);
}

std::string CloudReplayRuntime::playingFileName(const std::string& deviceId) const {
  return valueOr(playingFile_, deviceId, std::string());
}

std::optional<std::string> CloudReplayRuntime::sourceKey(const std::string& deviceId) const {
  const auto found = sourceKey_.find(deviceId);
  return found == sourceKey_.end() ? std::nullopt : std::optional<std::string>(found->second);
}

int CloudReplayRuntime::seekOffset(const std::string& deviceId) const { return valueOr(seekOffset_, deviceId, 0); }

// Serials count too, so a device that was started once keeps this true until clearAll, even after
// clear.
bool CloudReplayRuntime::holdsAnything() const {
  return !startSerial_.empty() || !stopSerial_.empty() || !nativeStartSerial_.empty() || !stopRequested_.empty() ||
         !requestedFile_.empty() || !playingFile_.empty() || !sourceKey_.empty() || !seekOffset_.empty();
}

int layoutCellCount(player_binding::LayoutMode mode) {
  // The order must follow the layout's index. An index outside the table counts as one cell.
  static constexpr std::array<int, player_binding::kLayoutModeCount> kCells = {1, 4, 6, 8, 9, 10, 13, 16, 25, 36, 49, 64};
  const int index = player_binding::indexOf(mode);
  return index >= 0 && index < player_binding::kLayoutModeCount ? kCells[static_cast<size_t>(index)] : 1;
}

std::optional<player_binding::LayoutMode> layoutForSourceCount(player_binding::LayoutMode current, int modeFlag,
                                                               int sourceCount) {
  using player_binding::LayoutMode;
  if (modeFlag != 1 || sourceCount <= 2) return std::nullopt;
  // At most 8 cells are asked for, so a layout with 8 or more never changes. From a single cell, 3
  // sources give grid2x2, 5 give layout6 and 12 give layout8.
  const int count = std::clamp(sourceCount, 1, 8);
  if (layoutCellCount(current) >= count) return std::nullopt;
  if (count <= 4) return LayoutMode::grid2x2;
  if (count <= 6) return LayoutMode::layout6;
  return LayoutMode::layout8;
}

std::vector<SegmentSpan> recordingSegmentSpans(std::vector<SegmentSpan> epochSpans,
                                               const std::optional<std::string>& groupStart) {
  int64_t start = 0;
  if (!groupStart || groupStart->empty()) return epochSpans;
  const char* first = groupStart->data();
  const char* last = first + groupStart->size();
  const auto [end, error] = std::from_chars(first, last, start);
  // The whole text must be a number. With "1000" a span of 1060 to 1120 becomes 60 to 120; "1000s"
  // leaves the spans as they came.
  if (error != std::errc() || end != last) return epochSpans;
  for (SegmentSpan& span : epochSpans) {
    if (span.start) *span.start -= start;
    if (span.end) *span.end -= start;
  }
  return epochSpans;
}

// An end equal to the position is already over. The position may also lie before the segment
// found: with 0 to 60 and 120 to 180, position 100 gives index 1.
std::optional<size_t> querySegmentIndex(const std::vector<SegmentSpan>& segments, int64_t playPosSec) {
  for (size_t i = 0; i < segments.size(); ++i)
    if (segments[i].start && segments[i].end && *segments[i].end > playPosSec) return i;
  return std::nullopt;
}

int64_t segmentOffsetSeconds(const SegmentSpan& segment, int64_t playPosSec) {
  const int64_t start = segment.start.value_or(0);
  int64_t length = segment.end.value_or(start) - start;
  // A missing end or one before the start gives length 0, which also keeps the upper clamp bound
  // from falling below the lower. Position 100 in a segment starting at 120 gives -20, clamped to
  // 0.
  if (length < 1) length = 0;
  return std::clamp<int64_t>(playPosSec - start, 0, length);
}

std::optional<std::pair<std::string, std::string>> splitCloudFileEvent(const std::string& name) {
  // As "^([^_]+)_(.+)$" matches, without a backtracking matcher on a name of any length.
  const size_t underscore = name.find('_');
  if (underscore == std::string::npos || underscore == 0 || underscore + 1 == name.size()) return std::nullopt;
  // Later underscores stay in the file part: "a_b_c" gives "a" and "b_c".
  std::string kind = name.substr(0, underscore), file = name.substr(underscore + 1);
  const auto lineBreak = [](char c) { return c == '\n' || c == '\r'; };
  if (std::any_of(name.begin(), name.end(), lineBreak)) return std::nullopt;
  return std::pair(std::move(kind), std::move(file));
}

bool isCellPosition(int64_t position) { return position >= 0 && position < 16; }

}  // namespace pages::cloud_play
