// How long a camera's first picture takes to reach the UI: from pushing a
// source's first frame (the 1080p key frame of the compositor benchmark's clip)
// to the first page picture the view pulls that shows it, on the product's canvas
// (1920 × 1080 at 30 pictures a second) and page (nine cells, a view of 908 × 511).
// Each trial binds a source to a cell, waits a random part of a second (so that
// the push falls anywhere between two ticks), pushes the frame, and watches the
// cell in every picture the view pulls until it changes. The road with the passes
// made at once for first pictures and the road without them (the ticks alone)
// take turns in the same run, for a page composed on the CPU and for a page the
// graphics library draws (one cell zoomed). Printed per road: the median and 90th
// percentile of push → picture and of decoded → picture (the hand-over alone);
// the last lines give the ratios new / old road and against the tick.
// Arguments: the trials per road (20 when none). Needs an X display
// (CORVANE_TEST_DISPLAY or DISPLAY); `xvfb-run -a` gives one.
#include <obs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_compositor_clip.h"
#include "bench_page_view.h"
#include "plugin/scene_compositor.h"
#include "scene/pass_requests.h"
#include "scene/source_entry.h"
#include "scene/source_types.h"
#include "scene/video_layout_manager.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCanvasWidth = 1920;
constexpr int kCanvasHeight = 1080;
constexpr int kCanvasRate = 30;
constexpr int kViewWidth = 908;
constexpr int kViewHeight = 511;
constexpr int kLayoutType = 4;  // the default page of nine cells
constexpr int kSamplesPerSide = 8;
constexpr int kChangedLevels = 24;
constexpr auto kTimeOut = std::chrono::seconds(3);

double Ms(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// Watches one cell of the pulled pictures: `Arm` takes the cell's look from the
// newest picture, and the first later picture whose cell differs is noted.
class CellWatch {
 public:
  void OnPicture(const engine::PixelBuffer& picture) {
    std::lock_guard<std::mutex> guard(mutex_);
    newest_.assign(picture.buffer, picture.buffer + picture.width * picture.height * 4);
    width_ = picture.width;
    height_ = picture.height;
    if (!armed_ || seen_ || base_.empty()) return;
    const std::vector<int> now = Sample();
    int changed = 0;
    for (size_t i = 0; i < now.size(); ++i) {
      if (std::abs(now[i] - base_[i]) > kChangedLevels) ++changed;
    }
    if (changed * 4 >= static_cast<int>(now.size())) {  // a quarter of the samples or more
      seen_ = true;
      seenAt_ = Clock::now();
    }
  }
  // False when no picture was pulled yet.
  bool Arm(layout_geometry::Rect cell) {
    std::lock_guard<std::mutex> guard(mutex_);
    cell_ = cell;
    base_ = Sample();
    armed_ = !base_.empty();
    seen_ = false;
    return armed_;
  }
  bool seen(Clock::time_point* at) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (seen_) *at = seenAt_;
    return seen_;
  }
  void Disarm() {
    std::lock_guard<std::mutex> guard(mutex_);
    armed_ = false;
  }

 private:
  // Grey levels of the newest picture on a grid inside the cell.
  std::vector<int> Sample() const {
    std::vector<int> out;
    if (newest_.empty()) return out;
    for (int row = 0; row < kSamplesPerSide; ++row) {
      for (int column = 0; column < kSamplesPerSide; ++column) {
        const double fx = (cell_.x + cell_.w * (column + 0.5) / kSamplesPerSide) / kCanvasWidth;
        const double fy = (cell_.y + cell_.h * (row + 0.5) / kSamplesPerSide) / kCanvasHeight;
        const size_t x = std::min(width_ - 1, static_cast<size_t>(fx * width_));
        const size_t y = std::min(height_ - 1, static_cast<size_t>(fy * height_));
        const uint8_t* pixel = newest_.data() + (y * width_ + x) * 4;
        out.push_back(pixel[0] + pixel[1] + pixel[2]);
      }
    }
    return out;
  }

  std::mutex mutex_;
  layout_geometry::Rect cell_{};
  std::vector<uint8_t> newest_;  // a copy of the newest picture pulled
  size_t width_ = 0;
  size_t height_ = 0;
  std::vector<int> base_;
  bool armed_ = false;
  bool seen_ = false;
  Clock::time_point seenAt_;
};

struct Trial {
  double pushToPicture = 0;     // ms
  double decodedToPicture = 0;  // ms
};

struct Road {
  const char* name;
  bool atOnce;  // passes made at once for first pictures
  bool drawn;   // the page drawn by the graphics library (a zoomed cell)
  std::vector<Trial> trials;
};

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(share * (values.size() - 1) + 0.5))];
}

// One trial: false when the picture did not show up.
bool RunTrial(player::VideoLayoutManager& layouts, CellWatch& watch, const std::vector<uint8_t>& key_frame,
              Road& road, int index, std::mt19937& random) {
  const int cells = layout_geometry::CellsOfLayout(kLayoutType);
  int32_t position = index % cells;
  const int32_t wanted = position;
  obs_sceneitem_t* item = layouts.BindPlaySource("-first-picture-" + std::to_string(index), position, 0);
  if (item == nullptr || position != wanted) return false;
  obs_source_t* source = obs_sceneitem_get_source(item);
  obs_data_t* settings = obs_source_get_settings(source);
  obs_data_set_int(settings, "decode_id", 27);
  obs_data_release(settings);
  if (road.drawn && !layouts.SetSceneItemViewportTransform(0, kLayoutType, position, 1.5, 0, 0)) return false;
  layout_geometry::Rect cell{};
  if (!layouts.GetCellRect(kLayoutType, position, &cell)) return false;
  // Settled (the graphics library's warm-up passes of a drawn page included), then
  // a random phase against the ticks.
  std::uniform_int_distribution<int> phase(0, 1000 / kCanvasRate);
  std::this_thread::sleep_for(std::chrono::milliseconds(400 + phase(random)));
  player::PassRequests::SetFirstPicturePasses(road.atOnce);
  if (!watch.Arm(cell)) return false;
  player::CameraCounters before;
  if (!player::CameraSourceCounters(source, &before)) return false;
  const Clock::time_point pushed = Clock::now();
  corvane_frame_desc frame{0, static_cast<uint32_t>(key_frame.size()), CORVANE_FRAME_DECODE | CORVANE_FRAME_KEY,
                           key_frame.data()};
  corvane_source_user_func(source, &frame, frame.length, 0, nullptr);
  Clock::time_point decoded{};
  Clock::time_point shown{};
  bool seen = false;
  while (Clock::now() - pushed < kTimeOut) {
    player::CameraCounters counters;
    if (decoded == Clock::time_point{} && player::CameraSourceCounters(source, &counters) && counters.shown > before.shown) {
      decoded = Clock::now();
    }
    if (watch.seen(&shown)) {
      seen = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  watch.Disarm();
  if (seen) {
    if (decoded == Clock::time_point{} || decoded > shown) decoded = shown;
    road.trials.push_back(Trial{Ms(shown - pushed), Ms(shown - decoded)});
  }
  if (road.drawn) (void)layouts.ResetSceneItemViewportTransform(0, kLayoutType, position);
  layouts.UpdateSourceFrameState(source, 0, player::kPlaceholderEmpty, "");
  return seen;
}

}  // namespace

int main(int argc, char** argv) {
  if (!benchview::UseBenchDisplay("bench_first_picture")) return 1;
  const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  av_log_set_level(AV_LOG_ERROR);
  const benchclip::Packets clip = benchclip::EncodeClip();
  if (clip.empty()) {
    std::printf("bench_first_picture: libx264 made no frames\n");
    return 1;
  }
  char scratch[] = "/tmp/bench_first_picture.XXXXXX";
  if (mkdtemp(scratch) == nullptr) return 1;
  setenv("XDG_CONFIG_HOME", scratch, 1);
  const std::shared_ptr<player::Compositor> compositor =
      benchview::StartBenchCompositor("bench_first_picture", kCanvasWidth, kCanvasHeight, kCanvasRate);
  if (compositor == nullptr) return 1;
  player::VideoLayoutManager& layouts = *player::VideoLayoutManager::GetInstance();
  benchview::BenchView view(kViewWidth, kViewHeight);
  CellWatch watch;
  view.SetPulledHook([&watch](int64_t, const engine::PixelBuffer& picture) { watch.OnPicture(picture); });
  compositor->OnStarted(&view);
  layouts.SetLayoutType(0, kLayoutType);
  const int64_t texture = layouts.RenderRegisterScene2(0, kLayoutType, 0, 0);
  if (texture < 0) {
    std::printf("bench_first_picture: no page texture\n");
    return 1;
  }
  std::printf("first frame: %dx%d H.264 key frame of %zu bytes; canvas %dx%d at %d fps (a tick is %.1f ms); view "
              "%dx%d; %d trials per road\n",
              benchclip::kWidth, benchclip::kHeight, clip[0].size(), kCanvasWidth, kCanvasHeight, kCanvasRate,
              1000.0 / kCanvasRate, kViewWidth, kViewHeight, trials);

  std::vector<Road> roads = {{"composed page, ticks only", false, false, {}},
                             {"composed page, at once", true, false, {}},
                             {"drawn page, ticks only", false, true, {}},
                             {"drawn page, at once", true, true, {}}};
  std::mt19937 random(12345);
  int missed = 0;
  for (int index = 0; index < trials; ++index) {
    for (Road& road : roads) {
      if (!RunTrial(layouts, watch, clip[0], road, index, random)) ++missed;
    }
  }
  player::PassRequests::SetFirstPicturePasses(true);

  const double tick = 1000.0 / kCanvasRate;
  std::vector<double> medians;
  for (const Road& road : roads) {
    std::vector<double> push, handover;
    for (const Trial& trial : road.trials) {
      push.push_back(trial.pushToPicture);
      handover.push_back(trial.decodedToPicture);
    }
    medians.push_back(Percentile(handover, 0.5));
    std::printf("%-26s push -> picture p50 %6.1f ms p90 %6.1f ms | decoded -> picture p50 %6.1f ms p90 %6.1f ms "
                "(%.2f ticks) | %zu trials\n",
                road.name, Percentile(push, 0.5), Percentile(push, 0.9), Percentile(handover, 0.5),
                Percentile(handover, 0.9), Percentile(handover, 0.5) / tick, road.trials.size());
  }
  if (missed > 0) std::printf("%d trials showed no picture within %lld s\n", missed, (long long)kTimeOut.count());
  std::printf("decoded -> picture, at once / ticks only (medians): composed page %.2f, drawn page %.2f\n",
              medians[0] > 0 ? medians[1] / medians[0] : 0, medians[2] > 0 ? medians[3] / medians[2] : 0);
  std::fflush(stdout);
  std::filesystem::remove_all(scratch);
  std::_Exit(0);  // the compositor is never shut down; skip its teardown at exit
}
