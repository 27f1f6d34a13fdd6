// The agent's play at a moment, as both replay tabs run it once the device is selected:
// the day's timeline loaded by the policy (at most 30 s), the file that holds the
// moment, the offset the tab can start at, the resume of paused cells and the start.
// The tabs differ in what they pass here: the texts and codes, the selected day, the
// load (forced on a refresh or not) and the start.
#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "widgets/file_panel/replay_timeline_load_policy.h"
#include "widgets/timeline/record_file_timeline.h"

namespace pages::replay_command {

// The answer in the form of both tabs' results.
struct Outcome {
  bool ok = false;
  std::string code;
  std::string message;
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
};

// The texts of the failures (translated already) and the code prefix ("cloud_replay_").
struct PlayAtTexts {
  std::string codePrefix;
  std::string timelineNotLoaded;
  std::string loadTimeout;
  std::string loadFailed;  // the error's text follows
  std::string noRecord;
  std::string timeNotFound;
  std::string rangeUnavailable;
};

using Timeline = std::vector<widgets::RecordFileTimeline>;

// What the tab gives. `lost` is asked after every wait before anything else is: an
// answer when the tab's controller or the device's list entry went meanwhile (the
// other functions may then not be called).
struct PlayAtPage {
  PlayAtTexts texts;
  nlohmann::ordered_json deviceData = nlohmann::ordered_json::object();
  std::function<std::optional<Outcome>()> lost;
  std::function<std::optional<QDateTime>()> selectedDate;
  std::function<std::optional<Timeline>()> timeline;  // the device's entry, none when missing
  std::function<void(const QDateTime& day)> selectDay;
  // The day's load; an error text when it failed (a thrown error counts as its text).
  std::function<QCoro::Task<std::optional<std::string>>(bool forced)> load;
  bool refreshForces = false;  // `refresh` loads with a forced refresh
  std::function<QCoro::Task<std::optional<int>>(widgets::RecordFileTimeline entry, int requested)> resolveOffset;
  std::function<void()> resumePaused;  // started, not awaited
  std::function<QCoro::Task<Outcome>(widgets::RecordFileTimeline entry, int actual, int requested)> start;
  std::chrono::milliseconds loadLimit = std::chrono::seconds(30);
};

// Plays at `moment`; never throws.
QCoro::Task<Outcome> playReplayAt(PlayAtPage page, QDateTime moment, widgets::ReplayTimelineLoadPolicy policy);

// The entries of `more` after those of `data`; a name already present keeps its place.
void appendData(nlohmann::ordered_json& data, const nlohmann::ordered_json& more);

}  // namespace pages::replay_command
