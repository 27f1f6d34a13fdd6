// Per-cell zoom and pan: kept per mode, layout type and position, and drawn by
// every renderer that shows the cell, over the unzoomed cell and clipped to it.
#include <graphics/matrix4.h>
#include <obs.h>
#include <obs.hpp>

#include <algorithm>
#include <cmath>

#include "scene/scene_items.h"
#include "scene/scene_renderer.h"
#include "scene/source_types.h"
#include "scene/video_layout_manager.h"

namespace player {

namespace {

constexpr double kNoZoom = 1.001;
constexpr double kMaxZoom = 6.0;

}  // namespace

bool VideoLayoutManager::ViewportArgumentsValid(int32_t mode, int32_t layout_type, int32_t position) const {
  return ViewportTransforms::Valid(mode, layout_type, position) && position < pool().maxCount() &&
         CellsOfLayout(layout_type) > 0;
}

bool VideoLayoutManager::ResetSceneItemViewportTransform(int32_t mode, int32_t layout_type, int32_t position) {
  std::lock_guard<std::mutex> guard(sceneMutex_);
  return ResetViewportLocked(mode, layout_type, position);
}

namespace {

// Zoom is drawn by the renderers; an item keeps no crop of its own.
void ClearCrop(obs_sceneitem_t* item) {
  if (item == nullptr) return;
  obs_sceneitem_crop crop;
  obs_sceneitem_get_crop(item, &crop);
  if (crop.left != 0 || crop.top != 0 || crop.right != 0 || crop.bottom != 0) {
    const obs_sceneitem_crop none{};
    obs_sceneitem_set_crop(item, &none);
  }
}

}  // namespace

bool VideoLayoutManager::ResetViewportLocked(int32_t mode, int32_t layout_type, int32_t position) {
  if (!ViewportArgumentsValid(mode, layout_type, position)) return false;
  viewports_.Set(mode, layout_type, position, ViewportTransform{});
  ClearCrop(sceneItems_[mode][layout_type][position]);
  return true;
}

bool VideoLayoutManager::SetSceneItemViewportTransform(int32_t mode, int32_t layout_type, int32_t position,
                                                       double scale, double offset_x, double offset_y) {
  std::lock_guard<std::mutex> guard(sceneMutex_);
  // A zoom that is not a number would turn the cell's drawing into garbage.
  if (!std::isfinite(scale) || !std::isfinite(offset_x) || !std::isfinite(offset_y)) return false;
  if (!ViewportArgumentsValid(mode, layout_type, position)) return false;
  if (scale <= kNoZoom) return ResetViewportLocked(mode, layout_type, position);
  obs_sceneitem_t* item = sceneItems_[mode][layout_type][position];
  layout_geometry::Rect rect;
  if (item == nullptr || !GetCellRect(layout_type, position % CellsOfLayout(layout_type), &rect)) return false;
  ClearCrop(item);
  viewports_.Set(mode, layout_type, position, ViewportTransform{true, std::min(scale, kMaxZoom), offset_x, offset_y});
  return true;
}

std::vector<VideoLayoutManager::ZoomedCell> VideoLayoutManager::ZoomedCellsOf(const SceneRenderer& renderer, bool* busy) {
  std::vector<ZoomedCell> zoomed;
  const int32_t mode = renderer.mode;
  const int32_t layout_type = renderer.layoutType;
  const int32_t cells = CellsOfLayout(layout_type);
  if (!SourcePool::IsMode(mode) || cells < 1) return zoomed;
  // The render thread never waits for scene changes: a busy lock skips the zoom
  // for this pass.
  std::unique_lock<std::mutex> scene_lock(sceneMutex_, std::try_to_lock);
  if (busy != nullptr) *busy = !scene_lock.owns_lock();
  if (!scene_lock.owns_lock()) return zoomed;
  auto consider = [&](int32_t position, obs_sceneitem_t* item, int32_t cell) {
    const ViewportTransform zoom = viewports_.At(mode, layout_type, position);
    if (!zoom.set || zoom.scale <= kNoZoom || item == nullptr || !obs_sceneitem_visible(item)) return;
    layout_geometry::Rect rect;
    if (!GetCellRect(layout_type, cell, &rect) || rect.w <= 1.0f || rect.h <= 1.0f) return;
    obs_source_t* source = obs_source_get_ref(obs_sceneitem_get_source(item));
    if (source == nullptr) return;
    ZoomedCell entry{source, rect, std::clamp(zoom.scale, 1.0, kMaxZoom), zoom.offsetX, zoom.offsetY, {}};
    ItemDrawTransform(item, &entry.itemTransform);
    zoomed.push_back(std::move(entry));
  };
  if (renderer.rangeBase >= 0) {
    for (size_t i = 0; i < renderer.rangeCellItems.size(); ++i) {
      const int32_t position = renderer.rangeBase + static_cast<int32_t>(i);
      if (position < kPositions) consider(position, renderer.rangeCellItems[i], static_cast<int32_t>(i));
    }
  } else {
    const auto& items = sceneItems_[mode][layout_type];
    const int32_t max_count = pool().maxCount();
    for (int32_t position = 0; position < max_count; ++position) {
      if (GetPageScene(layout_type, mode, position / cells) != renderer.scene) continue;
      consider(position, items[position], position % cells);
    }
  }
  return zoomed;
}

// Inside the render pass (renderer lock held, graphics context entered).
// `scale` is target pixels per canvas pixel; the clip is in target pixels.
void SceneRenderer::DrawZoomedCells(float scale, int32_t width, int32_t height) {
  for (VideoLayoutManager::ZoomedCell& cell : manager_.ZoomedCellsOf(*this)) {
    const layout_geometry::Rect& rect = cell.rect;
    int x0 = std::max(static_cast<int>(std::floor(rect.x * scale)), 0);
    int y0 = std::max(static_cast<int>(std::floor(rect.y * scale)), 0);
    int x1 = std::min(static_cast<int>(std::ceil((rect.x + rect.w) * scale)), width);
    int y1 = std::min(static_cast<int>(std::ceil((rect.y + rect.h) * scale)), height);
    if (layoutType != 0) {  // keep the grid lines visible
      ++x0;
      ++y0;
      --x1;
      --y1;
    }
    if (x1 <= x0 || y1 <= y0) continue;
    const float center_x = rect.x + rect.w / 2.0f;
    const float center_y = rect.y + rect.h / 2.0f;
    const float zoom_scale = static_cast<float>(cell.scale);
    // The zoomed picture is drawn larger: its source keeps the detail for it.
    NoteCameraDrawSize(cell.source, static_cast<uint32_t>(std::ceil(rect.w * scale * zoom_scale)),
                       static_cast<uint32_t>(std::ceil(rect.h * scale * zoom_scale)));
    matrix4 matrix = cell.itemTransform;
    matrix4_translate3f(&matrix, &matrix, -center_x, -center_y, 0.0f);
    matrix4_scale3f(&matrix, &matrix, zoom_scale, zoom_scale, 1.0f);
    matrix4_translate3f(&matrix, &matrix, center_x + rect.w * static_cast<float>(cell.offsetX),
                        center_y + rect.h * static_cast<float>(cell.offsetY), 0.0f);
    const gs_rect clip{x0, y0, x1 - x0, y1 - y0};
    gs_set_scissor_rect(&clip);
    gs_enable_blending(false);  // camera pictures are opaque
    obs_source_inc_showing(cell.source);
    gs_matrix_push();
    gs_matrix_identity();
    gs_matrix_mul(&matrix);
    obs_source_video_render(cell.source);
    gs_matrix_pop();
    obs_source_dec_showing(cell.source);
    gs_enable_blending(true);
    gs_set_scissor_rect(nullptr);
  }
}

}  // namespace player
