// The timeline data as tables: the replay progress put onto the day, the message
// texts, the recording colours and the file panel's refresh policy.
#include <gtest/gtest.h>

#include "core/fake_clock.h"
#include "model/providers/messages/message_detail.h"
#include "model/records/message_model.h"
#include "translations/tr.h"
#include "widgets/timeline/record_file_timeline.h"
#include "widgets/timeline/replay_file_panel_refresh_policy.h"
#include "widgets/timeline/replay_progress.h"
#include "widgets/timeline/timeline_message_texts.h"

namespace widgets {
namespace timeline_tables {

using namespace std::chrono_literals;

RecordFileTimeline fileOf(int start, int end, int duration) {
  RecordFileTimeline file;
  file.startTime = start;
  file.endTime = end;
  file.duration = duration;
  return file;
}

constexpr int kTen = 36000;  // 10:00:00

TEST(ReplayProgress, EveryReadingIsTriedAndTheMarkDoesNotJump) {
  const int64_t epochTenOhFive = QDateTime(QDate(2024, 3, 5), QTime(10, 0, 5)).toMSecsSinceEpoch();
  struct Case {
    const char* what;
    RecordFileTimeline file;
    std::optional<int> current;
    int64_t raw;
    int offset;
    int neither, absolute, seekRelative;
  };
  const std::vector<Case> cases = {
      {"a negative duration makes a file of length 0, the offset clamped", fileOf(kTen, kTen, -5), std::nullopt, 0, 30,
       kTen, kTen, kTen},
      {"an end not after the start comes from the duration", fileOf(kTen, kTen - 100, 600), std::nullopt, 12000, 0,
       kTen + 12, kTen + 12, kTen + 12},
      {"milliseconds after the start: reading a wins", fileOf(kTen, kTen + 600, 600), std::nullopt, 12000, 0,
       kTen + 12, kTen + 12, kTen + 12},
      {"epoch milliseconds of 10:00:05: only g lies inside", fileOf(kTen, kTen + 600, 600), std::nullopt,
       epochTenOhFive, 0, kTen + 5, kTen + 5, kTen + 5},
      {"nothing fits and the mark is inside: it stays", fileOf(kTen, kTen + 600, 600), kTen + 300, 5'000'000, 20,
       kTen + 300, kTen + 300, kTen + 300},
      {"nothing fits and the mark is outside: start plus offset", fileOf(kTen, kTen + 600, 600), 50000, 5'000'000, 20,
       kTen + 20, kTen + 20, kTen + 20},
      {"a reading closer to the mark beats a preferred one", fileOf(kTen, kTen + 600, 600), kTen + 290, 300, 0,
       kTen + 300, kTen + 300, kTen + 300},
      {"without a mark the preference decides", fileOf(kTen, kTen + 600, 600), std::nullopt, 300, 0, kTen, kTen, kTen},
      {"a whole day: the time of day comes first when absolute", fileOf(0, 86400, 86400), std::nullopt, 7200, 3600,
       3607, 7, 3607},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(normalizeReplayTimelineProgress(c.file, c.current, c.raw, c.offset), c.neither);
    EXPECT_EQ(normalizeReplayTimelineProgress(c.file, c.current, c.raw, c.offset, {.preferAbsoluteTimestamp = true}),
              c.absolute);
    EXPECT_EQ(normalizeReplayTimelineProgress(c.file, c.current, c.raw, c.offset,
                                              {.preferAbsoluteTimestamp = true, .preferSeekRelativeTimestamp = true}),
              c.seekRelative);
  }
  // Values at the ends of the integer range stay on the day.
  for (const int64_t raw : {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()})
    EXPECT_EQ(normalizeReplayTimelineProgress(fileOf(kTen, kTen + 600, 600), std::nullopt, raw, 0), kTen);
}

std::shared_ptr<model::MessageModel> message(int64_t type, std::shared_ptr<model::MessageDetail> detail = nullptr) {
  return std::make_shared<model::MessageModel>(std::nullopt, QDateTime(QDate(2024, 3, 5), QTime(10, 0)),
                                               model::MessageType(type), "CAM1", true, true, std::move(detail),
                                               std::nullopt, std::nullopt, std::nullopt);
}

std::shared_ptr<model::MessageDetail> detail(std::optional<nlohmann::ordered_json> payload,
                                             std::optional<std::string> action = std::nullopt,
                                             std::optional<std::vector<std::string>> birds = std::nullopt) {
  auto made = std::make_shared<model::MessageDetail>();
  made->payload = std::move(payload);
  made->action = std::move(action);
  if (birds) {
    model::BirdDetecd bird;
    bird.types = *birds;
    made->birdDetecd = bird;
  }
  return made;
}

std::string text(const char* key) { return shell::trKey(key).toStdString(); }

TEST(TimelineMessageTexts, RulesInOrderFirstTextWins) {
  using nlohmann::ordered_json;
  const auto days = shell::trParams("流量套餐剩余@name天，请在手机端续费", {{"name", "5"}}).toStdString();
  const auto percent = shell::trParams("流量剩余@name%，请在手机端续费", {{"name", "12"}}).toStdString();
  model::AIRecognizeResult empty;
  empty.summary = "";
  auto ai = message(kFlowExpiredMessageType);
  ai->isAI.set(true);
  ai->aIResult.set(empty);
  auto summarised = message(4);
  summarised->isAI.set(true);
  model::AIRecognizeResult person;
  person.summary = "有人出现";
  summarised->aIResult.set(person);
  const auto noPayload = message(kFlowDaysLeftMessageType, detail(std::nullopt));
  const auto emptySummary = [&empty](int64_t type, std::shared_ptr<model::MessageDetail> with = nullptr) {
    auto made = message(type, std::move(with));
    made->isAI.set(true);
    made->aIResult.set(empty);
    return made;
  };

  struct Case {
    const char* what;
    std::shared_ptr<model::MessageModel> message;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"an AI summary", summarised, "有人出现"},
      {"an empty AI summary falls through to the data plan", ai, text("流量套餐已到期，请在手机端续费")},
      {"days left", message(kFlowDaysLeftMessageType, detail(ordered_json{{"days", 5}})), days},
      {"data left", message(kFlowPercentMessageType, detail(ordered_json{{"percent", "12"}})), percent},
      {"used up", message(kFlowUsedUpMessageType), text("流量已耗尽，请在手机端续费")},
      {"days left without a payload map: the type's name", noPayload, noPayload->typeName()},
      {"days left with a list payload: the type's name",
       message(kFlowDaysLeftMessageType, detail(ordered_json::array({5}))),
       message(kFlowDaysLeftMessageType)->typeName()},
      {"person and bird", message(kBirdMessageType, detail(std::nullopt, std::nullopt, {{"BIRD", "PERSON"}})),
       text("发现有人和鸟")},
      {"person", message(kBirdMessageType, detail(std::nullopt, std::nullopt, {{"PERSON"}})), text("发现有人")},
      {"bird", message(kBirdMessageType, detail(std::nullopt, std::nullopt, {{"BIRD"}})), text("发现有鸟")},
      {"neither, action AI-bird", message(kBirdMessageType, detail(std::nullopt, "AI-bird", {{"CAT"}})),
       text("发现有鸟")},
      {"neither, another action", message(kBirdMessageType, detail(std::nullopt, "13", {{"CAT"}})),
       text("运动侦测报警")},
      {"no bird list and no detail", message(kBirdMessageType), text("运动侦测报警")},
      {"an empty AI summary falls through to the bird rule",
       emptySummary(kBirdMessageType, detail(std::nullopt, std::nullopt, {{"PERSON"}})), text("发现有人")},
      {"an empty AI summary leaves no type name: the event text", emptySummary(4), text("事件消息")},
  };
  for (const Case& c : cases) EXPECT_EQ(_buildMessageEventDisplayText(*c.message), c.expected) << c.what;

  EXPECT_EQ(_getMessageFlowDataDisplayText(*message(4)), "");
  EXPECT_FALSE(_readMessagePayload(*message(4)));
  EXPECT_FALSE(_readMessageAction(*message(4)));
  EXPECT_FALSE(_readMessageBirdTypes(*message(4, detail(std::nullopt))));
}

TEST(TimelineRecordColor, PreviewsAndCategoriesBeforeTheFileType) {
  const FileTypeColor byType = [](int type) { return QRgb(0xFF000000u | static_cast<QRgb>(type)); };
  struct Case {
    bool previewOnly;
    int category;
    int fileType;
    QRgb colour;
  };
  for (const Case& c : {Case{true, 3, 7, 0xFF4AD1A6}, Case{false, 1, 7, 0xFF3DA5D9}, Case{false, 2, 7, 0xFFFF9F43},
                        Case{false, 3, 7, 0xFF9B5DE5}, Case{false, 4, 7, 0xFF4AD1A6}, Case{false, 0, 7, 0xFF000007},
                        Case{false, 9, 2, 0xFF000002}}) {
    RecordFileTimeline file;
    file.previewOnly = c.previewOnly;
    file.recordCategory = c.category;
    file.fileType = c.fileType;
    EXPECT_EQ(timelineRecordColor(file, byType), c.colour) << c.category << " " << c.previewOnly;
  }
}

TEST(ReplayTimelineFilePanelRefreshPolicy, ReloadsListsOlderThan300SecondsOrFromTheFuture) {
  core::FakeClock clock;
  core::ScopedClock installed(clock);
  using Policy = ReplayTimelineFilePanelRefreshPolicy;
  const QDate fifth(2024, 3, 5), fifteenth(2024, 3, 15);
  EXPECT_EQ(Policy::loadKey("CAM1", fifth), "CAM1-2024-3-5");
  EXPECT_EQ(Policy::loadKey("CAM1", fifteenth), "CAM1-2024-3-15");

  const core::PreciseTime now = clock.preciseNow();
  struct Case {
    std::chrono::microseconds age;  // negative: in the future
    bool loading;
    bool reload;
  };
  for (const Case& c : {Case{299'999'999us, false, false}, Case{300s, false, true}, Case{-1s, false, true},
                        Case{0us, false, false}, Case{1h, true, false}}) {
    Policy::LoadTimes times{{Policy::loadKey("CAM1", fifth), now - c.age}};
    EXPECT_EQ(Policy::shouldAutoRefresh(fifth, "CAM1", c.loading, times), c.reload) << c.age.count();
    EXPECT_EQ(Policy::shouldAutoRefresh(fifteenth, "CAM1", c.loading, times), !c.loading)
        << "another day has its own key";
  }
}

}  // namespace timeline_tables
}  // namespace widgets
