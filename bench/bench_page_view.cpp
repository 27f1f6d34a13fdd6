/*
 * Runs the baseline as a child process and turns its printed totals into rates, and prepares a
 * bench's own process: an X display first, then the compositor. UseBenchDisplay changes the
 * environment, so it has to run before anything opens the display. Failures come back as false or
 * null, and the caller decides whether to stop.
 */
#include "bench_page_view.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "plugin/scene_compositor.h"
#include "scene/video_layout_manager.h"

namespace benchview {

bool RunBaselineChild(const std::string& self, const std::string& clip_path, int streams, int cell_width,
                      int cell_height, double warm_up_seconds, double measure_seconds, BaselineFigures* figures) {
  const std::string command = "'" + self + "' --baseline '" + clip_path + "' " + std::to_string(streams) + " " +
                              std::to_string(cell_width) + " " + std::to_string(cell_height) + " " +
                              std::to_string(warm_up_seconds) + " " + std::to_string(measure_seconds);
  FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) return false;
  double cpu = 0, seconds = 0;
  unsigned long long decoded = 0, converted = 0;
  // All four numbers must parse, and the duration must be positive because it divides below: 3 CPU
  // seconds over 6 seconds give 50 percent.
  const int read = std::fscanf(child, "%lf %lf %llu %llu", &cpu, &seconds, &decoded, &converted);
  pclose(child);
  if (read != 4 || seconds <= 0) return false;
  figures->cpuPercent = 100.0 * cpu / seconds;
  figures->decodedPerSecond = decoded / seconds;
  return true;
}

bool UseBenchDisplay(const char* program) {
  const char* display = std::getenv("CORVANE_TEST_DISPLAY");
  // An empty variable counts as unset; a given one replaces a DISPLAY already there.
  if (display != nullptr && *display != '\0') setenv("DISPLAY", display, 1);
  if (std::getenv("DISPLAY") != nullptr) return true;
  std::printf("%s: no X display (set CORVANE_TEST_DISPLAY or DISPLAY, or run under xvfb-run -a)\n", program);
  return false;
}

std::shared_ptr<player::Compositor> StartBenchCompositor(const char* program, uint32_t width, uint32_t height, uint32_t rate) {
  player::VideoLayoutManager::GetInstance()->SetCanvas(player::CanvasSettings{width, height, rate});
  // Read from /proc, so the folder depends neither on the working directory nor on how the program
  // was called.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  std::shared_ptr<player::Compositor> compositor = player::MakeSceneCompositor();
  if (!compositor->InitializeOBS(self.parent_path().string(), 96.0, "", "", {64, 16, 16})) {
    std::printf("%s: the compositor did not start\n", program);
    return nullptr;
  }
  return compositor;
}

}  // namespace benchview
