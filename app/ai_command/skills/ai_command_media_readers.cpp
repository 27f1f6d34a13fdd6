#include "ai_command/skills/ai_command_media_readers.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <array>

#include "ai_command/ai_command_logger.h"
#include "widgets/file_panel/replay_timeline_load_policy.h"

namespace ai_command {
namespace {

using widgets::ReplayTimelineLoadPolicy;

constexpr int64_t kJulianDayOfEpoch = 2440588;  // 1970-01-01
constexpr int64_t kMaxEpochSeconds = AiCommandMediaReaders::kMaxEpochMs / 1000;

std::string lowerAscii(std::string text) {
  for (char& ch : text) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return text;
}

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

bool present(const AiCommandRequest& request, const char* key) {
  return request.payload.is_object() && request.payload.contains(key);
}

// Days since 1970-01-01 of a proleptic Gregorian date (year 0 is 1 BC).
int64_t daysFromCivil(int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

bool isLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int64_t year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[static_cast<size_t>(month - 1)];
}

// What the date-time grammar read; the time fields are 0 when absent.
struct DateTimeFields {
  int64_t year = 0;
  int month = 0;
  int day = 0;
  bool hasTime = false;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int micros = 0;
  std::optional<int> zoneOffsetSeconds;
  int zoneHours = 0;
  int zoneMinutes = 0;
};

class GrammarCursor {
 public:
  explicit GrammarCursor(std::string_view text, size_t at = 0) : text_(text), at_(at) {}
  bool done() const { return at_ == text_.size(); }
  bool peek(char ch) const { return at_ < text_.size() && text_[at_] == ch; }
  bool take(char ch) {
    if (!peek(ch)) return false;
    ++at_;
    return true;
  }
  bool digitsAhead(size_t count) const {
    if (text_.size() - at_ < count) return false;
    for (size_t i = 0; i < count; ++i) {
      if (!isDigit(text_[at_ + i])) return false;
    }
    return true;
  }
  std::optional<int> twoDigits() {
    if (!digitsAhead(2)) return std::nullopt;
    const int value = (text_[at_] - '0') * 10 + (text_[at_ + 1] - '0');
    at_ += 2;
    return value;
  }
  // A run of digits: the first six as microseconds (cut, not rounded).
  std::optional<int> fraction() {
    if (!digitsAhead(1)) return std::nullopt;
    int micros = 0;
    int used = 0;
    while (at_ < text_.size() && isDigit(text_[at_])) {
      if (used < 6) {
        micros = micros * 10 + (text_[at_] - '0');
        ++used;
      }
      ++at_;
    }
    for (; used < 6; ++used) micros *= 10;
    return micros;
  }

 private:
  std::string_view text_;
  size_t at_;
};

// The time, fraction and zone after the date; false when the rest does not match.
bool readTimeAndZone(GrammarCursor& cursor, DateTimeFields& fields) {
  if (cursor.done()) return true;
  if (!cursor.take(' ') && !cursor.take('T')) return false;
  const auto hour = cursor.twoDigits();
  if (!hour) return false;
  fields.hasTime = true;
  fields.hour = *hour;
  const auto optionalPair = [&cursor]() -> std::optional<std::optional<int>> {
    // An optional ":" and two digits: none when a ":" stands without them.
    if (cursor.take(':')) {
      const auto value = cursor.twoDigits();
      if (!value) return std::nullopt;
      return value;
    }
    return std::optional<int>(cursor.twoDigits());
  };
  const auto minute = optionalPair();
  if (!minute) return false;
  if (*minute) {
    fields.minute = **minute;
    const auto second = optionalPair();
    if (!second) return false;
    if (*second) {
      fields.second = **second;
      if (cursor.take('.') || cursor.take(',')) {
        const auto micros = cursor.fraction();
        if (!micros) return false;
        fields.micros = *micros;
      }
    }
  }
  if (cursor.done()) return true;
  cursor.take(' ');
  if (cursor.take('Z') || cursor.take('z')) {
    fields.zoneOffsetSeconds = 0;
    return cursor.done();
  }
  const bool plus = cursor.take('+');
  if (!plus && !cursor.take('-')) return false;
  const auto zoneHours = cursor.twoDigits();
  if (!zoneHours) return false;
  int zoneMinutes = 0;
  if (!cursor.done()) {
    const auto minutes = optionalPair();
    if (!minutes || !*minutes) return false;
    zoneMinutes = **minutes;
  }
  fields.zoneHours = *zoneHours;
  fields.zoneMinutes = zoneMinutes;
  const int offset = *zoneHours * 3600 + zoneMinutes * 60;
  fields.zoneOffsetSeconds = plus ? offset : -offset;
  return cursor.done();
}

// The whole text by the ISO 8601 date-time grammar. The year takes 4 to 6 digits; the
// longest that lets the rest match wins.
std::optional<DateTimeFields> readIsoDateTime(std::string_view text) {
  size_t at = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    at = 1;
  }
  for (size_t yearDigits = 6; yearDigits >= 4; --yearDigits) {
    GrammarCursor cursor(text, at);
    if (!cursor.digitsAhead(yearDigits)) continue;
    DateTimeFields fields;
    for (size_t i = 0; i < yearDigits; ++i) fields.year = fields.year * 10 + (text[at + i] - '0');
    if (negative) fields.year = -fields.year;
    cursor = GrammarCursor(text, at + yearDigits);
    cursor.take('-');
    const auto month = cursor.twoDigits();
    if (!month) continue;
    cursor.take('-');
    const auto day = cursor.twoDigits();
    if (!day) continue;
    fields.month = *month;
    fields.day = *day;
    if (readTimeAndZone(cursor, fields)) return fields;
  }
  return std::nullopt;
}

bool calendarValid(const DateTimeFields& fields) {
  if (fields.month < 1 || fields.month > 12) return false;
  return fields.day >= 1 && fields.day <= daysInMonth(fields.year, fields.month);
}

bool clockValid(const DateTimeFields& fields) {
  return fields.hour <= 23 && fields.minute <= 59 && fields.second <= 59 && fields.zoneHours <= 23 &&
         fields.zoneMinutes <= 59;
}

std::optional<core::PreciseTime> fromEpochSeconds(int64_t seconds, int micros) {
  if (seconds < -kMaxEpochSeconds || seconds > kMaxEpochSeconds) return std::nullopt;
  const int64_t total = seconds * 1'000'000 + micros;
  if (total > AiCommandMediaReaders::kMaxEpochMs * 1000 || total < -AiCommandMediaReaders::kMaxEpochMs * 1000)
    return std::nullopt;
  return core::PreciseTime(std::chrono::microseconds(total));
}

// A local wall time of a calendar day (Julian day) at a second of the day.
std::optional<core::PreciseTime> localWallTime(int64_t julianDay, int secondOfDay, int micros) {
  const int64_t epochDays = julianDay - kJulianDayOfEpoch;
  if (epochDays < -kMaxEpochSeconds / 86400 - 1 || epochDays > kMaxEpochSeconds / 86400 + 1) return std::nullopt;
  const QDateTime local(QDate::fromJulianDay(julianDay),
                        QTime(secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60), Qt::LocalTime);
  if (!local.isValid()) return std::nullopt;
  const int64_t ms = local.toMSecsSinceEpoch();
  if (ms > AiCommandMediaReaders::kMaxEpochMs || ms < -AiCommandMediaReaders::kMaxEpochMs) return std::nullopt;
  return core::PreciseTime(std::chrono::microseconds(ms * 1000 + micros));
}

std::string slashesAsDashes(std::string text) {
  for (char& ch : text) {
    if (ch == '/') ch = '-';
  }
  return text;
}

// Four digits, a separator, one or two digits, a separator, one or two digits.
bool isDateOnly(std::string_view text) {
  const auto separator = [](char ch) { return ch == '-' || ch == '/'; };
  if (text.size() < 8 || !isDigit(text[0]) || !isDigit(text[1]) || !isDigit(text[2]) || !isDigit(text[3]) ||
      !separator(text[4]))
    return false;
  size_t at = 5;
  const auto shortNumber = [&] {
    const size_t start = at;
    while (at < text.size() && at - start < 2 && isDigit(text[at])) ++at;
    return at > start;
  };
  if (!shortNumber() || at >= text.size() || !separator(text[at])) return false;
  ++at;
  return shortNumber() && at == text.size();
}

std::optional<core::PreciseTime> fromMilliseconds(int64_t ms) {
  if (ms > AiCommandMediaReaders::kMaxEpochMs || ms < -AiCommandMediaReaders::kMaxEpochMs)
    throw AiCommandTimeRangeError("timestamp " + std::to_string(ms) + " ms is outside the representable range");
  return core::PreciseTime(std::chrono::microseconds(ms * 1000));
}

std::optional<core::PreciseTime> fromSeconds(int64_t seconds) {
  if (seconds > kMaxEpochSeconds || seconds < -kMaxEpochSeconds)
    throw AiCommandTimeRangeError("timestamp " + std::to_string(seconds) + " s is outside the representable range");
  return fromMilliseconds(seconds * 1000);
}

// "true", "yes", "on" ... or "false", "mute" ...; none for anything else.
std::optional<bool> switchWord(const OrderedJson& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0.0;
  if (value.is_null()) return std::nullopt;
  static constexpr std::array<std::string_view, 10> kOn = {"true",   "1",       "yes",    "on",    "open",
                                                           "start",  "enable",  "enabled", "listen", "sound"};
  static constexpr std::array<std::string_view, 11> kOff = {"false", "0",       "no",      "off",   "close", "stop",
                                                            "disable", "disabled", "mute", "muted", "silent"};
  const std::string text = lowerAscii(trimmed(stringForm(value)));
  for (const auto word : kOn) {
    if (text == word) return true;
  }
  for (const auto word : kOff) {
    if (text == word) return false;
  }
  return std::nullopt;
}

std::optional<bool> firstSwitch(const AiCommandRequest& request, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    if (!present(request, key)) continue;
    if (const auto value = switchWord(request.payload.at(key))) return value;
  }
  return std::nullopt;
}

std::optional<std::string> firstText(const AiCommandRequest& request, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    if (auto text = request.stringValue(key)) return text;
  }
  return std::nullopt;
}

bool isTrue(const AiCommandRequest& request, const char* key) {
  return present(request, key) && request.boolValue(key);
}

}  // namespace

std::string_view mediaOperationName(AiCommandMediaOperation operation) {
  return operation == AiCommandMediaOperation::play ? "play" : "stop";
}

AiCommandAudioOptions AiCommandAudioOptions::fromRequest(const AiCommandRequest& request) {
  AiCommandAudioOptions options;
  options.enabled = firstSwitch(request, {"audioEnabled", "soundEnabled", "audio", "sound", "listen", "listening"});
  if (!options.enabled) {
    if (const auto muted = firstSwitch(request, {"mute", "muted"})) options.enabled = !*muted;
  }
  for (const char* key : {"volumePercent", "audioVolume", "soundVolume", "volume"}) {
    if (const auto volume = request.intValue(key)) {
      options.volumePercent = volume;
      break;
    }
  }
  return options;
}

OrderedJson AiCommandAudioOptions::toLogData() const {
  OrderedJson data = OrderedJson::object();
  if (enabled) data["audioEnabled"] = *enabled;
  if (volumePercent) data["volumePercent"] = *volumePercent;
  return data;
}

std::optional<ReplayTimelineLoadPolicy> AiCommandReplayTimelineOptions::parse(std::string_view text) {
  std::string word;
  for (const char ch : lowerAscii(trimmed(text))) {
    const bool blank = ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v';
    if (!blank && ch != '_' && ch != '-') word += ch;
  }
  struct Words {
    ReplayTimelineLoadPolicy policy;
    std::initializer_list<std::string_view> words;
  };
  static const std::array<Words, 4> kWords = {{
      {ReplayTimelineLoadPolicy::automatic, {"auto", "smart", "default"}},
      {ReplayTimelineLoadPolicy::query, {"query", "load", "fetch", "ensure", "ensureloaded"}},
      {ReplayTimelineLoadPolicy::refresh,
       {"refresh", "reload", "refetch", "force", "forcefetch", "forcerefresh", "forcereload"}},
      {ReplayTimelineLoadPolicy::cacheOnly,
       {"cache", "cached", "cacheonly", "current", "currentonly", "skip", "skipquery", "skipload", "none"}},
  }};
  for (const auto& entry : kWords) {
    for (const auto candidate : entry.words) {
      if (word == candidate) return entry.policy;
    }
  }
  return std::nullopt;
}

std::optional<ReplayTimelineLoadPolicy> AiCommandReplayTimelineOptions::fromRequest(const AiCommandRequest& request) {
  if (const auto text = firstText(request, {"timelinePolicy", "timelineLoadPolicy", "timelineMode", "timelineStrategy"}))
    return parse(*text);
  for (const char* key : {"refreshTimeline", "reloadTimeline", "forceRefreshTimeline", "forceReloadTimeline"}) {
    if (isTrue(request, key)) return ReplayTimelineLoadPolicy::refresh;
  }
  for (const char* key : {"skipTimelineQuery", "skipTimelineLoad", "cacheOnly", "currentTimelineOnly"}) {
    if (isTrue(request, key)) return ReplayTimelineLoadPolicy::cacheOnly;
  }
  for (const char* key : {"queryTimeline", "loadTimeline"}) {
    if (present(request, key))
      return request.boolValue(key) ? ReplayTimelineLoadPolicy::query : ReplayTimelineLoadPolicy::cacheOnly;
  }
  return ReplayTimelineLoadPolicy::automatic;
}

std::optional<AiCommandMediaOperation> AiCommandMediaReaders::_readOperation(const AiCommandRequest& request) {
  if (const auto text = firstText(request, {"operation", "control", "mode", "command"})) {
    const std::string word = lowerAscii(*text);
    for (const char* play : {"play", "start", "open", "on", "resume"}) {
      if (word == play) return AiCommandMediaOperation::play;
    }
    for (const char* stop : {"stop", "close", "off", "end"}) {
      if (word == stop) return AiCommandMediaOperation::stop;
    }
    return std::nullopt;
  }
  for (const char* key : {"play", "enabled"}) {
    if (present(request, key)) return request.boolValue(key) ? AiCommandMediaOperation::play : AiCommandMediaOperation::stop;
  }
  return AiCommandMediaOperation::play;
}

bool AiCommandMediaReaders::_readStopUnselect(const AiCommandRequest& request) {
  if (present(request, "keepSelected")) return !request.boolValue("keepSelected");
  for (const char* key : {"unselect", "deselect", "cancelSelection", "removeSelection"}) {
    if (present(request, key)) return request.boolValue(key);
  }
  return true;
}

std::optional<core::PreciseTime> AiCommandMediaReaders::_readPlayTime(const AiCommandRequest& request) {
  for (const char* key : {"timestampMs", "timeMs"}) {
    if (const auto ms = request.intValue(key)) return fromMilliseconds(*ms);
  }
  for (const char* key : {"timestampSeconds", "timeSeconds"}) {
    if (const auto seconds = request.intValue(key)) return fromSeconds(*seconds);
  }
  if (const auto stamp = request.intValue("timestamp"))
    return *stamp > kSecondsTimestampLimit ? fromMilliseconds(*stamp) : fromSeconds(*stamp);
  if (const auto date = request.stringValue("date")) {
    const auto clock = firstText(request, {"timeOfDay", "clockTime", "time"});
    if (!clock) return std::nullopt;
    const auto day = _parseDateText(*date);
    const auto seconds = _parseClockSeconds(*clock);
    if (!day || !seconds) return std::nullopt;
    return localWallTime(*day, *seconds, 0);
  }
  if (const auto text = firstText(request, {"playTime", "dateTime", "datetime", "time"})) return _parseDateTimeText(*text);
  return std::nullopt;
}

std::optional<core::PreciseTime> AiCommandMediaReaders::_parseDateTimeText(std::string_view text) {
  const std::string trimmedText = trimmed(text);
  if (trimmedText.empty() || isDateOnly(trimmedText)) return std::nullopt;
  const auto fields = readIsoDateTime(slashesAsDashes(trimmedText));
  if (!fields || !calendarValid(*fields) || !clockValid(*fields)) return std::nullopt;
  const int secondOfDay = fields->hour * 3600 + fields->minute * 60 + fields->second;
  const int64_t epochDays = daysFromCivil(fields->year, fields->month, fields->day);
  if (!fields->zoneOffsetSeconds) return localWallTime(epochDays + kJulianDayOfEpoch, secondOfDay, fields->micros);
  // |epochDays| stays below 4e8 (six-digit years): the seconds fit before the range check.
  return fromEpochSeconds(epochDays * 86400 + secondOfDay - *fields->zoneOffsetSeconds, fields->micros);
}

std::optional<int64_t> AiCommandMediaReaders::_parseDateText(std::string_view text) {
  const auto fields = readIsoDateTime(slashesAsDashes(trimmed(text)));
  if (!fields || !calendarValid(*fields)) return std::nullopt;
  return daysFromCivil(fields->year, fields->month, fields->day) + kJulianDayOfEpoch;
}

std::optional<int> AiCommandMediaReaders::_parseClockSeconds(std::string_view text) {
  const std::string clock = trimmed(text);
  std::array<int64_t, 3> parts{0, 0, 0};
  size_t count = 0;
  size_t start = 0;
  while (true) {
    const size_t colon = clock.find(':', start);
    const std::string_view part = std::string_view(clock).substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (count == parts.size()) return std::nullopt;
    const auto value = parseIntLiteral(trimmed(part));
    if (!value) return std::nullopt;
    parts[count++] = *value;
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  if (count < 2) return std::nullopt;
  const auto [hour, minute, second] = parts;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
  return static_cast<int>(hour * 3600 + minute * 60 + second);
}

std::string playTimeText(core::PreciseTime time) { return AiCommandLogger::timeText(time); }

}  // namespace ai_command
