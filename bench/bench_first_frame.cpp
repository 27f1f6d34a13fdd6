// Time from pressing sign-in to the first live picture on screen, for the demo fleet:
// run-demo starts the demo backend and the real client on the X display ($DISPLAY);
// the login page's sign-in button is pressed, the live toolbar's play-all button as
// soon as the device list shows, and the screen is watched until a camera cell shows
// a picture. Median of 5 runs, each with a fresh user folder and backend.
// Baseline: the same steps on the simulators alone, without the client (cloud sign-in,
// device list, P2P connect, first decoded frame), by bench_first_frame_baseline in a
// process of its own against a demo backend, median of 5 runs.
// The last line is the ratio of the two medians.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_display.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using shell::testing::TestDisplay;

constexpr int kRuns = 5;
constexpr int kLoginWidth = 900;
constexpr int kSignInX = 665, kSignInY = 425;  // on the 900x560 login page
constexpr int kPlayAllX = 145, kPlayAllY = 767;  // on the 1460x820 home page
// The default 3 x 3 layout's first cells, where play all puts the four cameras.
constexpr int kGridLeft = 1, kGridTop = 156, kCellWidth = 303, kCellHeight = 170;
// The device list's first row.
constexpr int kRowLeft = 930, kRowTop = 190, kRowWidth = 500, kRowHeight = 45;

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
               std::chrono::milliseconds step = std::chrono::milliseconds(20)) {
  const auto until = Clock::now() + limit;
  while (Clock::now() < until) {
    if (condition()) return true;
    std::this_thread::sleep_for(step);
  }
  return condition();
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The share of the pixels of a screen area that pass `test` (0 when it cannot be read).
class ScreenReader {
 public:
  explicit ScreenReader(const std::string& name) : display_(XOpenDisplay(name.c_str())) {}
  ~ScreenReader() {
    if (display_) XCloseDisplay(display_);
  }
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;
  bool open() const { return display_ != nullptr; }

  // Writes a screen area as a binary PPM picture (to look at a run's marks).
  void save(int x, int y, int width, int height, const fs::path& path) {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, unsigned(width), unsigned(height),
                              AllPlanes, ZPixmap);
    if (!image) return;
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column) {
        const unsigned long pixel = XGetPixel(image, column, row);
        const char rgb[3] = {char((pixel >> 16) & 255), char((pixel >> 8) & 255), char(pixel & 255)};
        out.write(rgb, 3);
      }
    XDestroyImage(image);
  }

  template <typename Test>
  double share(int x, int y, int width, int height, Test test) {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, unsigned(width), unsigned(height),
                              AllPlanes, ZPixmap);
    if (!image) return 0;
    int passed = 0;
    for (int row = 0; row < height; row += 2)
      for (int column = 0; column < width; column += 2) {
        const unsigned long pixel = XGetPixel(image, column, row);
        if (test(int((pixel >> 16) & 255), int((pixel >> 8) & 255), int(pixel & 255))) ++passed;
      }
    XDestroyImage(image);
    return double(passed) / (((width + 1) / 2) * ((height + 1) / 2));
  }

 private:
  Display* display_;
};

bool bright(int r, int g, int b) { return std::min({r, g, b}) > 200; }
bool dark(int r, int g, int b) { return std::max({r, g, b}) < 90; }
// The test picture's colour bars; the pale login page and the dark empty cells have none.
bool saturated(int r, int g, int b) { return std::max({r, g, b}) - std::min({r, g, b}) > 120; }

struct Child {
  pid_t pid = -1;
  ~Child() { stop(); }
  void stop() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    if (!waitUntil([&] { return ::waitpid(pid, nullptr, WNOHANG) == pid; }, std::chrono::seconds(10))) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    pid = -1;
  }
};

// Starts `argv` with HOME and the XDG folders under `home`.
pid_t spawn(const std::vector<std::string>& argv, const fs::path& home) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  fs::create_directories(home / "runtime");
  fs::permissions(home / "runtime", fs::perms::owner_all);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  ::setenv("CORVANE_REDUCE_ANIMATIONS", "1", 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  ::unsetenv("CORVANE_CLOUD_CONFIG");
  ::unsetenv("CORVANE_PUSH_CONFIG");
  std::freopen((home / "out.txt").c_str(), "w", stdout);
  std::freopen((home / "out.txt").c_str(), "a", stderr);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  ::execv(args[0], args.data());
  ::_exit(127);
}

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
  waitUntil([&] { return ::waitpid(client.pid, nullptr, WNOHANG) == client.pid; }, std::chrono::seconds(15));
  client.pid = -1;
  std::this_thread::sleep_for(std::chrono::seconds(2));  // the backend sees the client gone and stops
  return marks;
}

// The baseline runs against one demo backend; each in a process of its own.
std::vector<double> baselineRuns(const fs::path& home) {
  std::vector<double> seconds;
  const fs::path data = home / "data/app_corvane_desktop/demo";
  const fs::path config = home / "client-config.json";
  Child backend;
  backend.pid = spawn({DEMO_BACKEND_SCRIPT, "--bin", DEMO_BIN_DIR, "--data", data.string(), "--config-out",
                       config.string(), "--watch-pid", std::to_string(::getpid())},
                      home);
  if (!waitUntil([&] { return fs::exists(config); }, std::chrono::seconds(30))) return seconds;
  for (int run = 0; run < kRuns; ++run) {
    const fs::path out = home / ("baseline-" + std::to_string(run) + ".txt");
    const std::string command = std::string(BASELINE_PROGRAM) + " '" + config.string() + "' '" +
                                (data / "run/camsim.json").string() + "' > '" + out.string() + "' 2>&1";
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "baseline run failed: %s\n", readFile(out).c_str());
      continue;
    }
    seconds.push_back(std::strtod(readFile(out).c_str(), nullptr));
  }
  return seconds;
}

}  // namespace

int main() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) {
    std::fprintf(stderr, "bench_first_frame needs an X display (DISPLAY), e.g. under Xvfb\n");
    return 2;
  }
  const auto display = TestDisplay::open(name);
  ScreenReader screen(name);
  if (!display || !screen.open()) {
    std::fprintf(stderr, "cannot open display %s\n", name);
    return 2;
  }
  const fs::path root = fs::temp_directory_path() / ("bench_first_frame-" + std::to_string(::getpid()));

  std::vector<double> client, home, list;
  for (int run = 0; run < kRuns; ++run) {
    const auto marks = clientRun(*display, screen, root / ("client-" + std::to_string(run)));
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
  const std::vector<double> baseline = baselineRuns(root / "baseline");
  for (size_t run = 0; run < baseline.size(); ++run)
    std::printf("baseline run %zu: %.3f s sign-in, device list, P2P connect, first decoded frame\n", run,
                baseline[run]);
  if (baseline.size() != size_t(kRuns)) {
    std::fprintf(stderr, "the baseline did not complete (logs in %s)\n", root.c_str());
    return 1;
  }
  if (std::getenv("BENCH_KEEP_LOGS")) {
    std::printf("logs kept in %s\n", root.c_str());
  } else {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  const double clientMedian = median(client), baselineMedian = median(baseline);
  std::printf("median client %.3f s (home page %.3f s, device list %.3f s), median baseline %.3f s\n", clientMedian,
              median(home), median(list), baselineMedian);
  std::printf("first_frame client/baseline ratio: %.2f\n", clientMedian / baselineMedian);
  return 0;
}
