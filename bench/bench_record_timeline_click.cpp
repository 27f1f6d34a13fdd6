// Time from a click inside a card recording on the device-recording tab's timeline to
// its first picture in the first cell, on the demo: run-demo starts the demo backend and
// the real client on the X display ($DISPLAY); the user signs in, opens "本地回放", ticks
// the front door, picks yesterday in the calendar, zooms the timeline in around 10:01 and
// clicks inside yesterday's recording there. The screen is read every 5 ms from the press
// until the first cell shows the recording's colours. Five runs, each with a fresh user
// folder (so no cached copy) and backend; each checks that camsim was sent the record
// stream command ("livestream.cgi?streamid=5&…") for the front door.
// Baseline: bench_record_timeline_click_baseline, one process per run against a demo
// backend: a P2P session logged in beforehand, then that command until the first
// decoded picture. The last line is the ratio of the two medians.
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "demo_client_run.h"

namespace {

using namespace bench_demo;

const std::string kFront = "DEMO-000101-FRONT";
// The front door's card holds a two-minute file every half hour from 08:00; the click
// aims at 10:01, inside the one of 10:00.
constexpr int kAimedSecond = 36060;
const std::string kRecordStream = "livestream.cgi?streamid=5&";

// The stream key in camsim's log is masked ("key=****"), which the device refuses:
// the baseline sends the command with a key of its own, as the client picks one.
const std::string kMaskedKey = "&key=****";
const std::string kBaselineKey = "&key=4321";

// The first record stream command camsim logged for the device (its command log, one
// JSON object a line), with a key the device takes; empty when there is none.
std::string recordStreamCommand(const fs::path& log, const std::string& device) {
  std::istringstream lines(readFile(log));
  std::string line;
  while (std::getline(lines, line)) {
    const auto entry = nlohmann::json::parse(line, nullptr, false);
    if (!entry.is_object() || entry.value("device", "") != device) continue;
    std::string command = entry.value("command", "");
    if (command.rfind(kRecordStream, 0) != 0) continue;
    if (const auto masked = command.find(kMaskedKey); masked != std::string::npos)
      command.replace(masked, kMaskedKey.size(), kBaselineKey);
    return command;
  }
  return {};
}

}  // namespace

int main() {
  return runReplayClickBench({
      .name = "record_timeline_click", .page = {"tab3", "local"}, .device = kFront, .aimedSecond = kAimedSecond,
      .logged = [](const ReplayClickRun& run) {
        return recordStreamCommand(run.dataFolder() / "run/camsim-commands.jsonl", kFront);
      },
      .loggedLabel = "sent", .loggedMissing = "camsim was sent no record stream command",
      .baselineFixture = "run/camsim.json", .baselineSteps = "from the same record stream command to the first decoded picture"});
}
