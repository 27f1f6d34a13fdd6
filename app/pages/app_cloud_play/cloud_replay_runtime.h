// The replay engine's bookkeeping per device: start and stop serials that tell an
// overlapping start or stop apart (every await of a start lets another start or stop
// run), the requested and the playing file, the source the player was given and the
// offset it started at. The decisions that depend on them (whether a start is still
// current, what a late player answer or "CloudRecordPlayOK" must do) live here too, so
// that they can be checked without a player.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "player_binding/player_modes.h"

namespace pages::cloud_play {

// The serials one start took.
struct StartTicket {
  std::string deviceId;
  int64_t startSerial = 0;
  int64_t stopSerial = 0;
};

// What a start does once the player answered its native start.
enum class AfterNativeStart {
  keepAnswer,          // still the current start: the answer stands
  yieldToNewer,        // a newer start already reached the player: false, leave the player to it
  quitKeepRequested,   // superseded: quit, clear, keep the newer request's name
  quitDropRequested,   // stopped or deselected meanwhile: quit and clear everything
};

// What "CloudRecordPlayOK" does for a device.
enum class PlayOkAction { accept, quitAndClear, quitAndClearKeepRequested };

class CloudReplayRuntime {
 public:
  // A new start of the device: its start serial raised and the file recorded as the
  // requested one; the ticket also holds the current stop serial.
  StartTicket beginStart(const std::string& deviceId, const std::string& fileName);
  // The start may go on: neither serial moved and the device is still selected.
  bool isCurrent(const StartTicket& ticket, bool selected) const;
  // A stop request: the stop serial raised, the requested name dropped.
  void markStopRequested(const std::string& deviceId);
  // The start reached the native start call.
  void markNativeStart(const StartTicket& ticket);
  // The start played: offset, file (playing and requested) and source key recorded.
  void markStarted(const std::string& deviceId, int offsetSeconds, const std::string& fileName,
                   const std::string& sourceKey);
  // Forgets the offset, source key and playing file; without keepRequestedFile also the
  // requested file and the native start serial.
  void clear(const std::string& deviceId, bool keepRequestedFile);
  // A start that failed before its native call leaves no requested name behind (the
  // device would show as playing), unless a newer start of the device has its own.
  void dropRequestedFile(const StartTicket& ticket);
  // Every map emptied (the tab closes).
  void clearAll();

  AfterNativeStart afterNativeStart(const StartTicket& ticket, bool selected) const;
  PlayOkAction onPlayOk(const std::string& deviceId, bool selected) const;

  // The requested file, else the playing one, else "".
  std::string currentFileName(const std::string& deviceId) const;
  // A file event is for the current file: the requested (else playing) name is empty or names it.
  bool isCurrentFileEvent(const std::string& deviceId, const std::string& fileName) const;
  std::string playingFileName(const std::string& deviceId) const;
  std::optional<std::string> sourceKey(const std::string& deviceId) const;
  int seekOffset(const std::string& deviceId) const;
  bool isStopRequested(const std::string& deviceId) const { return stopRequested_.count(deviceId) != 0; }
  // True when any per-device entry is kept.
  bool holdsAnything() const;

 private:
  std::map<std::string, int64_t> startSerial_, stopSerial_, nativeStartSerial_;
  std::set<std::string> stopRequested_;
  std::map<std::string, std::string> requestedFile_, playingFile_, sourceKey_;
  std::map<std::string, int> seekOffset_;
};

// The cells of each layout, by its index.
int layoutCellCount(player_binding::LayoutMode mode);
// The layout a demuxer start of `sourceCount` sources needs when the current one has
// too few cells; none when nothing changes (mode flag 0, two sources or fewer, enough cells).
std::optional<player_binding::LayoutMode> layoutForSourceCount(player_binding::LayoutMode current, int modeFlag,
                                                               int sourceCount);

// A cloud group's segment as the start reads it: seconds of the recording.
struct SegmentSpan {
  std::optional<int64_t> start, end;
};
// The group's segments as seconds of the recording: their times (seconds since the
// epoch, as the day index gives them) less the group's start (its "start" text, seconds
// since the epoch). When that start does not read, the times stay as they are.
std::vector<SegmentSpan> recordingSegmentSpans(std::vector<SegmentSpan> epochSpans,
                                               const std::optional<std::string>& groupStart);
// The first segment with both times whose end lies after the offset; none without one.
std::optional<size_t> querySegmentIndex(const std::vector<SegmentSpan>& segments, int64_t playPosSec);
// The offset into that segment, clamped to 0..its length.
int64_t segmentOffsetSeconds(const SegmentSpan& segment, int64_t playPosSec);

// "CloudFile…" events name the kind, "_" and the file: split at the first underscore.
std::optional<std::pair<std::string, std::string>> splitCloudFileEvent(const std::string& name);
// A cell position the tab has (0..15).
bool isCellPosition(int64_t position);

}  // namespace pages::cloud_play
