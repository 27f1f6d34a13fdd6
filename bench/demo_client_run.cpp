#include "demo_client_run.h"

#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace bench_demo {

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
               std::chrono::milliseconds step) {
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

ScreenReader::ScreenReader(const std::string& name) : display_(XOpenDisplay(name.c_str())) {}

ScreenReader::~ScreenReader() {
  if (display_) XCloseDisplay(display_);
}

void ScreenReader::save(int x, int y, int width, int height, const fs::path& path) {
  XImage* image =
      XGetImage(display_, DefaultRootWindow(display_), x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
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

double ScreenReader::share(int x, int y, int width, int height, const std::function<bool(int, int, int)>& test) {
  if (width <= 0 || height <= 0) return 0;
  XImage* image =
      XGetImage(display_, DefaultRootWindow(display_), x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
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

bool bright(int r, int g, int b) { return std::min({r, g, b}) > 200; }
bool dark(int r, int g, int b) { return std::max({r, g, b}) < 90; }
bool saturated(int r, int g, int b) { return std::max({r, g, b}) - std::min({r, g, b}) > 120; }

void Child::stop() {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  if (!endsWithin(std::chrono::seconds(10))) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  pid = -1;
}

bool Child::endsWithin(std::chrono::milliseconds limit) {
  if (pid <= 0) return true;
  if (!waitUntil([&] { return ::waitpid(pid, nullptr, WNOHANG) == pid; }, limit)) return false;
  pid = -1;
  return true;
}

pid_t spawn(const std::vector<std::string>& argv, const fs::path& home, const Environment& extra) {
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
  for (const auto& [name, value] : extra) ::setenv(name.c_str(), value.c_str(), 1);
  std::freopen((home / "out.txt").c_str(), "w", stdout);
  std::freopen((home / "out.txt").c_str(), "a", stderr);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  ::execv(args[0], args.data());
  ::_exit(127);
}

std::optional<Rect> mappedWidget(const fs::path& map, const std::string& name) {
  std::istringstream lines(readFile(map));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string shown;
    Rect at;
    if (!(fields >> shown >> at.x >> at.y >> at.width >> at.height) || shown != name) continue;
    if (at.width > 0 && at.height > 0) return at;
  }
  return std::nullopt;
}

std::optional<Rect> settledWidget(const fs::path& map, const std::string& name, std::chrono::milliseconds limit) {
  std::optional<Rect> last, now;
  const bool settled = waitUntil(
      [&] {
        now = mappedWidget(map, name);
        const bool same = now && last && now->x == last->x && now->y == last->y && now->width == last->width &&
                          now->height == last->height;
        last = now;
        return same;
      },
      limit, std::chrono::milliseconds(250));
  return settled ? now : std::nullopt;
}

std::vector<double> baselineRuns(const DemoPrograms& programs, const fs::path& home, int runs,
                                 std::chrono::seconds settle,
                                 const std::function<std::string(const fs::path& config, const fs::path& data)>& arguments) {
  std::vector<double> seconds;
  const fs::path data = home / "data/app_corvane_desktop/demo";
  const fs::path config = home / "client-config.json";
  Child backend;
  backend.pid = spawn({programs.backendScript, "--bin", programs.binDir, "--data", data.string(), "--config-out",
                       config.string(), "--watch-pid", std::to_string(::getpid())},
                      home);
  if (!waitUntil([&] { return fs::exists(config); }, std::chrono::seconds(30))) return seconds;
  std::this_thread::sleep_for(settle);
  for (int run = 0; run < runs; ++run) {
    const fs::path out = home / ("baseline-" + std::to_string(run) + ".txt");
    const std::string command =
        programs.baseline + " " + arguments(config, data) + " > '" + out.string() + "' 2>&1";
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "baseline run failed: %s\n", readFile(out).c_str());
      continue;
    }
    seconds.push_back(std::strtod(readFile(out).c_str(), nullptr));
  }
  return seconds;
}

std::optional<BenchDisplay> openBenchDisplay(const char* bench) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) {
    std::fprintf(stderr, "%s needs an X display (DISPLAY), e.g. under Xvfb\n", bench);
    return std::nullopt;
  }
  BenchDisplay display{TestDisplay::open(name), std::make_unique<ScreenReader>(name)};
  if (!display.input || !display.screen->open()) {
    std::fprintf(stderr, "cannot open display %s\n", name);
    return std::nullopt;
  }
  return display;
}

bool finishBaseline(const std::vector<double>& baseline, int runs, const fs::path& root) {
  if (baseline.size() != size_t(runs)) {
    std::fprintf(stderr, "the baseline did not complete (logs in %s)\n", root.c_str());
    return false;
  }
  if (std::getenv("BENCH_KEEP_LOGS")) {
    std::printf("logs kept in %s\n", root.c_str());
  } else {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  return true;
}

}  // namespace bench_demo
