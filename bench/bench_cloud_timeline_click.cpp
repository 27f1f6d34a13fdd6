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
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "demo_client_run.h"
#include "test_display.h"

namespace {

using namespace bench_demo;
using namespace std::chrono_literals;
using shell::testing::TestDisplay;

constexpr int kRuns = 5;
constexpr int kLoginWidth = 900;
constexpr int kSignInX = 665, kSignInY = 425;  // on the 900x560 login page
const std::string kFront = "DEMO-000101-FRONT";
// Yesterday's recording of the front door runs 10:00 to 10:04; the click aims at 10:01.
constexpr int kAimedSecond = 36060;
constexpr int kZoomNotches = -95;  // as far in as the timeline goes
const std::string kAddressPath = "/cloudarea/D004/file/url";
const std::string kRecordingsPath = "/recordings/";

std::string day(int daysBack) {
  std::time_t at = std::time(nullptr) - std::time_t(daysBack) * 86400;
  std::tm local{};
  localtime_r(&at, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

bool todayIsTheFirst() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_mday == 1;
}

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

struct ClickRun {
  double picture = 0;  // seconds from the press to the first picture
  std::string key;     // the recording cloudsim served
};

class ClientRun {
 public:
  ClientRun(TestDisplay& display, ScreenReader& screen, fs::path folder)
      : display_(display), screen_(screen), folder_(std::move(folder)), map_(folder_ / "widget-map.txt") {}

  std::optional<ClickRun> run() {
    client_.pid = spawn({DEMO_RUN_SCRIPT, DEMO_BIN_DIR}, folder_, {{"CORVANE_E2E_WIDGET_MAP", map_.string()}});
    const std::optional<ClickRun> result = clickOnTheRecording();
    if (window_ != 0) display_.requestClose(window_);
    (void)client_.endsWithin(15s);
    client_.stop();
    std::this_thread::sleep_for(2s);  // the backend sees the client gone and stops
    return result;
  }

 private:
  bool fail(const char* step) {
    std::fprintf(stderr, "%s (logs in %s)\n", step, folder_.c_str());
    return false;
  }
  std::nullopt_t missing(const char* step) {
    (void)fail(step);
    return std::nullopt;
  }

  std::optional<Rect> widget(const std::string& name, std::chrono::milliseconds limit = 15s) {
    return settledWidget(map_, name, limit);
  }

  bool clickWidget(const std::string& name) {
    const std::optional<Rect> at = widget(name);
    return at && display_.click(at->x + at->width / 2, at->y + at->height / 2);
  }

  bool signIn() {
    std::vector<TestDisplay::TopLevel> windows;
    if (!waitUntil([&] { return !(windows = display_.windowsOf(client_.pid)).empty(); }, 60s))
      return fail("no client window");
    window_ = windows.back().id;
    TestDisplay::Rect login;
    if (!waitUntil([&] { return (login = display_.geometry(window_)).width == kLoginWidth; }, 15s))
      return fail("no login page");
    std::this_thread::sleep_for(1500ms);  // the form filled and painted
    for (int press = 0; press < 2; ++press) {
      display_.click(login.x + kSignInX, login.y + kSignInY);
      if (waitUntil([&] { return display_.geometry(window_).width > kLoginWidth; }, 20s)) return true;
    }
    return fail("the home page never came");
  }

  // The steps before the click; the timeline row of the front door zoomed in.
  std::optional<Rect> openYesterdaysTimeline() {
    if (!clickWidget("tab2") || !widget("cloudDeviceList")) return missing("no cloud tab");
    const std::optional<Rect> check = widget("cloudDeviceCheck_" + kFront);
    if (!check) return missing("no front door row");
    // The tick is enabled once the summary said the device has recordings.
    const bool ticked = waitUntil(
        [&] {
          display_.click(check->x + check->width / 2, check->y + check->height / 2);
          return waitUntil([&] { return mappedWidget(map_, "cloudDeviceColourDot").has_value(); }, 2s, 50ms);
        },
        30s, 0ms);
    if (!ticked) return missing("the front door could not be ticked");
    std::this_thread::sleep_for(800ms);
    if (!clickWidget("cloudCalendarOpen")) return missing("no calendar button");
    if (todayIsTheFirst() && !clickWidget("calendarPrevious")) return missing("no previous month");
    if (!clickWidget("calendarDay_" + day(1))) return missing("no yesterday in the calendar");
    const std::string rowName = "deviceTimelineRow_" + kFront;
    std::optional<Rect> row;
    // A loading row is replaced by the day's.
    if (!waitUntil([&] { return (row = widget(rowName, 3s)) && row->height > 20; }, 20s))
      return missing("no timeline row");
    std::this_thread::sleep_for(1500ms);
    if (!(row = widget(rowName))) return missing("the timeline row went");
    aimX_ = row->x + int(double(kAimedSecond) * row->width / 86400.0);
    aimY_ = row->y + row->height / 2;
    display_.scroll(aimX_, aimY_, kZoomNotches);
    std::this_thread::sleep_for(1000ms);
    return row;
  }

  std::optional<ClickRun> clickOnTheRecording() {
    if (!signIn() || !openYesterdaysTimeline()) return std::nullopt;
    const std::optional<Rect> grid = widget("cloudGrid");
    if (!grid) return missing("no grid");
    // The first cell of the 2 x 2 grid, inside its border and its bars.
    const Rect cell{grid->x + 8, grid->y + 30, grid->width / 2 - 16, grid->height / 2 - 60};
    const auto pictureShare = [&] { return screen_.share(cell.x, cell.y, cell.width, cell.height, saturated); };
    if (pictureShare() > 0.05) return missing("the first cell shows a picture before the click");
    // The pointer rests on the recording before the click, as a user's does.
    display_.pointTo(aimX_, aimY_);
    std::this_thread::sleep_for(200ms);
    const auto pressed = Clock::now();
    display_.click(aimX_, aimY_);
    if (!waitUntil([&] { return pictureShare() > 0.15; }, 20s, 5ms))
      return missing("no picture in the first cell");
    ClickRun result;
    result.picture = std::chrono::duration<double>(Clock::now() - pressed).count();
    if (std::getenv("BENCH_KEEP_LOGS")) screen_.save(grid->x, grid->y, grid->width, grid->height, folder_ / "picture.ppm");
    const fs::path log = folder_ / "data/app_corvane_desktop/demo/run/cloud-requests.jsonl";
    if (!waitUntil([&] { return !(result.key = recordingFetchedAfterTheAddress(log)).empty(); }, 5s))
      return missing("cloudsim served no recording after the file's address");
    return result;
  }

  TestDisplay& display_;
  ScreenReader& screen_;
  fs::path folder_;
  fs::path map_;
  Child client_;
  TestDisplay::WindowId window_ = 0;
  int aimX_ = 0, aimY_ = 0;
};

}  // namespace

int main() {
  const std::optional<BenchDisplay> opened = openBenchDisplay("bench_cloud_timeline_click");
  if (!opened) return 2;
  TestDisplay& display = *opened->input;
  ScreenReader& screen = *opened->screen;
  const DemoPrograms programs{DEMO_BACKEND_SCRIPT, DEMO_BIN_DIR, BASELINE_PROGRAM};
  const fs::path root = fs::temp_directory_path() / ("bench_cloud_timeline_click-" + std::to_string(::getpid()));

  std::vector<double> client;
  std::string key;
  for (int run = 0; run < kRuns; ++run) {
    ClientRun clientRun(display, screen, root / ("client-" + std::to_string(run)));
    const std::optional<ClickRun> click = clientRun.run();
    if (!click) {
      std::fprintf(stderr, "client run %d: no picture after the click (logs in %s)\n", run, root.c_str());
      return 1;
    }
    std::printf("client run %d: %.3f s from the click to the first picture (%s fetched)\n", run, click->picture,
                click->key.c_str());
    std::fflush(stdout);
    client.push_back(click->picture);
    if (key.empty()) key = click->key;
  }
  // The client's click comes well after the backend's start, when cloudsim has made its
  // recordings; the baseline waits as long.
  const std::vector<double> baseline =
      baselineRuns(programs, root / "baseline", kRuns, std::chrono::seconds(10), [&key](const fs::path& config, const fs::path& data) {
        return "'" + config.string() + "' '" + (data / "run/cloud.json").string() + "' " + kFront + " '" + key + "'";
      });
  for (size_t run = 0; run < baseline.size(); ++run)
    std::printf("baseline run %zu: %.3f s address, GET and first decoded picture of %s\n", run, baseline[run],
                key.c_str());
  if (!finishBaseline(baseline, kRuns, root)) return 1;
  const double clientMedian = median(client), baselineMedian = median(baseline);
  std::printf("median client %.3f s, median baseline %.3f s\n", clientMedian, baselineMedian);
  std::printf("cloud_timeline_click client/baseline ratio: %.2f\n", clientMedian / baselineMedian);
  return 0;
}
