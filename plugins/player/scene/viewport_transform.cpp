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

bool VideoLayoutManager::ViewportArgumentsValid(int32_t mode, int32_t layout_type, int32_t position,
                                                int32_t max_pool) {
  return mode >= 0 && mode < kModes && layout_geometry::IsLayoutType(layout_type) && position >= 0 &&
         position < max_pool && position < kPositions && CellsOfLayout(layout_type) > 0;
}

bool VideoLayoutManager::ResetSceneItemViewportTransform(int32_t mode, int32_t layout_type, int32_t position) {
  std::lock_guard<std::mutex> guard(sceneMutex_);
  return ResetViewportLocked(mode, layout_type, position);
}

bool VideoLayoutManager::ResetViewportLocked(int32_t mode, int32_t layout_type, int32_t position) {
  if (!ViewportArgumentsValid(mode, layout_type, position, maxPoolCount_)) return false;
  viewportTransforms_[mode][layout_type][position] = ViewportTransform{};
  obs_sceneitem_t* item = sceneItems_[mode][layout_type][position];
  if (item != nullptr) {
    obs_sceneitem_crop crop;
    obs_sceneitem_get_crop(item, &crop);
    if (crop.left != 0 || crop.top != 0 || crop.right != 0 || crop.bottom != 0) {
      const obs_sceneitem_crop none{};
      obs_sceneitem_set_crop(item, &none);
    }
  }
  return true;
}

bool VideoLayoutManager::SetSceneItemViewportTransform(int32_t mode, int32_t layout_type, int32_t position,
                                                       double scale, double offset_x, double offset_y) {
  std::lock_guard<std::mutex> guard(sceneMutex_);
  // A zoom that is not a number would turn the cell's drawing into garbage.
  if (!std::isfinite(scale) || !std::isfinite(offset_x) || !std::isfinite(offset_y)) return false;
  if (!ViewportArgumentsValid(mode, layout_type, position, maxPoolCount_)) return false;
  if (scale <= kNoZoom) return ResetViewportLocked(mode, layout_type, position);
  obs_sceneitem_t* item = sceneItems_[mode][layout_type][position];
  layout_geometry::Rect rect;
  if (item == nullptr || !GetCellRect(layout_type, position % CellsOfLayout(layout_type), &rect)) return false;
  obs_sceneitem_crop crop;
  obs_sceneitem_get_crop(item, &crop);
  if (crop.left != 0 || crop.top != 0 || crop.right != 0 || crop.bottom != 0) {
    const obs_sceneitem_crop none{};
    obs_sceneitem_set_crop(item, &none);
  }
  viewportTransforms_[mode][layout_type][position] = ViewportTransform{true, std::min(scale, kMaxZoom), offset_x, offset_y};
  return true;
}

ViewportTransform VideoLayoutManager::ViewportTransformAt(int32_t mode, int32_t layout_type, int32_t position) {
  std::lock_guard<std::mutex> guard(sceneMutex_);
  if (mode < 0 || mode >= kModes || !layout_geometry::IsLayoutType(layout_type) || position < 0 ||
      position >= kPositions) {
    return ViewportTransform{};
  }
  return viewportTransforms_[mode][layout_type][position];
}

// Inside the render pass (renderer lock held, graphics context entered).
// `scale` is target pixels per canvas pixel; the clip is in target pixels.
void SceneRenderer::DrawZoomedCells(float scale, int32_t width, int32_t height) {
  const int32_t cells = VideoLayoutManager::CellsOfLayout(layoutType);
  if (scene == nullptr || mode < 0 || mode >= VideoLayoutManager::kModes || cells < 1) return;
  struct Zoomed {
    OBSSourceAutoRelease source;
    matrix4 matrix;
    gs_rect clip;
  };
  std::vector<Zoomed> zoomed;
  {
    // The render thread never waits for scene changes: a busy lock skips the zoom
    // for this pass.
    std::unique_lock<std::mutex> scene_lock(manager_.sceneMutex_, std::try_to_lock);
    if (!scene_lock.owns_lock()) return;
    const auto& transforms = manager_.viewportTransforms_[mode][layoutType];
    auto consider = [&](int32_t position, obs_sceneitem_t* item, int32_t cell) {
      const ViewportTransform& zoom = transforms[position];
      if (!zoom.set || zoom.scale <= kNoZoom || item == nullptr || !obs_sceneitem_visible(item)) return;
      layout_geometry::Rect rect;
      if (!manager_.GetCellRect(layoutType, cell, &rect) || rect.w <= 1.0f || rect.h <= 1.0f) return;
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
      if (x1 <= x0 || y1 <= y0) return;
      obs_source_t* source = obs_source_get_ref(obs_sceneitem_get_source(item));
      if (source == nullptr) return;
      const float center_x = rect.x + rect.w / 2.0f;
      const float center_y = rect.y + rect.h / 2.0f;
      const float zoom_scale = static_cast<float>(std::clamp(zoom.scale, 1.0, kMaxZoom));
      // The zoomed picture is drawn larger: its source keeps the detail for it.
      NoteCameraDrawSize(obs_sceneitem_get_source(item), static_cast<uint32_t>(std::ceil(rect.w * scale * zoom_scale)),
                         static_cast<uint32_t>(std::ceil(rect.h * scale * zoom_scale)));
      Zoomed entry{source, {}, gs_rect{x0, y0, x1 - x0, y1 - y0}};
      ItemDrawTransform(item, &entry.matrix);
      matrix4_translate3f(&entry.matrix, &entry.matrix, -center_x, -center_y, 0.0f);
      matrix4_scale3f(&entry.matrix, &entry.matrix, zoom_scale, zoom_scale, 1.0f);
      matrix4_translate3f(&entry.matrix, &entry.matrix,
                          center_x + rect.w * static_cast<float>(zoom.offsetX),
                          center_y + rect.h * static_cast<float>(zoom.offsetY), 0.0f);
      zoomed.push_back(std::move(entry));
    };
    if (rangeBase >= 0) {
      for (size_t i = 0; i < rangeCellItems.size(); ++i) {
        const int32_t position = rangeBase + static_cast<int32_t>(i);
        if (position < VideoLayoutManager::kPositions) consider(position, rangeCellItems[i], static_cast<int32_t>(i));
      }
    } else {
      const auto& items = manager_.sceneItems_[mode][layoutType];
      for (int32_t position = 0; position < manager_.maxPoolCount_; ++position) {
        if (manager_.GetPageScene(layoutType, mode, position / cells) != scene) continue;
        consider(position, items[position], position % cells);
      }
    }
  }
  for (Zoomed& entry : zoomed) {
    gs_set_scissor_rect(&entry.clip);
    obs_source_inc_showing(entry.source);
    gs_matrix_push();
    gs_matrix_identity();
    gs_matrix_mul(&entry.matrix);
    obs_source_video_render(entry.source);
    gs_matrix_pop();
    obs_source_dec_showing(entry.source);
    gs_set_scissor_rect(nullptr);
  }
}

}  // namespace player
