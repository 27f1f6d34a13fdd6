// Time from a click inside a cloud recording on the cloud playback tab's timeline to its
// first picture in the first cell, on the demo: run-demo starts the demo backend and the
// real client on the X display ($DISPLAY); the user signs in, opens "云回放", ticks the
// front door, picks yesterday in the calendar, zooms the timeline in around 10:01 and
// clicks inside yesterday's recording there. The screen is read every 5 ms from the
// press until the first cell shows the recording's colours. Five runs, each with a fresh
// user folder (so no cached copy) and backend; each checks that cloudsim was asked for
// the file's address and then served the recording.
// Baseline: bench_cloud_timeline_click_baseline, one process per run against a demo
// backend: the address, the GET and the first picture decoded with libavcodec.
// The last line is the ratio of the two medians.
#include <sstream>
#include <string>

#include "demo_client_run.h"

namespace {

using namespace bench_demo;

const std::string kFront = "DEMO-000101-FRONT";
// Yesterday's recording of the front door runs 10:00 to 10:04; the click aims at 10:01.
constexpr int kAimedSecond = 36060;
const std::string kAddressPath = "/cloudarea/D004/file/url";
const std::string kRecordingsPath = "/recordings/";

// The key of the first recording cloudsim served after the file's address was asked for
// (its request log, one JSON object a line); empty when there is none.
std::string recordingFetchedAfterTheAddress(const fs::path& log) {
  std::istringstream lines(readFile(log));
  std::string line;
  bool asked = false;
  while (std::getline(lines, line)) {
    if (line.find("\"" + kAddressPath + "\"") != std::string::npos) asked = true;
    const size_t at = line.find("\"" + kRecordingsPath);
    if (!asked || at == std::string::npos || line.find("\"GET\"") == std::string::npos) continue;
    const size_t from = at + 1 + kRecordingsPath.size();
    return line.substr(from, line.find('"', from) - from);
  }
  return {};
}

}  // namespace

int main() {
  return runReplayClickBench({
      .name = "cloud_timeline_click", .page = {"tab2", "cloud"}, .device = kFront, .aimedSecond = kAimedSecond,
      .logged = [](const ReplayClickRun& run) {
        return recordingFetchedAfterTheAddress(run.dataFolder() / "run/cloud-requests.jsonl");
      },
      .loggedLabel = "fetched", .loggedMissing = "cloudsim served no recording after the file's address",
      .baselineFixture = "run/cloud.json", .baselineSteps = "address, GET and first decoded picture of the same key"});
}
