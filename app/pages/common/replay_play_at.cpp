/*
 * Runs one play request as a coroutine: it works out the second of the day, decides by policy
 * whether the day must be loaded, finds the file covering that second, resolves a start offset and
 * starts playback. Everything it knows about the tab comes through the callbacks in the page
 * value. After each wait it asks whether the tab is gone before it calls another of them. Failures
 * come back as outcomes whose data repeats what was asked, so the caller can see how far the
 * request got.
 */
#include "pages/common/replay_play_at.h"

#include <exception>

#include "core/timed_wait.h"
#include "pages/common/replay_timeline_lookup.h"

namespace pages::replay_command {
namespace replay_play_at {

using Json = nlohmann::ordered_json;
using Policy = widgets::ReplayTimelineLoadPolicy;

// Wrapped in a struct so that a load with no error stays distinct from no answer at all: the timed
// wait gives an empty optional on timeout, and an answer with an empty error means success.
struct LoadAnswer {
  std::optional<std::string> error;
};

// The load's answer with a thrown error turned into its text.
QCoro::Task<LoadAnswer> caughtLoad(std::function<QCoro::Task<std::optional<std::string>>(bool)> load, bool forced) {
  // The load is called inside the try, so an exception thrown while making the task is caught like
  // one thrown while awaiting it.
  try {
    auto loading = load(forced);
    std::optional<std::string> error = co_await std::move(loading);
    co_return LoadAnswer{std::move(error)};
  } catch (const std::exception& error) {
    co_return LoadAnswer{std::string(error.what())};
  } catch (...) {
    co_return LoadAnswer{std::string("unknown error")};
  }
}

Outcome failure(const PlayAtTexts& texts, const char* code, std::string message, Json data) {
  // The prefix goes in front of the code: "cloud_replay_" and "no_record" give
  // "cloud_replay_no_record".
  return Outcome{false, texts.codePrefix + code, std::move(message), std::move(data)};
}

bool loadsFor(Policy policy, bool sameDate, bool emptyList, bool fileFound) {
  switch (policy) {
    // The automatic policy reuses the shown timeline only when it is for the same day, has entries
    // and one of them covers the moment.
    case Policy::automatic: return !sameDate || emptyList || !fileFound;
    case Policy::query:
    case Policy::refresh: return true;
    case Policy::cacheOnly: return false;
  }
  return false;
}

}  // namespace replay_play_at

using namespace replay_play_at;

// A name present in both takes the value from `more`: {a:1, b:2} with {b:3, c:4} becomes {a:1,
// b:3, c:4}. Data that is not an object is replaced by an empty one first.
void appendData(Json& data, const Json& more) {
  if (!data.is_object()) data = Json::object();
  if (!more.is_object()) return;
  for (auto it = more.begin(); it != more.end(); ++it) data[it.key()] = it.value();
}

// The page is taken by value, so its callbacks and the texts referred to below live in the
// coroutine's frame across every wait.
QCoro::Task<Outcome> playReplayAt(PlayAtPage page, QDateTime moment, Policy policy) {
  const PlayAtTexts& texts = page.texts;
  const QDateTime local = moment.toLocalTime();
  const QDateTime day(local.date(), QTime(0, 0));
  const QTime clock = local.time();
  // Seconds since local midnight by the clock: 13:05:20 gives 46800 + 300 + 20 = 47120.
  const int second = clock.hour() * 3600 + clock.minute() * 60 + clock.second();

  Json asked = page.deviceData;
  asked["playTime"] = replayPlayTimeText(local);
  asked["timelinePolicy"] = std::string(widgets::replayTimelineLoadPolicyName(policy));

  const std::optional<QDateTime> selected = page.selectedDate();
  const bool sameDate = selected && isSameReplayDate(*selected, local);
  // A timeline shown for another day counts as none, so its files cannot be matched against this
  // second.
  const std::optional<Timeline> shown = sameDate ? page.timeline() : std::nullopt;
  const bool hasTimeline = shown.has_value();
  const Timeline current = shown.value_or(Timeline{});
  const bool fileFound = findReplayTimelineFileAt(current, second).has_value();

  // Only a missing timeline fails here; one that is present but empty goes on and ends as
  // "no_record".
  if (policy == Policy::cacheOnly && !hasTimeline)
    co_return failure(texts, "timeline_not_loaded", texts.timelineNotLoaded, asked);

  const bool loads = loadsFor(policy, sameDate, current.empty(), fileFound);
  if (loads) {
    // The day is selected before the load starts, and only when a load is due; the cache-only
    // policy never changes the selected day.
    page.selectDay(day);
    const bool forced = policy == Policy::refresh && page.refreshForces;
    auto loading = core::awaitAtMost(caughtLoad(page.load, forced), page.loadLimit, "replay day load for a command");
    const std::optional<LoadAnswer> answer = co_await std::move(loading);
    // Asked before the answer is looked at, so a tab that went away during the wait is reported as
    // that, even if the load also timed out or failed.
    if (auto gone = page.lost()) co_return *gone;
    if (!answer) co_return failure(texts, "load_timeout", texts.loadTimeout, asked);
    if (answer->error) co_return failure(texts, "load_failed", texts.loadFailed + *answer->error, asked);
  }
  asked["timelineQueried"] = loads;

  // Read again from the tab, because the load reports only an error and the entries taken earlier
  // may be out of date.
  const Timeline entries = page.timeline().value_or(Timeline{});
  if (entries.empty()) {
    Json data = asked;
    co_return failure(texts, "no_record", texts.noRecord, data);
  }
  const std::optional<widgets::RecordFileTimeline> file = findReplayTimelineFileAt(entries, second);
  if (!file) {
    Json data = asked;
    // The ranges that do have recordings go with the failure, so the caller can choose another
    // moment.
    data["availableRanges"] = replayTimelineRanges(entries);
    co_return failure(texts, "time_not_found", texts.timeNotFound, data);
  }

  const int requested = replayRequestedOffset(*file, second);
  auto resolving = page.resolveOffset(*file, requested);
  const std::optional<int> actual = co_await std::move(resolving);
  if (auto gone = page.lost()) co_return *gone;
  if (!actual) {
    // Built afresh from the device data instead of `asked`, which puts the file's entries ahead of
    // the request's.
    Json data = page.deviceData;
    appendData(data, replayTimelineFileData(*file));
    data["playTime"] = asked["playTime"];
    data["timelinePolicy"] = asked["timelinePolicy"];
    data["timelineQueried"] = loads;
    data["requestedOffsetSeconds"] = requested;
    co_return failure(texts, "range_unavailable", texts.rangeUnavailable, data);
  }

  // Done only once a file and an offset are certain, so the failures above leave paused cells
  // paused.
  page.resumePaused();
  auto starting = page.start(*file, *actual, requested);
  Outcome started = co_await std::move(starting);
  if (auto gone = page.lost()) co_return *gone;
  Json more = Json::object();
  more["playTime"] = asked["playTime"];
  more["timelinePolicy"] = asked["timelinePolicy"];
  more["timelineQueried"] = loads;
  // True only for the refresh policy; a query that loaded the day reports timelineQueried as true
  // and this as false.
  more["timelineRefreshed"] = policy == Policy::refresh && loads;
  more["requestedOffsetSeconds"] = requested;
  more["actualOffsetSeconds"] = *actual;
  // Added whether or not the start succeeded, and these values win over entries of the same name
  // from the start.
  appendData(started.data, more);
  co_return started;
}

}  // namespace pages::replay_command
