#include <gtest/gtest.h>

#include <QDate>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "ai_command/skills/ai_command_media_readers.h"
#include "widgets/file_panel/replay_timeline_load_policy.h"

namespace ai_command {
namespace {

using Policy = widgets::ReplayTimelineLoadPolicy;
using Readers = AiCommandMediaReaders;

AiCommandRequest requestWith(const char* payload) {
  AiCommandRequest request;
  request.action = "play_local_replay";
  request.payload = OrderedJson::parse(payload);
  return request;
}

// Every case of this binary reads local times in a zone of a fixed +8 hours, so that
// wall times and instants differ.
[[maybe_unused]] const bool kZoneSet = [] {
  setenv("TZ", "Asia/Shanghai", 1);
  tzset();
  return true;
}();

class MediaReaders : public ::testing::Test {};

std::string shown(const std::optional<core::PreciseTime>& time) { return time ? playTimeText(*time) : "none"; }

TEST_F(MediaReaders, OperationWordsAndTheirFallbacks) {
  struct Case {
    const char* payload;
    std::optional<AiCommandMediaOperation> operation;  // none: unreadable
  };
  const auto play = AiCommandMediaOperation::play;
  const auto stop = AiCommandMediaOperation::stop;
  const Case cases[] = {
      {R"({})", play},
      {R"({"operation":"RESUME"})", play},
      {R"({"operation":" Start "})", play},
      {R"({"operation":"pause"})", std::nullopt},
      {R"({"control":"off"})", stop},
      {R"({"mode":"END","command":"play"})", stop},
      {R"({"operation":"","command":"close"})", stop},
      {R"({"play":false})", stop},
      {R"({"play":"whatever"})", stop},
      {R"({"play":"yes","enabled":false})", play},
      {R"({"enabled":0})", stop},
      {R"({"operation":"stop","play":true})", stop},
  };
  for (const auto& c : cases) EXPECT_EQ(Readers::_readOperation(requestWith(c.payload)), c.operation) << c.payload;
  EXPECT_EQ(mediaOperationName(play), "play");
  EXPECT_EQ(mediaOperationName(stop), "stop");
}

TEST_F(MediaReaders, UnselectAtStopFollowsTheFirstKeyPresent) {
  const std::pair<const char*, bool> cases[] = {
      {R"({})", true},
      {R"({"keepSelected":true,"unselect":true})", false},
      {R"({"keepSelected":"no"})", true},
      {R"({"unselect":false})", false},
      {R"({"deselect":"yes"})", true},
      {R"({"cancelSelection":"maybe"})", false},
      {R"({"removeSelection":1})", true},
  };
  for (const auto& [payload, unselect] : cases) EXPECT_EQ(Readers::_readStopUnselect(requestWith(payload)), unselect) << payload;
}

TEST_F(MediaReaders, AudioOptionsFromTheirAliases) {
  struct Case {
    const char* payload;
    std::optional<bool> enabled;
    std::optional<int64_t> volume;
    const char* log;
  };
  const Case cases[] = {
      {R"({})", std::nullopt, std::nullopt, "{}"},
      {R"({"audio":"loud","sound":"off"})", false, std::nullopt, R"({"audioEnabled":false})"},
      {R"({"mute":true})", false, std::nullopt, R"({"audioEnabled":false})"},
      {R"({"mute":"no"})", true, std::nullopt, R"({"audioEnabled":true})"},
      {R"({"audioEnabled":0})", false, std::nullopt, R"({"audioEnabled":false})"},
      {R"({"volume":"80"})", std::nullopt, 80, R"({"volumePercent":80})"},
      {R"({"listening":" Sound ","mute":true})", true, std::nullopt, R"({"audioEnabled":true})"},
      {R"({"soundEnabled":null,"listen":"silent"})", false, std::nullopt, R"({"audioEnabled":false})"},
      {R"({"audioVolume":"x","soundVolume":300,"volume":5})", std::nullopt, 300, R"({"volumePercent":300})"},
      {R"({"muted":"what","audio":true,"volumePercent":-4})", true, -4, R"({"audioEnabled":true,"volumePercent":-4})"},
  };
  for (const auto& c : cases) {
    const auto options = AiCommandAudioOptions::fromRequest(requestWith(c.payload));
    EXPECT_EQ(options.enabled, c.enabled) << c.payload;
    EXPECT_EQ(options.volumePercent, c.volume) << c.payload;
    EXPECT_EQ(options.isGiven(), c.enabled.has_value() || c.volume.has_value()) << c.payload;
    EXPECT_EQ(options.toLogData(), OrderedJson::parse(c.log)) << c.payload;
  }
}

TEST_F(MediaReaders, TimelinePolicyFromTextOrFlags) {
  struct Case {
    const char* payload;
    std::optional<Policy> policy;  // none: invalid
  };
  const Case cases[] = {
      {R"({})", Policy::automatic},
      {R"({"timelinePolicy":"force-reload"})", Policy::refresh},
      {R"({"timelinePolicy":"Cache Only"})", Policy::cacheOnly},
      {R"({"timelineLoadPolicy":"cache_only"})", Policy::cacheOnly},
      {R"({"timelineMode":"CACHE-ONLY"})", Policy::cacheOnly},
      {R"({"timelineStrategy":" Ensure Loaded "})", Policy::query},
      {R"({"timelinePolicy":"smart"})", Policy::automatic},
      {R"({"timelinePolicy":"sometimes","queryTimeline":true})", std::nullopt},
      {R"({"timelinePolicy":"","refreshTimeline":true})", Policy::refresh},
      {R"({"queryTimeline":false})", Policy::cacheOnly},
      {R"({"queryTimeline":"yes"})", Policy::query},
      {R"({"loadTimeline":true})", Policy::query},
      {R"({"refreshTimeline":true,"skipTimelineQuery":true})", Policy::refresh},
      {R"({"skipTimelineLoad":"1","queryTimeline":true})", Policy::cacheOnly},
      {R"({"forceReloadTimeline":false,"currentTimelineOnly":false,"loadTimeline":0})", Policy::cacheOnly},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AiCommandReplayTimelineOptions::fromRequest(requestWith(c.payload)), c.policy) << c.payload;
}

TEST_F(MediaReaders, PlayTimeFromEachRule) {
  struct Case {
    const char* payload;
    const char* time;  // local, or "none"
  };
  const Case cases[] = {
      {R"({})", "none"},
      {R"({"timestampMs":1783405800000})", "2026-07-07T14:30:00.000"},
      {R"({"timestampMs":"x","timeMs":"1783405800123"})", "2026-07-07T14:30:00.123"},
      {R"({"timestampSeconds":"1783405800"})", "2026-07-07T14:30:00.000"},
      {R"({"timeSeconds":-1})", "1970-01-01T07:59:59.000"},
      {R"({"timestamp":100000000000})", "5138-11-16T17:46:40.000"},
      {R"({"timestamp":100000000001})", "1973-03-03T17:46:40.001"},
      {R"({"timestamp":-5})", "1970-01-01T07:59:55.000"},
      {R"({"timestampMs":1783405800000,"date":"2020-01-01","timeOfDay":"01:00"})", "2026-07-07T14:30:00.000"},
      {R"({"date":"2026-07-07","timeOfDay":"14:30"})", "2026-07-07T14:30:00.000"},
      {R"({"date":"2026-07-07","time":"14:30:05"})", "2026-07-07T14:30:05.000"},
      {R"({"date":"2026/07/07","clockTime":" 9:5 ","time":"bad"})", "2026-07-07T09:05:00.000"},
      {R"({"date":"2026-07-07","playTime":"2026-07-07 14:30:00"})", "none"},
      {R"({"date":"2026-07-07","timeOfDay":"24:00"})", "none"},
      {R"({"date":"2026-13-07","timeOfDay":"10:00"})", "none"},
      {R"({"date":"20260707T2359","timeOfDay":"10:00"})", "2026-07-07T10:00:00.000"},
      {R"({"playTime":"2026-07-07"})", "none"},
      {R"({"playTime":"2026/07/07"})", "none"},
      {R"({"playTime":"2026/07/07 14:30:00"})", "2026-07-07T14:30:00.000"},
      {R"({"playTime":"2026-07-07T06:30:00Z"})", "2026-07-07T14:30:00.000"},
      {R"({"dateTime":"bad","datetime":"2026-07-07 14:30"})", "none"},
      {R"({"datetime":" 2026-07-07 14:30 "})", "2026-07-07T14:30:00.000"},
      {R"({"time":"2026-07-07T14:30:00.25"})", "2026-07-07T14:30:00.250"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(Readers::_readPlayTime(requestWith(c.payload))), c.time) << c.payload;
}

TEST_F(MediaReaders, TimestampsBeyondTheRepresentableRangeThrow) {
  const char* fine[] = {R"({"timestampMs":8640000000000000})", R"({"timestampMs":-8640000000000000})",
                        R"({"timestampSeconds":8640000000000})", R"({"timestamp":-8640000000000})"};
  for (const char* payload : fine) EXPECT_NO_THROW(Readers::_readPlayTime(requestWith(payload))) << payload;
  // The seconds are checked before they are multiplied: 2^62 s would wrap.
  const char* beyond[] = {R"({"timestampMs":8640000000000001})", R"({"timeMs":-8640000000000001})",
                          R"({"timestampSeconds":8640000000001})", R"({"timeSeconds":4611686018427387904})",
                          R"({"timestamp":-8640000000001})", R"({"timestamp":9223372036854775807})"};
  for (const char* payload : beyond)
    EXPECT_THROW(Readers::_readPlayTime(requestWith(payload)), AiCommandTimeRangeError) << payload;
}

TEST_F(MediaReaders, DateTimeTextByTheGrammar) {
  struct Case {
    const char* text;
    const char* time;  // local, or "none"
  };
  const Case cases[] = {
      {"2026-07-07 14:30:00", "2026-07-07T14:30:00.000"},
      {"2026-07-07T14:30", "2026-07-07T14:30:00.000"},
      {"2026-07-07T14", "2026-07-07T14:00:00.000"},
      {"20260707T143000Z", "2026-07-07T22:30:00.000"},
      {"20260707", "2026-07-07T00:00:00.000"},
      {"2026-07-07", "none"},
      {"2026/7/7 14:30", "none"},
      {"2026-7-7", "none"},
      {"", "none"},
      {"   ", "none"},
      {"2026-07-07T14:30:00.1234567", "2026-07-07T14:30:00.123456"},
      {"2026-07-07T14:30:00,5", "2026-07-07T14:30:00.500"},
      {"2026-07-07T14:30:00.", "none"},
      {"2026-07-07T14:30.5", "none"},
      {"2026-07-07 14:30:00 z", "2026-07-07T22:30:00.000"},
      {"2026-07-07T14:30:00+0200", "2026-07-07T20:30:00.000"},
      {"2026-07-07T14:30:00 -05:30", "2026-07-08T04:00:00.000"},
      {"2026-07-07T14:30+08", "2026-07-07T14:30:00.000"},
      {"2026-07-07T14:30:00+8", "none"},
      {"2026-07-07T14:30:00+08:", "none"},
      {"2026-07-07Z", "none"},
      {"2026-07-07T14:", "none"},
      {"2026-07-07x14:30", "none"},
      {"+002026-07-07T14:30:00", "2026-07-07T14:30:00.000"},
      {"2026-13-01T10:00", "none"},
      {"2026-02-30T10:00", "none"},
      {"2028-02-29T10:00", "2028-02-29T10:00:00.000"},
      {"2026-02-29T10:00", "none"},
      {"2026-00-10T10:00", "none"},
      {"2026-07-07T24:00", "none"},
      {"2026-07-07T23:60", "none"},
      {"2026-07-07T23:59:60", "none"},
      {"2026-07-07T10:00+24:00", "none"},
      {"999999-12-31T23:59:59Z", "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(Readers::_parseDateTimeText(c.text)), c.time) << c.text;
}

TEST_F(MediaReaders, DateAndClockTexts) {
  const std::pair<const char*, std::optional<QDate>> dates[] = {
      {"2026-07-07", QDate(2026, 7, 7)},       {" 2026/07/07 ", QDate(2026, 7, 7)},
      {"20260707", QDate(2026, 7, 7)},         {"2026-07-07T99:99", QDate(2026, 7, 7)},
      {"2026-7-7", std::nullopt},              {"2026-02-30", std::nullopt},
      {"2026-13-01", std::nullopt},            {"today", std::nullopt},
  };
  for (const auto& [text, date] : dates) {
    const auto day = Readers::_parseDateText(text);
    EXPECT_EQ(day ? std::optional<QDate>(QDate::fromJulianDay(*day)) : std::nullopt, date) << text;
  }
  const std::pair<const char*, std::optional<int>> clocks[] = {
      {"9:5", 9 * 3600 + 5 * 60}, {" 14 : 30 : 05 ", 14 * 3600 + 30 * 60 + 5}, {"0:0:0", 0}, {"23:59:59", 86399},
      {"24:00", std::nullopt},    {"14:60", std::nullopt},                     {"14", std::nullopt},
      {"1:2:3:4", std::nullopt},  {"a:00", std::nullopt},                      {"10:", std::nullopt},
      {"-1:00", std::nullopt},    {"", std::nullopt},
  };
  for (const auto& [text, seconds] : clocks) EXPECT_EQ(Readers::_parseClockSeconds(text), seconds) << text;
}

}  // namespace
}  // namespace ai_command
