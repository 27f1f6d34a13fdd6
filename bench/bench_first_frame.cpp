// Time from pressing sign-in to the first live picture on screen, for the demo fleet:
// run-demo starts the demo backend and the real client on the X display ($DISPLAY);
// the login page's sign-in button is pressed, the live toolbar's play-all button as
// soon as the device list shows, and the screen is watched until a camera cell shows
// a picture. Median of 5 runs, each with a fresh user folder and backend.
// Baseline: the same steps on the simulators alone, without the client (cloud sign-in,
// device list, P2P connect, first decoded frame), by bench_first_frame_baseline in a
// process of its own against a demo backend, median of 5 runs.
// The last line is the ratio of the two medians.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "demo_client_run.h"
#include "test_display.h"

namespace {

using namespace bench_demo;
using shell::testing::TestDisplay;

constexpr int kRuns = 5;
constexpr int kLoginWidth = 900;
constexpr int kSignInX = 665, kSignInY = 425;  // on the 900x560 login page
constexpr int kPlayAllX = 145, kPlayAllY = 767;  // on the 1460x820 home page
// The default 3 x 3 layout's first cells, where play all puts the four cameras.
constexpr int kGridLeft = 1, kGridTop = 156, kCellWidth = 303, kCellHeight = 170;
// The device list's first row.
constexpr int kRowLeft = 930, kRowTop = 190, kRowWidth = 500, kRowHeight = 45;

// Seconds from the sign-in press to what a user sees along the way.
struct ClientMarks {
  double home = 0;     // the window took the home page's size
  double list = 0;     // the device list's first row is drawn
  double picture = 0;  // a camera cell shows a picture
};

// One run of the client.
std::optional<ClientMarks> clientRun(TestDisplay& display, ScreenReader& screen, const fs::path& folder) {
  Child client;
  client.pid = spawn({DEMO_RUN_SCRIPT, DEMO_BIN_DIR}, folder);
  std::vector<TestDisplay::TopLevel> windows;
  if (!waitUntil([&] { return !(windows = display.windowsOf(client.pid)).empty(); }, std::chrono::seconds(30)))
    return std::nullopt;
  const TestDisplay::WindowId window = windows.back().id;
  TestDisplay::Rect login;
  if (!waitUntil([&] { return (login = display.geometry(window)).width == kLoginWidth; }, std::chrono::seconds(15)))
    return std::nullopt;
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the form filled and painted

  // The pointer rests on the button before the click, as a user's does.
  display.pointTo(login.x + kSignInX, login.y + kSignInY);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto pressed = Clock::now();
  const auto since = [&] { return std::chrono::duration<double>(Clock::now() - pressed).count(); };
  ClientMarks marks;
  // The press's wall time, to read the client's log lines against.
  std::ofstream(folder / "pressed-at.txt")
      << std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
             .count()
      << "\n";
  display.click(login.x + kSignInX, login.y + kSignInY);
  TestDisplay::Rect home;
  if (!waitUntil([&] { return (home = display.geometry(window)).width > kLoginWidth; }, std::chrono::seconds(20),
                 std::chrono::milliseconds(5)))
    return std::nullopt;
  marks.home = since();
  const bool keep = std::getenv("BENCH_KEEP_LOGS") != nullptr;
  const auto shot = [&](const char* name) {
    if (keep) screen.save(home.x, home.y, home.width, home.height, folder / (std::string(name) + ".ppm"));
  };
  shot("home");
  // A user presses play all once the list shows the devices: a row's dark name text on
  // its light ground (before the home page is painted the area is black).
  const auto listShown = [&] {
    return screen.share(home.x + kRowLeft, home.y + kRowTop, kRowWidth, kRowHeight, bright) > 0.5 &&
           screen.share(home.x + kRowLeft, home.y + kRowTop, kRowWidth, kRowHeight, dark) > 0.01;
  };
  if (!waitUntil(listShown, std::chrono::seconds(20), std::chrono::milliseconds(5)))
    return std::nullopt;
  marks.list = since();
  const auto pictureShown = [&] {
    for (int cell = 0; cell < 4; ++cell)
      if (screen.share(home.x + kGridLeft + cell % 3 * kCellWidth + 4, home.y + kGridTop + cell / 3 * kCellHeight + 4,
                       kCellWidth - 8, kCellHeight - 8, saturated) > 0.15)
        return true;
    return false;
  };
  // Without a picture 3 s after a press, the user presses again.
  bool shown = false;
  for (int press = 0; press < 5 && !shown; ++press) {
    display.click(home.x + kPlayAllX, home.y + kPlayAllY);
    if (press == 0) shot("list");  // after the press, which reading the screen would delay
    shown = waitUntil(pictureShown, std::chrono::seconds(3), std::chrono::milliseconds(10));
  }
  if (!shown) return std::nullopt;
  marks.picture = since();
  shot("picture");
  display.requestClose(window);
  (void)client.endsWithin(std::chrono::seconds(15));
  client.pid = -1;
  std::this_thread::sleep_for(std::chrono::seconds(2));  // the backend sees the client gone and stops
  return marks;
}

}  // namespace

int main() {
  const std::optional<BenchDisplay> opened = openBenchDisplay("bench_first_frame");
  if (!opened) return 2;
  TestDisplay& display = *opened->input;
  ScreenReader& screen = *opened->screen;
  const DemoPrograms programs{DEMO_BACKEND_SCRIPT, DEMO_BIN_DIR, BASELINE_PROGRAM};
  const fs::path root = fs::temp_directory_path() / ("bench_first_frame-" + std::to_string(::getpid()));

  std::vector<double> client, home, list;
  for (int run = 0; run < kRuns; ++run) {
    const auto marks = clientRun(display, screen, root / ("client-" + std::to_string(run)));
    if (!marks) {
      std::fprintf(stderr, "client run %d: no live picture (logs in %s)\n", run, root.c_str());
      return 1;
    }
    std::printf("client run %d: %.3f s from sign-in to the first live picture (home page %.3f s, device list %.3f s)\n",
                run, marks->picture, marks->home, marks->list);
    std::fflush(stdout);
    client.push_back(marks->picture);
    home.push_back(marks->home);
    list.push_back(marks->list);
  }
  const std::vector<double> baseline =
      baselineRuns(programs, root / "baseline", kRuns, std::chrono::seconds(0), [](const fs::path& config, const fs::path& data) {
        return "'" + config.string() + "' '" + (data / "run/camsim.json").string() + "'";
      });
  for (size_t run = 0; run < baseline.size(); ++run)
    std::printf("baseline run %zu: %.3f s sign-in, device list, P2P connect, first decoded frame\n", run,
                baseline[run]);
  if (!finishBaseline(baseline, kRuns, root)) return 1;
  const double clientMedian = median(client), baselineMedian = median(baseline);
  std::printf("median client %.3f s (home page %.3f s, device list %.3f s), median baseline %.3f s\n", clientMedian,
              median(home), median(list), baselineMedian);
  std::printf("first_frame client/baseline ratio: %.2f\n", clientMedian / baselineMedian);
  return 0;
}
