// The compositor without a GPU, against plain FFmpeg. The same 1080p H.264
// stream (see bench_compositor_clip.h) is pushed at 25 frames a second into
// N = 1, 4 and 16 camera sources of a page on a 1920 × 1080 canvas at 25 frames a
// second; the page texture goes the real way to the UI (the plugin's external
// textures) and a view pulls every picture at its size (1920 × 1080). Measured:
// process CPU, frames decoded, pictures delivered to the view, CPU per delivered
// picture, and the time to make each 1080p picture (p50, p95): its readback, or
// its composition for a page composed on the CPU (the share of those is printed
// too). The baseline runs
// in a separate process (this program with --baseline): decode, scale to the cell
// and convert to BGRA for the same N streams, CPU from getrusage of that process.
// Each N runs three times; the spread is the smallest and largest value. The idle
// compositor (started, nothing bound, no texture) is measured first. The last line
// gives the ratios project CPU / baseline CPU and the idle CPU.
// Arguments: the N to run (1, 4, 16; all when none). Needs an X display
// (CORVANE_TEST_DISPLAY or DISPLAY); `xvfb-run -a` gives one.
#include <obs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_compositor_clip.h"
#include "bench_page_view.h"
#include "engine/texture_registrar.h"
#include "plugin/scene_compositor.h"
#include "scene/scene_renderer.h"
#include "scene/source_entry.h"
#include "scene/source_types.h"
#include "scene/video_layout_manager.h"

extern "C" {
#include <libavutil/log.h>
}

int RunBaseline(int argc, char** argv);

namespace {

using Clock = std::chrono::steady_clock;
using benchclip::kRate;

constexpr int kCanvasWidth = 1920;
constexpr int kCanvasHeight = 1080;
constexpr double kWarmUpSeconds = 1.5;
constexpr double kMeasureSeconds = 4.0;
constexpr double kIdleSeconds = 3.0;
constexpr int kRepeats = 3;
// A run counts as keeping up when it reaches 98 % of the wanted rate (the window
// edges cut a picture or two).
constexpr double kKeepUp = 0.98;

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

using benchview::BenchView;


struct Run {
  double cpuPercent = 0;
  double picturesPerSecond = 0;
  double decodedPerSecond = 0;
  double cpuMsPerPicture = 0;
  double readbackP50Ms = 0;
  double readbackP95Ms = 0;
  double composedPercent = 0;  // pictures composed on the CPU
  uint32_t pictureWidth = 0;
  double baselineCpuPercent = 0;
  double baselineDecodedPerSecond = 0;
  double ratio = 0;
};

double Percentile(std::vector<uint32_t> samples, double share) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const size_t index = std::min(samples.size() - 1, static_cast<size_t>(share * (samples.size() - 1) + 0.5));
  return samples[index] / 1000.0;
}

std::shared_ptr<player::SceneRenderer> RendererOf(player::VideoLayoutManager& layouts, int64_t texture) {
  for (const auto& candidate : layouts.CopyRenderers()) {
    if (candidate->textureId == texture) return candidate;
  }
  return nullptr;
}

// The compositor side of one run.
void Compose(player::VideoLayoutManager& layouts, BenchView& view, const benchclip::Packets& clip, int streams,
             int layout_type, Run* run) {
  std::vector<obs_source_t*> sources;
  for (int position = 0; position < streams; ++position) {
    int32_t bound = position;
    obs_sceneitem_t* item = layouts.BindPlaySource("-bench-" + std::to_string(position), bound, 0);
    if (item == nullptr) continue;
    obs_source_t* source = obs_sceneitem_get_source(item);
    obs_data_t* settings = obs_source_get_settings(source);
    obs_data_set_int(settings, "decode_id", 27);
    obs_data_release(settings);
    sources.push_back(source);
  }
  layouts.SetLayoutType(0, layout_type);
  const int64_t texture = layouts.RenderRegisterScene2(0, layout_type, 0, 0);
  std::shared_ptr<player::SceneRenderer> renderer = RendererOf(layouts, texture);

  std::atomic<bool> stop{false};
  std::vector<std::thread> pushers;
  for (size_t s = 0; s < sources.size(); ++s) {
    pushers.emplace_back([&clip, &stop, source = sources[s], offset = s * 40 / sources.size()] {
      auto next = Clock::now() + std::chrono::milliseconds(offset);
      std::this_thread::sleep_until(next);
      for (size_t i = 0; !stop; ++i) {
        const std::vector<uint8_t>& packet = clip[i % clip.size()];
        const bool key = (i % kRate) == 0;
        corvane_frame_desc frame{static_cast<uint8_t>(key ? 0 : 1), static_cast<uint32_t>(packet.size()),
                                 CORVANE_FRAME_DECODE | (key ? CORVANE_FRAME_KEY : 0u), packet.data()};
        corvane_source_user_func(source, &frame, frame.length, 0, nullptr);
        next += std::chrono::microseconds(1'000'000 / kRate);
        std::this_thread::sleep_until(next);
      }
    });
  }
  auto decoded = [&sources] {
    uint64_t total = 0;
    for (obs_source_t* source : sources) {
      player::CameraCounters counters;
      if (player::CameraSourceCounters(source, &counters)) total += counters.decoded;
    }
    return total;
  };
  std::this_thread::sleep_for(std::chrono::duration<double>(kWarmUpSeconds));
  const size_t samples_before = renderer ? renderer->readbackSamplesUs().size() : 0;
  const player::RenderStats stats_before = renderer ? renderer->stats() : player::RenderStats{};
  const uint64_t delivered_before = view.delivered();
  const uint64_t decoded_before = decoded();
  const double cpu_before = benchclip::ProcessCpuSeconds();
  const auto started = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(kMeasureSeconds));
  const double cpu = benchclip::ProcessCpuSeconds() - cpu_before;
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  const uint64_t delivered = view.delivered() - delivered_before;
  const uint64_t decoded_frames = decoded() - decoded_before;
  std::vector<uint32_t> samples = renderer ? renderer->readbackSamplesUs() : std::vector<uint32_t>{};
  samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(std::min(samples_before, samples.size())));
  stop = true;
  for (std::thread& thread : pushers) thread.join();

  run->cpuPercent = 100.0 * cpu / seconds;
  run->picturesPerSecond = delivered / seconds;
  run->decodedPerSecond = decoded_frames / seconds;
  run->cpuMsPerPicture = delivered > 0 ? 1000.0 * cpu / delivered : 0;
  run->readbackP50Ms = Percentile(samples, 0.50);
  run->readbackP95Ms = Percentile(samples, 0.95);
  if (renderer) {
    const player::RenderStats stats = renderer->stats();
    const uint64_t made = stats.frames - stats_before.frames;
    run->composedPercent = made > 0 ? 100.0 * static_cast<double>(stats.composed - stats_before.composed) / made : 0;
  }
  run->pictureWidth = static_cast<uint32_t>(view.lastWidth());

  renderer.reset();
  bool done = false;
  layouts.UnRenderRegisterScene(texture, -1, [&done](bool) { done = true; });
  for (obs_source_t* source : sources) layouts.UpdateSourceFrameState(source, 0, player::kPlaceholderEmpty, "");
}

// The baseline of one run, in a child process.
void Baseline(const std::string& self, const std::string& clip_path, int streams, int cell_width, int cell_height,
              Run* run) {
  benchview::BaselineFigures figures;
  if (!benchview::RunBaselineChild(self, clip_path, streams, cell_width, cell_height, kWarmUpSeconds,
                                   kMeasureSeconds, &figures))
    return;
  run->baselineCpuPercent = figures.cpuPercent;
  run->baselineDecodedPerSecond = figures.decodedPerSecond;
}

struct Spread {
  double low, mid, high;
};

template <typename Get>
Spread SpreadOf(const std::vector<Run>& runs, Get get) {
  std::vector<double> values;
  for (const Run& run : runs) values.push_back(get(run));
  std::sort(values.begin(), values.end());
  return Spread{values.front(), values[values.size() / 2], values.back()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--baseline") == 0) return RunBaseline(argc, argv);
  if (!benchview::UseBenchDisplay("bench_compositor")) return 1;
  av_log_set_level(AV_LOG_ERROR);
  const benchclip::Packets clip = benchclip::EncodeClip();
  if (clip.size() != static_cast<size_t>(benchclip::kClipFrames)) {
    std::printf("bench_compositor: libx264 made %zu of %d frames\n", clip.size(), benchclip::kClipFrames);
    return 1;
  }
  size_t bytes = 0;
  for (const auto& packet : clip) bytes += packet.size();

  // The compositor's configuration folders and the clip go to a scratch folder.
  char scratch[] = "/tmp/bench_compositor.XXXXXX";
  if (mkdtemp(scratch) == nullptr) return 1;
  setenv("XDG_CONFIG_HOME", scratch, 1);
  const std::string clip_path = std::string(scratch) + "/clip.h264";
  if (!benchclip::WriteClip(clip_path, clip)) return 1;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();

  const std::shared_ptr<player::Compositor> compositor =
      benchview::StartBenchCompositor("bench_compositor", kCanvasWidth, kCanvasHeight, kRate);
  if (compositor == nullptr) return 1;
  player::VideoLayoutManager& layouts = *player::VideoLayoutManager::GetInstance();
  BenchView view(kCanvasWidth, kCanvasHeight);
  compositor->OnStarted(&view);

  std::printf("clip: %dx%d H.264, %d frames, %.0f kbit/s at %d fps; canvas %dx%d at %d fps; view pulls at %dx%d; "
              "%.1f s warm-up + %.0f s per run, %d runs per N\n",
              benchclip::kWidth, benchclip::kHeight, benchclip::kClipFrames,
              bytes * 8.0 / 1000.0 / (static_cast<double>(benchclip::kClipFrames) / kRate), kRate, kCanvasWidth,
              kCanvasHeight, kRate, kCanvasWidth, kCanvasHeight, kWarmUpSeconds, kMeasureSeconds, kRepeats);

  // Idle: started, nothing bound, no texture.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const double idle_before = benchclip::ProcessCpuSeconds();
  const auto idle_start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
  const double idle_percent = 100.0 * (benchclip::ProcessCpuSeconds() - idle_before) /
                              std::chrono::duration<double>(Clock::now() - idle_start).count();
  std::printf("idle compositor: CPU %5.1f%% of a core (load %s)\n", idle_percent, LoadAverage().c_str());

  struct Row {
    int streams;
    int layoutType;
    int cellWidth;
    int cellHeight;
  };
  std::vector<Row> rows = {{1, 0, 1920, 1080}, {4, 1, 960, 540}, {16, 7, 480, 270}};
  // Arguments name the N to run (all three when none).
  if (argc > 1) {
    std::vector<Row> chosen;
    for (int i = 1; i < argc; ++i) {
      for (const Row& row : rows) {
        if (row.streams == std::atoi(argv[i])) chosen.push_back(row);
      }
    }
    rows = chosen;
  }
  std::map<int, std::vector<Run>> runs;
  for (int repeat = 1; repeat <= kRepeats; ++repeat) {
    for (const Row& row : rows) {
      Run run;
      const std::string load_before = LoadAverage();
      Compose(layouts, view, clip, row.streams, row.layoutType, &run);
      Baseline(self, clip_path, row.streams, row.cellWidth, row.cellHeight, &run);
      run.ratio = run.baselineCpuPercent > 0 ? run.cpuPercent / run.baselineCpuPercent : 0;
      std::string marks;
      if (run.picturesPerSecond < kKeepUp * kRate) marks += " [fewer than 25 pictures/s]";
      if (run.decodedPerSecond < kKeepUp * kRate * row.streams) marks += " [fewer than 25·N frames decoded/s]";
      std::printf(
          "run %d N=%-2d project: CPU %6.1f%%, %5.1f pictures/s (%ux), %6.1f frames decoded/s, %6.2f ms CPU per "
          "picture, readback/composition p50 %5.2f ms p95 %5.2f ms (%.0f%% composed) | baseline: CPU %6.1f%%, %6.1f frames/s | ratio %5.2f | load "
          "%s -> %s%s\n",
          repeat, row.streams, run.cpuPercent, run.picturesPerSecond, run.pictureWidth, run.decodedPerSecond,
          run.cpuMsPerPicture, run.readbackP50Ms, run.readbackP95Ms, run.composedPercent, run.baselineCpuPercent,
          run.baselineDecodedPerSecond, run.ratio, load_before.c_str(), LoadAverage().c_str(), marks.c_str());
      std::fflush(stdout);
      runs[row.streams].push_back(run);
    }
  }
  std::string ratios;
  for (const Row& row : rows) {
    const std::vector<Run>& of = runs[row.streams];
    const Spread cpu = SpreadOf(of, [](const Run& r) { return r.cpuPercent; });
    const Spread base = SpreadOf(of, [](const Run& r) { return r.baselineCpuPercent; });
    const Spread pictures = SpreadOf(of, [](const Run& r) { return r.picturesPerSecond; });
    const Spread decoded = SpreadOf(of, [](const Run& r) { return r.decodedPerSecond; });
    const Spread p95 = SpreadOf(of, [](const Run& r) { return r.readbackP95Ms; });
    const Spread ratio = SpreadOf(of, [](const Run& r) { return r.ratio; });
    std::printf(
        "N=%-2d median (low-high): project CPU %.1f%% (%.1f-%.1f), baseline CPU %.1f%% (%.1f-%.1f), pictures/s %.1f "
        "(%.1f-%.1f), decoded/s %.1f (%.1f-%.1f), readback/composition p95 %.2f ms (%.2f-%.2f), ratio %.2f (%.2f-%.2f)%s\n",
        row.streams, cpu.mid, cpu.low, cpu.high, base.mid, base.low, base.high, pictures.mid, pictures.low,
        pictures.high, decoded.mid, decoded.low, decoded.high, p95.mid, p95.low, p95.high, ratio.mid, ratio.low,
        ratio.high, pictures.low < kKeepUp * kRate || decoded.low < kKeepUp * kRate * row.streams ? " [short]" : "");
    char text[64];
    std::snprintf(text, sizeof(text), "%sN=%d %.2f", ratios.empty() ? "" : ", ", row.streams, ratio.mid);
    ratios += text;
  }
  std::filesystem::remove_all(scratch);
  std::printf("ratios project CPU / baseline CPU (median of %d): %s; idle CPU %.1f%% of a core\n", kRepeats,
              ratios.c_str(), idle_percent);
  std::fflush(stdout);
  std::_Exit(0);  // the compositor is never shut down; skip its teardown at exit
}
