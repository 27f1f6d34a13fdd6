/*
 * Times how long a demo client on an X display takes to show a recording's picture after a click,
 * and sets that beside a baseline program's times. runReplayClickBench opens the display, does the
 * client runs one after another, then the baseline runs, and prints medians and their ratio. A
 * client run starts a process in its own folder, finds widgets through the map file named to that
 * process, clicks at their screen places and watches pixels for the result. Nearly every step
 * rests on waitUntil, so a slow client costs time up to a limit before it counts as failed. Child
 * objects own the processes and end them on whichever path a run leaves.
 */
#include "demo_client_run.h"

#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "ends_with_parent.h"

namespace bench_demo {

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
               std::chrono::milliseconds step) {
  const auto until = Clock::now() + limit;
  while (Clock::now() < until) {
    if (condition()) return true;
    std::this_thread::sleep_for(step);
  }
  // One last ask after the deadline, so a condition that came true during the final sleep still
  // counts, and a limit of zero still asks once.
  return condition();
}

// A file that cannot be opened gives an empty string, which mappedWidget reads as a map with no
// widgets yet.
std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Sorts its own copy, so the caller's run order stays. Five values give index 2, the third
// smallest; an even count gives the upper of the middle two. There must be at least one value.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A failed connection leaves display_ null, so open() has to be asked before save() or share(),
// which hand it to Xlib.
ScreenReader::ScreenReader(const std::string& name) : display_(XOpenDisplay(name.c_str())) {}

ScreenReader::~ScreenReader() {
  if (display_) XCloseDisplay(display_);
}

void ScreenReader::save(int x, int y, int width, int height, const fs::path& path) {
  // Reading the root window makes x and y screen coordinates and takes in whatever is shown there.
  // The area has to lie wholly on the screen, as X answers anything else with an error.
  XImage* image =
      XGetImage(display_, DefaultRootWindow(display_), x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!image) return;
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width << " " << height << "\n255\n";
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      const unsigned long pixel = XGetPixel(image, column, row);
      // Assumes 8-bit channels packed as 0xRRGGBB: 0x3366CC is written as 51, 102, 204.
      const char rgb[3] = {char((pixel >> 16) & 255), char((pixel >> 8) & 255), char(pixel & 255)};
      out.write(rgb, 3);
    }
  XDestroyImage(image);
}

double ScreenReader::share(int x, int y, int width, int height, const std::function<bool(int, int, int)>& test) {
  // An empty area would be an invalid X request and would make the divisor below zero.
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
  // The divisor rounds up like the loops do: a width of 5 tests columns 0, 2 and 4, and (5 + 1) /
  // 2 is 3.
  return double(passed) / (((width + 1) / 2) * ((height + 1) / 2));
}

bool bright(int r, int g, int b) { return std::min({r, g, b}) > 200; }
bool dark(int r, int g, int b) { return std::max({r, g, b}) < 90; }
// The spread between strongest and weakest channel: 200, 60, 60 gives 140 and passes, while any
// grey gives 0.
bool saturated(int r, int g, int b) { return std::max({r, g, b}) - std::min({r, g, b}) > 120; }

void Child::stop() {
  // This guard matters beyond tidiness: kill() with -1 signals every process it may, and with 0
  // the bench's own group. A failed fork also leaves -1 here.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  // On success endsWithin has already reaped the process. On a timeout pid is still set, and the
  // blocking waitpid after SIGKILL can be relied on to return because that signal cannot be
  // caught.
  if (!endsWithin(std::chrono::seconds(10))) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  pid = -1;
}

bool Child::endsWithin(std::chrono::milliseconds limit) {
  if (pid <= 0) return true;
  // With WNOHANG waitpid gives 0 while the process runs and its pid once it has ended, which also
  // reaps it.
  if (!waitUntil([&] { return ::waitpid(pid, nullptr, WNOHANG) == pid; }, limit)) return false;
  // A reaped pid may be given to another process, so it is forgotten at once and a later stop()
  // does nothing.
  pid = -1;
  return true;
}

pid_t spawn(const std::vector<std::string>& argv, const fs::path& home, const Environment& extra) {
  // Taken before the fork, since getpid() in the child would give the child's own number.
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  testsupport::endWithParent(parent);  // however the bench ends; the backend's simulators end with the backend
  // Also creates home itself, which the output file below needs.
  fs::create_directories(home / "runtime");
  // The XDG rules want the runtime folder open to its owner alone.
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
  // execv wants a null-terminated array and does not search PATH, so argv must start with the
  // program's path. The pointers borrow from argv, which lives until the process image is
  // replaced; _exit(127) is reached only when that fails.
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
    // A line is the name and four numbers, such as "cloudGrid 10 20 300 200". One that is cut
    // short or malformed is skipped rather than ending the search.
    if (!(fields >> shown >> at.x >> at.y >> at.width >> at.height) || shown != name) continue;
    // An entry without a size is passed over, and a later line of the same name may still match.
    if (at.width > 0 && at.height > 0) return at;
  }
  return std::nullopt;
}

std::optional<Rect> settledWidget(const fs::path& map, const std::string& name, std::chrono::milliseconds limit) {
  std::optional<Rect> last, now;
  const bool settled = waitUntil(
      [&] {
        now = mappedWidget(map, name);
        // The first ask can never settle, as there is nothing to compare with. An x of 40, 60, 60
        // settles on the third ask; a widget that drops out of the map starts the comparison
        // afresh.
        const bool same = now && last && now->x == last->x && now->y == last->y && now->width == last->width &&
                          now->height == last->height;
        last = now;
        return same;
      },
      limit, std::chrono::milliseconds(250));
  // After a timeout `now` may hold the place of a widget still moving, so it is not handed on.
  return settled ? now : std::nullopt;
}

std::vector<double> baselineRuns(const DemoPrograms& programs, const fs::path& home, int runs,
                                 std::chrono::seconds settle,
                                 const std::function<std::string(const fs::path& config, const fs::path& data)>& arguments) {
  std::vector<double> seconds;
  const fs::path data = home / "data/app_corvane_desktop/demo";
  const fs::path config = home / "client-config.json";
  // Its destructor stops the backend on every return below, after the last baseline run has
  // finished.
  Child backend;
  backend.pid = spawn({programs.backendScript, "--bin", programs.binDir, "--data", data.string(), "--config-out",
                       config.string(), "--watch-pid", std::to_string(::getpid())},
                      home);
  // The configuration file appearing is taken as the backend's answer, so home must not hold one
  // from an earlier run.
  if (!waitUntil([&] { return fs::exists(config); }, std::chrono::seconds(30))) return seconds;
  std::this_thread::sleep_for(settle);
  for (int run = 0; run < runs; ++run) {
    const fs::path out = home / ("baseline-" + std::to_string(run) + ".txt");
    // A shell runs this line, so `arguments` has to quote whatever needs it. Errors go to the same
    // file as the result, for the report below.
    const std::string command =
        programs.baseline + " " + arguments(config, data) + " > '" + out.string() + "' 2>&1";
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "baseline run failed: %s\n", readFile(out).c_str());
      continue;
    }
    // strtod reads the number at the start of the output and ignores what follows, so the baseline
    // has to print its seconds first.
    seconds.push_back(std::strtod(readFile(out).c_str(), nullptr));
  }
  return seconds;
}

std::optional<BenchDisplay> openBenchDisplay(const char* bench) {
  const char* name = std::getenv("DISPLAY");
  // An empty DISPLAY counts as unset.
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
  // baselineRuns leaves failed runs out, so a shorter list is how a failure shows. Returning here
  // keeps the logs whatever BENCH_KEEP_LOGS says.
  if (baseline.size() != size_t(runs)) {
    std::fprintf(stderr, "the baseline did not complete (logs in %s)\n", root.c_str());
    return false;
  }
  if (std::getenv("BENCH_KEEP_LOGS")) {
    std::printf("logs kept in %s\n", root.c_str());
  } else {
    // With an error code remove_all does not throw on a file system error, so failed tidying does
    // not spoil a complete result.
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  return true;
}

std::string day(int daysBack) {
  // Goes back in steps of 86400 seconds from now and then takes the local date: day(1) at noon on
  // the 15th names the 14th.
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

namespace {
// Tells the pages apart in signIn: a window of this width is the login page, a wider one the home
// page.
constexpr int kLoginWidth = 900;

// "HH:MM:SS.mmm" in local time, as the client's log lines give it.
std::string wallClockText(std::chrono::system_clock::time_point at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  // The part of the second that to_time_t cannot hold: 12345 ms since the epoch leaves 345.
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count() % 1000;
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec, int(millis));
  return text;
}
// Offsets from the window's top left corner; signIn adds the window's place on the screen.
constexpr int kSignInX = 665, kSignInY = 425;  // on the 900x560 login page
constexpr int kZoomNotches = -95;              // as far in as the timeline goes
}  // namespace

ReplayClickRun::ReplayClickRun(TestDisplay& display, ScreenReader& screen, fs::path folder, ReplayPage page,
                               std::string device, int aimedSecond)
    : display_(display),
      screen_(screen),
      folder_(std::move(folder)),
      map_(folder_ / "widget-map.txt"),
      page_(std::move(page)),
      device_(std::move(device)),
      aimedSecond_(aimedSecond) {}

std::optional<double> ReplayClickRun::run() {
  using namespace std::chrono_literals;
  client_.pid = spawn({DEMO_RUN_SCRIPT, DEMO_BIN_DIR}, folder_, {{"CORVANE_E2E_WIDGET_MAP", map_.string()}});
  // Kept rather than returned at once, so a failed run closes its client the same way as a good
  // one.
  const std::optional<double> result = clickOnTheRecording();
  // Still 0 when no window was ever found; then the wait below runs out unless the client ends by
  // itself, and stop() signals it.
  if (window_ != 0) display_.requestClose(window_);
  (void)client_.endsWithin(15s);
  client_.stop();
  std::this_thread::sleep_for(2s);  // the backend sees the client gone and stops
  return result;
}

bool ReplayClickRun::fail(const char* step) {
  std::fprintf(stderr, "%s (logs in %s)\n", step, folder_.c_str());
  return false;
}

// Lets a function that gives an optional report its failed step and return in one statement.
std::nullopt_t ReplayClickRun::missing(const char* step) {
  (void)fail(step);
  return std::nullopt;
}

std::optional<Rect> ReplayClickRun::widget(const std::string& name, std::chrono::milliseconds limit) {
  return settledWidget(map_, name, limit);
}

bool ReplayClickRun::clickWidget(const std::string& name) {
  // Waits for the widget to stand still, so the click on its centre does not land where it was a
  // moment before.
  const std::optional<Rect> at = widget(name);
  return at && display_.click(at->x + at->width / 2, at->y + at->height / 2);
}

bool ReplayClickRun::signIn() {
  using namespace std::chrono_literals;
  std::vector<TestDisplay::TopLevel> windows;
  if (!waitUntil([&] { return !(windows = display_.windowsOf(client_.pid)).empty(); }, 60s))
    return fail("no client window");
  window_ = windows.back().id;
  TestDisplay::Rect login;
  // The assignment inside the condition also keeps the window's position, which the sign-in click
  // needs.
  if (!waitUntil([&] { return (login = display_.geometry(window_)).width == kLoginWidth; }, 15s))
    return fail("no login page");
  std::this_thread::sleep_for(1500ms);  // the form filled and painted
  // A second press covers a first one that had no effect; each gets 20 s for the window to grow.
  for (int press = 0; press < 2; ++press) {
    display_.click(login.x + kSignInX, login.y + kSignInY);
    if (waitUntil([&] { return display_.geometry(window_).width > kLoginWidth; }, 20s)) return true;
  }
  return fail("the home page never came");
}

bool ReplayClickRun::openYesterdaysTimeline() {
  using namespace std::chrono_literals;
  // The click alone proves little; the device list settling in the map shows that the page opened.
  if (!clickWidget(page_.tab) || !widget(page_.prefix + "DeviceList")) return fail("no replay tab");
  const std::optional<Rect> check = widget(page_.prefix + "DeviceCheck_" + device_);
  if (!check) return fail("no row of the device");
  // The tick is enabled once the summary said the device has recordings.
  const bool ticked = waitUntil(
      [&] {
        display_.click(check->x + check->width / 2, check->y + check->height / 2);
        // Each click gets 2 s to bring the dot before the next, as another click on a ticked box
        // could untick it. This wait sets the pace, so the outer one needs no step.
        return waitUntil([&] { return mappedWidget(map_, page_.prefix + "DeviceColourDot").has_value(); }, 2s, 50ms);
      },
      30s, 0ms);
  if (!ticked) return fail("the device could not be ticked");
  std::this_thread::sleep_for(800ms);
  if (!clickWidget(page_.prefix + "CalendarOpen")) return fail("no calendar button");
  // On the first of a month yesterday lies in the month before, so the calendar is turned back one
  // page.
  if (todayIsTheFirst() && !clickWidget("calendarPrevious")) return fail("no previous month");
  if (!clickWidget("calendarDay_" + day(1))) return fail("no yesterday in the calendar");
  const std::string rowName = "deviceTimelineRow_" + device_;
  std::optional<Rect> row;
  // A loading row is replaced by the day's.
  if (!waitUntil([&] { return (row = widget(rowName, 3s)) && row->height > 20; }, 20s)) return fail("no timeline row");
  std::this_thread::sleep_for(1500ms);
  // Read again after the pause, because the aim below must come from the row's final place.
  if (!(row = widget(rowName))) return fail("the timeline row went");
  // Maps the second of the day onto the row's width: 43200 on a row 1200 wide is 600 pixels from
  // its left edge. This holds only while the row shows the whole day, so it comes before the zoom.
  aimX_ = row->x + int(double(aimedSecond_) * row->width / 86400.0);
  aimY_ = row->y + row->height / 2;
  // The later click uses this same point, so it depends on the zoom keeping the aimed second under
  // the pointer.
  display_.scroll(aimX_, aimY_, kZoomNotches);
  std::this_thread::sleep_for(1000ms);
  return true;
}

std::optional<double> ReplayClickRun::clickOnTheRecording() {
  using namespace std::chrono_literals;
  if (!signIn() || !openYesterdaysTimeline()) return std::nullopt;
  const std::optional<Rect> grid = widget(page_.prefix + "Grid");
  if (!grid) return missing("no grid");
  // The first cell of the 2 x 2 grid, inside its border and its bars.
  const Rect cell{grid->x + 8, grid->y + 30, grid->width / 2 - 16, grid->height / 2 - 60};
  // A grid of 800 x 600 gives an area of 384 x 240, of which 192 x 120 pixels are tested; the 0.15
  // below then takes more than 3456 saturated ones.
  const auto pictureShare = [&] { return screen_.share(cell.x, cell.y, cell.width, cell.height, saturated); };
  // A picture already there would end the wait at once and give a time near zero.
  if (pictureShare() > 0.05) return missing("the first cell shows a picture before the click");
  // The pointer rests on the recording before the click, as a user's does.
  display_.pointTo(aimX_, aimY_);
  std::this_thread::sleep_for(200ms);
  // The steady clock measures the wait, and the system clock gives a time of day to match with
  // logs. Both are read before the click, so sending it is part of the result.
  const auto pressed = Clock::now();
  const auto pressedAt = std::chrono::system_clock::now();
  display_.click(aimX_, aimY_);
  if (!waitUntil([&] { return pictureShare() > 0.15; }, 20s, 5ms)) {
    if (std::getenv("BENCH_KEEP_LOGS")) screen_.save(grid->x, grid->y, grid->width, grid->height, folder_ / "grid.ppm");
    return missing("no picture in the first cell");
  }
  // Taken before any file is written, so that saving marks does not add to the measured time.
  const double seconds = std::chrono::duration<double>(Clock::now() - pressed).count();
  // The press on the wall clock, to set beside the client's log lines.
  std::ofstream(folder_ / "click-times.txt") << "press " << wallClockText(pressedAt) << "\npicture after "
                                             << seconds << " s\n";
  if (std::getenv("BENCH_KEEP_LOGS")) screen_.save(grid->x, grid->y, grid->width, grid->height, folder_ / "picture.ppm");
  return seconds;
}

int runReplayClickBench(const ReplayClickBench& bench) {
  constexpr int kRuns = 5;
  const std::string program = "bench_" + bench.name;
  const std::optional<BenchDisplay> opened = openBenchDisplay(program.c_str());
  // Exit code 2 means no usable display; a client or baseline that failed gives 1.
  if (!opened) return 2;
  const DemoPrograms programs{DEMO_BACKEND_SCRIPT, DEMO_BIN_DIR, BASELINE_PROGRAM};
  // The process id keeps benches running at the same time out of each other's folders.
  const fs::path root = fs::temp_directory_path() / (program + "-" + std::to_string(::getpid()));

  std::vector<double> client;
  std::string logged;
  for (int run = 0; run < kRuns; ++run) {
    ReplayClickRun clickRun(*opened->input, *opened->screen, root / ("client-" + std::to_string(run)), bench.page,
                            bench.device, bench.aimedSecond);
    const std::optional<double> picture = clickRun.run();
    // The entry goes to the baseline's command line in single quotes.
    std::string entry = picture ? bench.logged(clickRun) : std::string();
    // A single quote inside the entry would end the quoted argument early, so such an entry is
    // treated as none.
    if (entry.find('\'') != std::string::npos) entry.clear();
    if (picture && entry.empty()) std::fprintf(stderr, "%s\n", bench.loggedMissing.c_str());
    // Reached for a missing picture as well as a missing entry; either ends the bench, so the
    // client's median always rests on all the runs.
    if (entry.empty()) {
      std::fprintf(stderr, "client run %d: no picture after the click (logs in %s)\n", run, root.c_str());
      return 1;
    }
    std::printf("client run %d: %.3f s from the click to the first picture (%s %s)\n", run, *picture,
                bench.loggedLabel.c_str(), entry.c_str());
    // Output to a pipe or file is held back in a buffer; flushing shows each run as it finishes.
    std::fflush(stdout);
    client.push_back(*picture);
    // Later entries are checked and printed, but the baseline gets the first run's.
    if (logged.empty()) logged = entry;
  }
  const std::vector<double> baseline = baselineRuns(
      programs, root / "baseline", kRuns, std::chrono::seconds(10), [&](const fs::path& config, const fs::path& data) {
        return "'" + config.string() + "' '" + (data / bench.baselineFixture).string() + "' " + bench.device + " '" +
               logged + "'";
      });
  for (size_t run = 0; run < baseline.size(); ++run)
    std::printf("baseline run %zu: %.3f s %s\n", run, baseline[run], bench.baselineSteps.c_str());
  // Has to come before the medians: it makes sure that the baseline list is complete and so not
  // empty.
  if (!finishBaseline(baseline, kRuns, root)) return 1;
  const double clientMedian = median(client), baselineMedian = median(baseline);
  std::printf("median client %.3f s, median baseline %.3f s\n", clientMedian, baselineMedian);
  // Above 1 the client is slower: 0.300 s against 0.250 s prints 1.20.
  std::printf("%s client/baseline ratio: %.2f\n", bench.name.c_str(), clientMedian / baselineMedian);
  return 0;
}

}  // namespace bench_demo
