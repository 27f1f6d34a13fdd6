// What the media skills (live view, the two replays, snapshots) read from a request's
// payload: the operation word, the stop-time "unselect" flag, the sound options, the
// timeline-load policy and the play time with its date, clock and date-time texts. One
// set of rules for every media skill; each reader accepts the aliases an agent sends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ai_command/ai_command_request.h"
#include "core/clock.h"

namespace widgets {
// widgets/file_panel/replay_timeline_load_policy.h: the playback pages' policy.
enum class ReplayTimelineLoadPolicy;
}  // namespace widgets

namespace ai_command {

// The two words of every media skill; responses and logs carry the member name.
enum class AiCommandMediaOperation { play, stop };
std::string_view mediaOperationName(AiCommandMediaOperation operation);  // "play", "stop"

// Sound on or off and the volume after a play; both absent: leave the sound as it is.
// The volume is not clamped here (the pages clamp it to 0-150).
struct AiCommandAudioOptions {
  std::optional<bool> enabled;
  std::optional<int64_t> volumePercent;

  static AiCommandAudioOptions fromRequest(const AiCommandRequest& request);
  bool isGiven() const { return enabled.has_value() || volumePercent.has_value(); }
  // {"audioEnabled", "volumePercent"}, each only when present.
  OrderedJson toLogData() const;
};

// The timeline-load policy of a play request.
struct AiCommandReplayTimelineOptions {
  // None: the request names a policy text that is none of the known ones.
  static std::optional<widgets::ReplayTimelineLoadPolicy> fromRequest(const AiCommandRequest& request);
  // A policy word in any case, with blanks, "_" and "-" ignored ("Cache Only").
  static std::optional<widgets::ReplayTimelineLoadPolicy> parse(std::string_view text);
};

// Thrown when a timestamp lies outside the representable ±8.64e15 ms; the service
// answers it as an unexpected failure of the skill.
class AiCommandTimeRangeError : public std::range_error {
 public:
  using std::range_error::range_error;
};

struct AiCommandMediaReaders {
  static constexpr int64_t kMaxEpochMs = 8'640'000'000'000'000;
  static constexpr int64_t kSecondsTimestampLimit = 100'000'000'000;  // above: milliseconds

  // None: the operation text is none of the known words.
  static std::optional<AiCommandMediaOperation> _readOperation(const AiCommandRequest& request);
  // Whether a stop also removes the device from the page's selection (default true).
  static bool _readStopUnselect(const AiCommandRequest& request);
  // The instant to play (shown in local time), or none. Throws AiCommandTimeRangeError.
  static std::optional<core::PreciseTime> _readPlayTime(const AiCommandRequest& request);
  // A date and a clock, "T" or a blank between, an optional fraction and zone; a
  // date alone is none. Calendar values out of range are refused; fraction digits
  // beyond microseconds are cut.
  static std::optional<core::PreciseTime> _parseDateTimeText(std::string_view text);
  // The calendar day of a date text (a time part is read and ignored), as a Julian day.
  static std::optional<int64_t> _parseDateText(std::string_view text);
  // "H:M" or "H:M:S" as seconds of the day.
  static std::optional<int> _parseClockSeconds(std::string_view text);
};

// Local ISO text of a play time: date, "T", time with milliseconds, microseconds only
// when not zero, no zone.
std::string playTimeText(core::PreciseTime time);

}  // namespace ai_command
