#include "device_player/capture_showing.h"

#include <obs.h>

#include <map>
#include <mutex>

#include "scene/source_types.h"
#include "scene/video_layout_manager.h"

namespace device_player {

namespace {

// The compositor picks a shown source's newest picture on each tick and keeps it
// only when the source is drawn before the next one; sources of shown pages are
// drawn by their page renderers. A source being prepared for a capture is drawn
// here (into a small scratch target) on a few ticks, which leaves its picture in
// the source for the capture to draw at any time.
constexpr int kDrawnTicks = 3;
constexpr uint32_t kScratchSide = 16;

struct TickDrawing {
  std::mutex mutex;
  std::map<obs_source_t*, int> ticksLeft;
  gs_texrender_t* scratch = nullptr;  // graphics thread only
  bool registered = false;
};

TickDrawing& Drawing() {
  static TickDrawing* drawing = new TickDrawing;  // used by the compositor's thread until the process ends
  return *drawing;
}

void DrawOnTick(void*, float) {
  TickDrawing& drawing = Drawing();
  std::lock_guard<std::mutex> guard(drawing.mutex);
  if (drawing.ticksLeft.empty()) return;
  obs_enter_graphics();
  if (drawing.scratch == nullptr) drawing.scratch = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
  for (auto it = drawing.ticksLeft.begin(); it != drawing.ticksLeft.end();) {
    obs_source_t* source = it->first;
    gs_texrender_reset(drawing.scratch);
    if (drawing.scratch != nullptr && gs_texrender_begin(drawing.scratch, kScratchSide, kScratchSide)) {
      const uint32_t width = obs_source_get_width(source);
      const uint32_t height = obs_source_get_height(source);
      gs_ortho(0.0f, static_cast<float>(width > 0 ? width : 1), 0.0f, static_cast<float>(height > 0 ? height : 1),
               -100.0f, 100.0f);
      obs_source_video_render(source);
      gs_texrender_end(drawing.scratch);
    }
    it = --it->second <= 0 ? drawing.ticksLeft.erase(it) : std::next(it);
  }
  obs_leave_graphics();
}

}  // namespace

void ShowForCapture(obs_source_t* source, obs_sceneitem_t* item) {
  if (source == nullptr) return;
  obs_enter_graphics();
  obs_source_inc_showing(source);
  vec2 bounds{};
  if (item != nullptr) obs_sceneitem_get_bounds(item, &bounds);
  obs_leave_graphics();
  {
    TickDrawing& drawing = Drawing();
    std::lock_guard<std::mutex> guard(drawing.mutex);
    drawing.ticksLeft[source] = kDrawnTicks;
    if (!drawing.registered) {
      obs_add_tick_callback(DrawOnTick, nullptr);
      drawing.registered = true;
    }
  }
  // A source not drawn lately hands its newest picture over again when it is.
  player::NoteCameraDrawSize(source, static_cast<uint32_t>(bounds.x), static_cast<uint32_t>(bounds.y));
}

void EndShowing(obs_source_t* source) {
  if (source == nullptr) return;
  {
    TickDrawing& drawing = Drawing();
    std::lock_guard<std::mutex> guard(drawing.mutex);
    drawing.ticksLeft.erase(source);
  }
  obs_enter_graphics();
  obs_source_dec_showing(source);
  obs_leave_graphics();
}

bool CaptureTicksDone(obs_source_t* source) {
  TickDrawing& drawing = Drawing();
  std::lock_guard<std::mutex> guard(drawing.mutex);
  return drawing.ticksLeft.find(source) == drawing.ticksLeft.end();
}

std::chrono::milliseconds CaptureWarmUp() {
  obs_video_info video{};
  if (!obs_get_video_info(&video) || video.fps_num == 0) return std::chrono::milliseconds(120);
  return std::chrono::milliseconds((kDrawnTicks + 1) * 1000 * video.fps_den / video.fps_num);
}

bool IsOnShownPage(obs_source_t* source) {
  obs_sceneitem_t* item = player::VideoLayoutManager::GetInstance()->FindSceneItemBySource(source, -1);
  if (item == nullptr) return false;
  obs_sceneitem_release(item);
  return player::CameraDrawnLately(source);
}

}  // namespace device_player
