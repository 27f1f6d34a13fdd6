// What the benches that drive the demo's real client on an X display share: waits on the
// steady clock, an X screen reader, the client's and backend's processes with their own
// user folders, and the client's widget map.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <memory>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "test_display.h"

namespace bench_demo {

namespace fs = std::filesystem;
using shell::testing::TestDisplay;
using Clock = std::chrono::steady_clock;

// Whether `condition` held within `limit`, asked every `step`.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
               std::chrono::milliseconds step = std::chrono::milliseconds(20));

std::string readFile(const fs::path& path);
double median(std::vector<double> values);

// The share of the pixels of a screen area that pass a test (0 when it cannot be read).
class ScreenReader {
 public:
  explicit ScreenReader(const std::string& name);
  ~ScreenReader();
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;
  bool open() const { return display_ != nullptr; }

  // Writes a screen area as a binary PPM picture (to look at a run's marks).
  void save(int x, int y, int width, int height, const fs::path& path);
  // Every second pixel of every second row is tested.
  double share(int x, int y, int width, int height, const std::function<bool(int, int, int)>& test);

 private:
  Display* display_;
};

bool bright(int r, int g, int b);
bool dark(int r, int g, int b);
// The test pictures' colours; the pale login page and the dark empty cells have none.
bool saturated(int r, int g, int b);

// A started process, ended with SIGTERM (SIGKILL after 10 s) when let go.
struct Child {
  pid_t pid = -1;
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { stop(); }
  void stop();
  // Whether it ended within `limit` (reaped then).
  bool endsWithin(std::chrono::milliseconds limit);
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// Starts `argv` with HOME and the XDG folders under `home` and the client's settings for
// a run on X (reduced animations, no configuration from the caller's environment), its
// output in home/out.txt; `extra` is set last.
pid_t spawn(const std::vector<std::string>& argv, const fs::path& home, const Environment& extra = {});

// A widget's place on the screen.
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The first widget of that object name in the client's widget map, once listed with a size.
std::optional<Rect> mappedWidget(const fs::path& map, const std::string& name);

// The widget once the map lists it at the same place twice 250 ms apart, within `limit`.
std::optional<Rect> settledWidget(const fs::path& map, const std::string& name,
                                  std::chrono::milliseconds limit = std::chrono::seconds(15));

// The programs of a baseline run: the demo backend, where its programs are, and
// the bench's baseline program.
struct DemoPrograms {
  std::string backendScript, binDir, baseline;
};

// The baseline's runs against one demo backend started under `home`, each a process of its
// own, `settle` after the backend answers: the seconds each printed (a failed run is
// reported and left out). `arguments` gives the baseline's arguments after its program
// from the client configuration the backend wrote and the backend's data folder.
std::vector<double> baselineRuns(const DemoPrograms& programs, const fs::path& home, int runs,
                                 std::chrono::seconds settle,
                                 const std::function<std::string(const fs::path& config, const fs::path& data)>& arguments);

// The X display ($DISPLAY) opened twice, for input and for reading the screen; none (with
// the reason on stderr) when there is none.
struct BenchDisplay {
  std::unique_ptr<TestDisplay> input;
  std::unique_ptr<ScreenReader> screen;
};
std::optional<BenchDisplay> openBenchDisplay(const char* bench);

// Whether the baseline gave all its runs (else says so, naming the logs under `root`);
// then the run folders are kept (BENCH_KEEP_LOGS set, and said) or removed.
bool finishBaseline(const std::vector<double>& baseline, int runs, const fs::path& root);

// The day `daysBack` days before today, "yyyy-MM-dd" (the calendar's day names).
std::string day(int daysBack);
bool todayIsTheFirst();

// A replay page's widgets: its tab and the names that begin with its prefix ("cloud",
// "local"): <prefix>DeviceList, <prefix>DeviceCheck_<id>, <prefix>DeviceColourDot,
// <prefix>CalendarOpen and <prefix>Grid.
struct ReplayPage {
  std::string tab, prefix;
};

// One run of the demo's client, a fresh user folder and backend: sign in, open the page,
// tick the device (until its colour dot shows), pick yesterday in the calendar, zoom the
// device's timeline row in as far as it goes around `aimedSecond` of the day, rest the
// pointer there 200 ms and click. From the press the screen is read every 5 ms until a
// sixth of the grid's first cell is saturated colour (a picture there before the click
// fails the run). The client is closed before run() returns; its folder stays.
class ReplayClickRun {
 public:
  ReplayClickRun(TestDisplay& display, ScreenReader& screen, fs::path folder, ReplayPage page, std::string device,
                 int aimedSecond);
  // Seconds from the press to the first picture, or none (the failed step on stderr).
  std::optional<double> run();
  const fs::path& folder() const { return folder_; }
  // The demo backend's data folder of this run (the simulators' logs under run/).
  fs::path dataFolder() const { return folder_ / "data/app_corvane_desktop/demo"; }

 private:
  bool fail(const char* step);
  std::nullopt_t missing(const char* step);
  std::optional<Rect> widget(const std::string& name, std::chrono::milliseconds limit = std::chrono::seconds(15));
  bool clickWidget(const std::string& name);
  bool signIn();
  bool openYesterdaysTimeline();
  std::optional<double> clickOnTheRecording();

  TestDisplay& display_;
  ScreenReader& screen_;
  fs::path folder_, map_;
  ReplayPage page_;
  std::string device_;
  int aimedSecond_;
  Child client_;
  TestDisplay::WindowId window_ = 0;
  int aimX_ = 0, aimY_ = 0;
};

// A click bench on a replay page of the demo: five client runs of ReplayClickRun, each
// checked by what the simulator logged for the click, then five baseline runs against one
// backend 10 s after its start (the client's click also comes well after it), given
// `CLIENT_CONFIG DATA/<fixture> DEVICE LOGGED` with the first run's log text. Prints each
// run, the medians and last "<name> client/baseline ratio: R"; gives the exit code.
struct ReplayClickBench {
  std::string name;  // "record_timeline_click": the program is bench_<name>
  ReplayPage page;
  std::string device;
  int aimedSecond = 0;
  // The simulator's log entry of the click, in its own words (empty: none, the run fails),
  // with what it is called in the output and in a failure.
  std::function<std::string(const ReplayClickRun&)> logged;
  std::string loggedLabel, loggedMissing;
  std::string baselineFixture;  // in the backend's data folder, "run/camsim.json"
  std::string baselineSteps;    // what a baseline run measured
};
int runReplayClickBench(const ReplayClickBench& bench);

}  // namespace bench_demo
