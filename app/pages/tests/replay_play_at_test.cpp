// The replay tabs' shared play at a moment over a page of plain functions: the file
// finder's spans, the load's time-out and errors on the fake clock, a moment not loaded
// yet, and a tab gone during a wait.
#include <gtest/gtest.h>

#include <QTest>
#include <stdexcept>

#include "core/clock.h"
#include "core/coro.h"
#include "core/fake_clock.h"
#include "pages/common/replay_play_at.h"
#include "pages/common/replay_timeline_lookup.h"

namespace pages::replay_command {
namespace {

using Policy = widgets::ReplayTimelineLoadPolicy;
using widgets::RecordFileTimeline;

// Builds one timeline row from second-of-day bounds. The duration matters only for rows whose end
// is not after their start, as the "byDuration" case below shows.
RecordFileTimeline entry(const std::string& name, int start, int end, int duration = 0, bool preview = false) {
  RecordFileTimeline made;
  made.fileName = name;
  made.startTime = start;
  made.endTime = end;
  made.duration = duration;
  made.previewOnly = preview;
  return made;
}

TEST(ReplayTimelineLookup, TheFileAtASecond) {
  // The rows are deliberately out of time order ("late" comes before "early"), so the lookup
  // cannot pass by relying on a sorted day. Two of them cross midnight: "before" starts at -20 and
  // "dayEnd" runs past 86399, the last second of a day.
  const std::vector<RecordFileTimeline> day = {
      entry("late", 200, 260),       entry("early", 100, 160),      entry("picture", 300, 400, 0, true),
      entry("empty", 500, 500),      entry("byDuration", 600, 600, 30), entry("before", -20, 10),
      entry("dayEnd", 86390, 86500)};
  // A file covers its start second up to but excluding its end. "byDuration" has start and end
  // both at 600, so its 30 s duration supplies the end 630: second 629 finds it and 630 does not.
  // "empty" has neither a span nor a duration and therefore covers nothing, not even its own
  // second 500.
  const std::vector<std::pair<int, std::string>> cases = {
      {100, "early"},  {159, "early"},      {160, ""},  // the end is excluded
      {200, "late"},   {350, ""},                       // only a picture covers it
      {500, ""},       {629, "byDuration"}, {630, ""},  {0, "before"}, {86399, "dayEnd"}};
  for (const auto& [second, name] : cases) {
    const auto found = findReplayTimelineFileAt(day, second);
    EXPECT_EQ(found ? found->fileName : "", name) << second;
  }
  // The offset is clamped to the file: second 90 lies before the start and gives 0, while 200 lies
  // past the end and gives the full length, 160 - 100 = 60.
  EXPECT_EQ(replayRequestedOffset(entry("f", 100, 160), 90), 0);
  EXPECT_EQ(replayRequestedOffset(entry("f", 100, 160), 200), 60);
  // Only the calendar day counts, not the time within it, and an invalid date-time matches no real
  // day.
  EXPECT_TRUE(isSameReplayDate(QDateTime(QDate(2026, 3, 5), QTime(0, 0)), QDateTime(QDate(2026, 3, 5), QTime(23, 59))));
  EXPECT_FALSE(isSameReplayDate(QDateTime(), QDateTime(QDate(2026, 3, 5), QTime(1, 0))));
}

// Both parameters are taken by value so that the coroutine frame owns the task and a share of the
// slot. The play may finish after playAt has returned, and a reference would then dangle.
QCoro::Task<void> into(QCoro::Task<Outcome> playing, std::shared_ptr<std::optional<Outcome>> slot) {
  Outcome outcome = co_await std::move(playing);
  *slot = std::move(outcome);
}

// The page's callbacks read this fixture's fields when they are called, not when the page is
// built. A test can therefore change the tab's state in the middle of a play, and the fixture has
// to outlive any play that still uses them.
class ReplayPlayAtTest : public ::testing::Test {
 protected:
  ReplayPlayAtTest() : scoped_(clock_) {}

  // A page whose shown day holds one file at 01:00 (60 s) once loaded.
  PlayAtPage page() {
    PlayAtPage made;
    made.texts.codePrefix = "x_";
    made.texts.loadTimeout = "timeout";
    made.texts.loadFailed = "failed: ";
    made.texts.rangeUnavailable = "unavailable";
    made.deviceData = nlohmann::ordered_json{{"deviceId", "D1"}};
    // An engaged result means the tab is gone and is itself the answer of the play; nullopt lets
    // the play go on.
    made.lost = [this]() -> std::optional<Outcome> {
      if (gone_) return Outcome{false, "app_not_ready", "gone", {}};
      return std::nullopt;
    };
    made.selectedDate = [this] { return selected_; };
    made.timeline = [this]() -> std::optional<Timeline> { return timeline_; };
    // Writes the field that selectedDate reads back, so a day chosen by the play is seen as
    // selected from then on.
    made.selectDay = [this](const QDateTime& day) { selected_ = day; };
    made.load = [this](bool) { return load_(); };
    // Accepts the requested offset unchanged; a test that needs a moment the tab cannot start at
    // replaces this callback.
    made.resolveOffset = [](RecordFileTimeline, int requested) -> QCoro::Task<std::optional<int>> {
      co_return requested;
    };
    made.resumePaused = [] {};
    made.start = [](RecordFileTimeline, int, int) -> QCoro::Task<Outcome> { co_return Outcome{true, "ok", "", {}}; };
    return made;
  }
  // The answer, with the fake clock moved on by `advanceMs` after the start; none when
  // it has not come (it may still come later: the slot outlives the call).
  std::shared_ptr<std::optional<Outcome>> playAt(PlayAtPage made, Policy policy = Policy::query, int advanceMs = 0) {
    auto answer = std::make_shared<std::optional<Outcome>>();
    core::launch(into(playReplayAt(std::move(made), QDateTime(QDate(2026, 3, 5), QTime(1, 0, 10)), policy), answer),
                 "play at");
    // The clock moves only after the launch, since time passed before it would not count towards
    // the load's limit. The wait below runs in real time: 29999 is the case where no answer is
    // expected, so it gets 200 ms instead of spending the full 2 s.
    if (advanceMs) clock_.advance(std::chrono::milliseconds(advanceMs));
    (void)QTest::qWaitFor([&] { return answer->has_value(); }, advanceMs == 29999 ? 200 : 2000);
    return answer;
  }

  // Declared before scoped_, which is constructed from it and must be destroyed first.
  core::FakeClock clock_{QDateTime(QDate(2026, 3, 6), QTime(12, 0))};
  core::ScopedClock scoped_;
  bool gone_ = false;
  std::optional<QDateTime> selected_;
  std::optional<Timeline> timeline_;
  std::function<QCoro::Task<std::optional<std::string>>()> load_;
};

// Sleeps on the fake clock far beyond the 30 s limit, so it stays pending until a test moves the
// clock by an hour.
QCoro::Task<std::optional<std::string>> never() {
  co_await core::sleepFor(std::chrono::hours(1));
  co_return std::nullopt;
}
// The unreachable co_return is what makes this a coroutine. Without it the exception would leave
// the call itself instead of being stored in the task and rethrown where the load is awaited.
QCoro::Task<std::optional<std::string>> throws() {
  throw std::runtime_error("link down");
  co_return std::nullopt;
}
// A returned string is the error text of a load; nullopt means that it succeeded.
QCoro::Task<std::optional<std::string>> answersError() { co_return std::string("no list"); }

// The load runs at most 30 s; a thrown error and an answered one are both its failure.
TEST_F(ReplayPlayAtTest, TheLoadsTimeOutAndErrors) {
  struct Row {
    std::function<QCoro::Task<std::optional<std::string>>()> load;
    int advanceMs;
    std::string code;
    std::string message;
  };
  const std::vector<Row> rows = {{never, 29999, "x_load_timeout", "timeout"},
                                 {throws, 0, "x_load_failed", "failed: link down"},
                                 {answersError, 0, "x_load_failed", "failed: no list"}};
  for (const Row& row : rows) {
    load_ = row.load;
    const auto slot = playAt(page(), Policy::query, row.advanceMs);
    if (row.advanceMs) {
      EXPECT_FALSE(slot->has_value()) << "still waiting before the 30 s";
      // 29999 + 1 = 30000 ms: this last millisecond reaches the limit, which pins the time-out
      // from both sides.
      clock_.advance(std::chrono::milliseconds(1));
      (void)QTest::qWaitFor([&] { return slot->has_value(); }, 2000);
    }
    const std::optional<Outcome>& answer = *slot;
    ASSERT_TRUE(answer) << row.message;
    EXPECT_EQ(answer->code, row.code);
    EXPECT_EQ(answer->message, row.message);
    EXPECT_EQ(answer->data["timelinePolicy"], "query");
    EXPECT_EQ(answer->data["playTime"], "2026-03-05T01:00:10");
    EXPECT_EQ(selected_->date(), QDate(2026, 3, 5)) << "the day stays selected";
  }
  // Two hours outlast the one-hour sleep in never(), so that coroutine finishes while the
  // fixture's clock still exists.
  clock_.advance(std::chrono::hours(2));  // the abandoned load ends
}

// A moment the tab cannot start at yet, and a tab gone during the load.
TEST_F(ReplayPlayAtTest, AMomentNotLoadedAndATabGone) {
  // The timeline is empty until this load runs, so the play has to read it again after the load to
  // find the file.
  load_ = [this]() -> QCoro::Task<std::optional<std::string>> {
    timeline_ = Timeline{entry("f", 3600, 3660)};
    co_return std::nullopt;
  };
  PlayAtPage notLoaded = page();
  notLoaded.resolveOffset = [](RecordFileTimeline, int) -> QCoro::Task<std::optional<int>> { co_return std::nullopt; };
  const auto unavailable = *playAt(std::move(notLoaded));
  ASSERT_TRUE(unavailable);
  EXPECT_EQ(unavailable->code, "x_range_unavailable");
  std::vector<std::string> keys;
  // ordered_json iterates in insertion order, so the comparison fixes the order of the keys as
  // well as their presence, with the page's own deviceId first.
  for (auto it = unavailable->data.begin(); it != unavailable->data.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"deviceId", "fileName", "fileStartSecond", "fileEndSecond",
                                            "durationSeconds", "fileType", "isDownload", "playTime", "timelinePolicy",
                                            "timelineQueried", "requestedOffsetSeconds"}));
  // 01:00:10 is second 3610 and the file starts at 3600, which leaves 10.
  EXPECT_EQ(unavailable->data["requestedOffsetSeconds"], 10);

  // The tab is present when the play begins and disappears during its load. timeline_ still holds
  // the file from the first half, so a missing file cannot be the reason that nothing starts.
  load_ = [this]() -> QCoro::Task<std::optional<std::string>> {
    gone_ = true;
    co_return std::nullopt;
  };
  PlayAtPage startsNothing = page();
  bool started = false;
  startsNothing.start = [&started](RecordFileTimeline, int, int) -> QCoro::Task<Outcome> {
    started = true;
    co_return Outcome{true, "ok", "", {}};
  };
  const auto lost = *playAt(std::move(startsNothing));
  ASSERT_TRUE(lost);
  // The page's own outcome comes through unchanged, without the "x_" prefix that the load errors
  // carry.
  EXPECT_EQ(lost->code, "app_not_ready");
  EXPECT_FALSE(started);
}

}  // namespace
}  // namespace pages::replay_command
