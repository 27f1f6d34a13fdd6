// The whole live road against plain FFmpeg. N = 1, 4 and 16 camsim cameras (camsim
// in its own process) stream 640 × 360 H.264 at 25 frames a second; each goes
// through the P2P engine, a device player's live source and loop, the camera
// source's decoder and the compositor into the page texture of the 1-, 4- or
// 16-cell layout on a 1920 × 1080 canvas, and a view pulls the page at each frame
// notice. Measured: this process's CPU, pictures delivered, frames decoded. The
// baseline runs in a separate process (this program with --baseline, the
// compositor benchmark's baseline): decoding of the same stream (recorded from
// camsim in this run), scaling to the cell and conversion to BGRA, N streams.
// Each N runs three times. The last line gives the ratio project CPU / baseline
// CPU per N (goal: at most 1.3). Arguments: the N to run (all when none), and
// --no-page to leave the page texture out (the road up to the decoded pictures:
// P2P, sources, device loops, decoders). Needs an X display (CORVANE_TEST_DISPLAY
// or DISPLAY).
#include <obs.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_compositor_clip.h"
#include "bench_page_view.h"
#include "camsim_fixture.h"
#include "device_player/ruv_device.h"
#include "engine/texture_registrar.h"
#include "p2p/app_source.h"
#include "p2p/command_wire.h"
#include "p2p/p2p_client.h"
#include "plugin/scene_compositor.h"
#include "scene/source_types.h"
#include "scene/video_layout_manager.h"

extern "C" {
#include <libavutil/log.h>
}

int RunBaseline(int argc, char** argv);

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCanvasWidth = 1920;
constexpr int kCanvasHeight = 1080;
constexpr int kRate = benchclip::kRate;  // camsim streams at the baseline's rate
constexpr int kStreamWidth = 640;
constexpr int kStreamHeight = 360;
constexpr int kBitrate = 600000;
constexpr int kCameras = 16;
constexpr double kWarmUpSeconds = 2.0;
constexpr double kMeasureSeconds = 4.0;
constexpr int kRepeats = 3;

using benchview::BenchView;


std::string CameraId(int i) { return "CAM" + std::to_string(i); }

// A client handle on a camsim camera, logged in, its video started.
int64_t ConnectCamera(const testsupport::CamsimFixture& camsim, int i) {
  int64_t handle = 0;
  if (p2p_client_create(CameraId(i).c_str(), &handle) != P2P_OK) return 0;
  if (p2p_client_connect(handle, camsim.initString().c_str(), 5000) != P2P_OK) return 0;
  for (const std::string& message :
       {p2p::wire::encodeCommand(p2p::wire::kRequestLogin, p2p::wire::encodeLogin("admin", "pw")),
        p2p::wire::encodeCommand(p2p::wire::kRequestCgi, "livestream.cgi?streamid=10&substream=1&")}) {
    p2p_client_write(handle, 0, message.data(), static_cast<int>(message.size()));
  }
  return handle;
}

// Two seconds of camera 0's stream from its first key frame, for the baseline.
benchclip::Packets RecordStream(const testsupport::CamsimFixture& camsim) {
  benchclip::Packets packets;
  int64_t handle = ConnectCamera(camsim, 0);
  void* arguments[] = {&handle};
  app_source_ptr source = app_source_create(APP_SOURCE_LIVE, arguments, 1, nullptr);
  if (!source) return packets;
  app_source_start(source.get());
  const auto until = Clock::now() + std::chrono::seconds(10);
  app_source_frame frame;
  while (packets.size() < static_cast<size_t>(2 * kRate) && Clock::now() < until) {
    if (app_source_video_read(source.get(), &frame) <= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    if (packets.empty() && frame.head.type != 0) continue;
    packets.push_back(frame.payload);
  }
  app_source_destroy(source.get());
  p2p_client_destroy(handle);
  return packets;
}

struct Run {
  double cpuPercent = 0;
  double picturesPerSecond = 0;
  double decodedPerSecond = 0;
  double baselineCpuPercent = 0;
  double baselineDecodedPerSecond = 0;
  double ratio = 0;
};

void LiveRoad(const testsupport::CamsimFixture& camsim, player::VideoLayoutManager& layouts, BenchView& view,
              int streams, int layout_type, bool page, Run* run) {
  layouts.SetLayoutType(0, layout_type);
  std::vector<int64_t> handles;
  std::vector<std::shared_ptr<device_player::RUVDevice>> devices;
  std::atomic<int> bound{0};
  for (int i = 0; i < streams; ++i) {
    const int64_t handle = ConnectCamera(camsim, i);
    handles.push_back(handle);
    auto device = std::make_shared<device_player::RUVDevice>(handle);
    (void)device->LivePlay(
        {i},
        [&bound](const std::string& event, int64_t, int64_t, int32_t, int32_t) {
          if (event == "LivePlayOK") bound.fetch_add(1);
          return 0;
        },
        -1);
    devices.push_back(device);
  }
  const int64_t texture = page ? layouts.RenderRegisterScene2(0, layout_type, 0, 0) : -1;
  auto decoded = [&layouts, streams] {
    uint64_t total = 0;
    for (int p = 0; p < streams; ++p) {
      player::CameraCounters counters;
      if (player::CameraSourceCounters(layouts.SourceAt(0, p), &counters)) total += counters.decoded;
    }
    return total;
  };
  std::this_thread::sleep_for(std::chrono::duration<double>(kWarmUpSeconds));
  const uint64_t delivered_before = view.delivered();
  const uint64_t decoded_before = decoded();
  const double cpu_before = benchclip::ProcessCpuSeconds();
  const auto started = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(kMeasureSeconds));
  const double cpu = benchclip::ProcessCpuSeconds() - cpu_before;
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  run->cpuPercent = 100.0 * cpu / seconds;
  run->picturesPerSecond = (view.delivered() - delivered_before) / seconds;
  run->decodedPerSecond = (decoded() - decoded_before) / seconds;
  if (bound.load() < streams) std::printf("  only %d of %d cells bound\n", bound.load(), streams);
  for (auto& device : devices) device->QuitLivePlay(-1, 0);
  devices.clear();
  for (int64_t handle : handles) p2p_client_destroy(handle);
  if (texture >= 0) layouts.UnRenderRegisterScene(texture, -1, [](bool) {});
}

void Baseline(const std::string& self, const std::string& clip_path, int streams, int cell_width, int cell_height,
              Run* run) {
  benchview::BaselineFigures figures;
  if (!benchview::RunBaselineChild(self, clip_path, streams, cell_width, cell_height, kWarmUpSeconds,
                                   kMeasureSeconds, &figures))
    return;
  run->baselineCpuPercent = figures.cpuPercent;
  run->baselineDecodedPerSecond = figures.decodedPerSecond;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--baseline") == 0) return RunBaseline(argc, argv);
  if (!benchview::UseBenchDisplay("bench_live_road")) return 1;
  av_log_set_level(AV_LOG_ERROR);
  char scratch[] = "/tmp/bench_live_road.XXXXXX";
  if (mkdtemp(scratch) == nullptr) return 1;
  setenv("XDG_CONFIG_HOME", scratch, 1);

  nlohmann::json cameras = nlohmann::json::array();
  for (int i = 0; i < kCameras; ++i) {
    cameras.push_back(
        {{"id", CameraId(i)},
         {"password", "pw"},
         {"media", {{"width", kStreamWidth}, {"height", kStreamHeight}, {"fps", kRate}, {"bitrate", kBitrate}}}});
  }
  std::string error;
  auto camsim = testsupport::CamsimFixture::start({{"devices", cameras}}, &error);
  if (!camsim) {
    std::printf("bench_live_road: camsim did not start: %s\n", error.c_str());
    return 1;
  }
  const benchclip::Packets clip = RecordStream(*camsim);
  const std::string clip_path = std::string(scratch) + "/stream.h264";
  if (clip.size() != static_cast<size_t>(2 * kRate) || !benchclip::WriteClip(clip_path, clip)) {
    std::printf("bench_live_road: recorded %zu of %d frames from camsim\n", clip.size(), 2 * kRate);
    return 1;
  }
  size_t bytes = 0;
  for (const auto& packet : clip) bytes += packet.size();
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();

  const std::shared_ptr<player::Compositor> compositor =
      benchview::StartBenchCompositor("bench_live_road", kCanvasWidth, kCanvasHeight, kRate);
  if (compositor == nullptr) return 1;
  player::VideoLayoutManager& layouts = *player::VideoLayoutManager::GetInstance();
  BenchView view(kCanvasWidth, kCanvasHeight);
  compositor->OnStarted(&view);
  std::printf(
      "stream: camsim %dx%d H.264 at %d fps (%.0f kbit/s), camsim in its own process; canvas %dx%d at %d fps; "
      "view pulls at %dx%d per frame notice; %.1f s warm-up + %.0f s per run, %d runs per N\n",
      kStreamWidth, kStreamHeight, kRate, bytes * 8.0 / 1000.0 / 2.0, kCanvasWidth, kCanvasHeight, kRate, kCanvasWidth,
      kCanvasHeight, kWarmUpSeconds, kMeasureSeconds, kRepeats);

  struct Row {
    int streams;
    int layoutType;
    int cellWidth;
    int cellHeight;
  };
  std::vector<Row> rows = {{1, 0, 1920, 1080}, {4, 1, 960, 540}, {16, 7, 480, 270}};
  bool page = true;
  std::vector<Row> chosen;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-page") == 0) page = false;
    for (const Row& row : rows) {
      if (row.streams == std::atoi(argv[i])) chosen.push_back(row);
    }
  }
  if (!chosen.empty()) rows = chosen;
  if (!page) std::printf("without the page texture: the road up to the decoded pictures\n");
  std::map<int, std::vector<Run>> runs;
  for (int repeat = 1; repeat <= kRepeats; ++repeat) {
    for (const Row& row : rows) {
      Run run;
      LiveRoad(*camsim, layouts, view, row.streams, row.layoutType, page, &run);
      Baseline(self, clip_path, row.streams, row.cellWidth, row.cellHeight, &run);
      run.ratio = run.baselineCpuPercent > 0 ? run.cpuPercent / run.baselineCpuPercent : 0;
      std::printf(
          "run %d N=%-2d project: CPU %6.1f%%, %5.1f pictures/s, %6.1f frames decoded/s | baseline: CPU "
          "%6.1f%%, %6.1f frames/s | ratio %5.2f\n",
          repeat, row.streams, run.cpuPercent, run.picturesPerSecond, run.decodedPerSecond, run.baselineCpuPercent,
          run.baselineDecodedPerSecond, run.ratio);
      std::fflush(stdout);
      runs[row.streams].push_back(run);
    }
  }
  std::string ratios;
  for (const Row& row : rows) {
    std::vector<double> values;
    for (const Run& run : runs[row.streams]) values.push_back(run.ratio);
    char text[64];
    std::snprintf(text, sizeof(text), "%sN=%d %.2f", ratios.empty() ? "" : ", ", row.streams, Median(values));
    ratios += text;
  }
  std::filesystem::remove_all(scratch);
  std::printf("ratios project CPU / baseline CPU (median of %d, goal <= 1.3): %s\n", kRepeats, ratios.c_str());
  std::fflush(stdout);
  camsim.reset();  // ended here: the exit below skips every destructor
  std::_Exit(0);  // the compositor is never shut down; skip its teardown at exit
}
