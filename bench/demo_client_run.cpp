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

}  // namespace bench_demo
