// Fuzz target: any bytes as the play-time texts of a media command. The date-time,
// date and clock readers never crash and give only values in range; the payload
// readers either give a play time in range or throw the range error.
#include <QDate>
#include <cstdlib>
#include <string>
#include <vector>

#include "ai_command/skills/ai_command_media_readers.h"
#include "fuzz_target.h"

namespace {

using ai_command::AiCommandMediaReaders;

void checkInRange(const std::optional<core::PreciseTime>& time) {
  if (!time) return;
  const int64_t micros = time->time_since_epoch().count();
  const int64_t limit = AiCommandMediaReaders::kMaxEpochMs * 1000 + 999999;
  if (micros > limit || micros < -limit) std::abort();
  (void)ai_command::playTimeText(*time);
}

}  // namespace

int ai_media_readers_fuzz_input(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  checkInRange(AiCommandMediaReaders::_parseDateTimeText(text));
  if (const auto day = AiCommandMediaReaders::_parseDateText(text)) {
    if (!QDate::fromJulianDay(*day).isValid()) std::abort();
  }
  if (const auto seconds = AiCommandMediaReaders::_parseClockSeconds(text)) {
    if (*seconds < 0 || *seconds >= 86400) std::abort();
  }
  // The same bytes as every text key and, when they are a number, every count key.
  ai_command::AiCommandRequest request;
  request.action = "play_cloud_replay";
  request.payload = ai_command::OrderedJson::object();
  const size_t half = text.find('|');
  request.payload["date"] = text.substr(0, half);
  request.payload["timeOfDay"] = half == std::string::npos ? text : text.substr(half + 1);
  request.payload["playTime"] = text;
  for (const char* key : {"", "timestamp", "timestampSeconds", "timestampMs"}) {
    if (*key) request.payload[key] = text;
    try {
      checkInRange(AiCommandMediaReaders::_readPlayTime(request));
    } catch (const ai_command::AiCommandTimeRangeError&) {
    }
  }
  request.payload.erase("date");
  try {
    checkInRange(AiCommandMediaReaders::_readPlayTime(request));
  } catch (const ai_command::AiCommandTimeRangeError&) {
  }
  return 0;
}

std::vector<std::string> ai_media_readers_fuzz_seeds() {
  return {
      "2026-07-07 14:30:00",
      "20260707T143000Z",
      "+002026-07-07T14:30:00.1234567 -05:30",
      "2026/07/07|9:5",
      "2026-02-29T10:00,5z",
      "-999999-01-01T00:00Z",
      "8640000000001",
      "0x7fffffffffffffff",
      "1:2:3:4",
  };
}

FuzzSmokePlan mediaReadersSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(ai_media_readers_fuzz, mediaReadersSmokePlan(ai_media_readers_fuzz_seeds()))
