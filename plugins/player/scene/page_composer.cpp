/*
 * Turns a scene into a page picture on the CPU in two steps. Planning walks the visible items,
 * converts canvas coordinates to target pixels and takes a shared reference to each camera's
 * picture, and gives up on anything it cannot reproduce. Composing then works from the plan alone,
 * without touching the scene. It compares the plan with the marks left in the page by the previous
 * composition to choose between a full redraw and single cells, so pixels, size and marks of a
 * page must change together.
 */
#include "scene/page_composer.h"

#include <obs.h>

#include <libyuv/scale_argb.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "scene/frame_output.h"
#include "scene/scene_items.h"

namespace player {

namespace {

constexpr uint8_t kOpaqueBlack[4] = {0, 0, 0, 255};

// Pixels whose centres lie in [from, to), within [0, limit].
bool PixelSpan(double from, double to, int32_t limit, int32_t* first, int32_t* end) {
  // A pixel n has its centre at n + 0.5. From 10.5 to 20.5 gives ceil(10) = 10 and ceil(20) = 20,
  // so pixels 10 to 19: a centre on the left edge counts, one on the right edge does not.
  // Rectangles sharing an edge therefore neither overlap nor leave a gap.
  const double a = std::ceil(from - 0.5);
  const double b = std::ceil(to - 0.5);
  // An overhang of less than half a pixel covers no centre outside the page and passes, which also
  // absorbs floating-point error. Drawing relies on this check, since it does not test bounds
  // again.
  if (a < 0 || b > limit) return false;
  *first = static_cast<int32_t>(a);
  *end = static_cast<int32_t>(b);
  return true;
}

bool RectOf(double x, double y, double w, double h, const PagePlan& plan, PixelRect* out) {
  return PixelSpan(x, x + w, static_cast<int32_t>(plan.width), &out->x0, &out->x1) &&
         PixelSpan(y, y + h, static_cast<int32_t>(plan.height), &out->y0, &out->y1);
}

// Rectangles that do not meet give reversed edges, which empty() reports, so callers test that
// before drawing.
PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  return PixelRect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

bool PlanCamera(obs_sceneitem_t* item, obs_source_t* source, float scale, PagePlan* plan) {
  obs_transform_info info;
  obs_sceneitem_get_info(item, &info);
  // The arithmetic below holds only for an unrotated item positioned by its top left corner, with
  // its picture fitted inside and centred. Any other transform fails the whole plan.
  if (info.rot != 0.0f || info.alignment != (OBS_ALIGN_LEFT | OBS_ALIGN_TOP) ||
      info.bounds_type != OBS_BOUNDS_SCALE_INNER || info.bounds_alignment != OBS_ALIGN_CENTER) {
    return false;
  }
  PageLayer layer;
  layer.kind = PageLayer::Kind::kCamera;
  if (!RectOf(info.pos.x * scale, info.pos.y * scale, info.bounds.x * scale, info.bounds.y * scale, *plan,
              &layer.bounds)) {
    return false;
  }
  // Told before the picture is fetched and also when there is none yet. The size is rounded up, so
  // a cell 213.3 pixels wide is announced as 214.
  NoteCameraComposeSize(source, static_cast<uint32_t>(std::ceil(info.bounds.x * scale)),
                        static_cast<uint32_t>(std::ceil(info.bounds.y * scale)));
  layer.picture = CameraPictureOf(source);
  if (layer.picture != nullptr && layer.picture->width > 0 && layer.picture->height > 0) {
    const double width = layer.picture->width;
    const double height = layer.picture->height;
    // The smaller ratio keeps the whole picture inside. For 1280x720 in a 400x300 cell it is
    // min(0.3125, 0.4167) = 0.3125, giving 400x225 with 37.5 left above and below.
    const double fit = std::min(info.bounds.x / width, info.bounds.y / height);
    const double x = info.pos.x + (info.bounds.x - width * fit) / 2.0;
    const double y = info.pos.y + (info.bounds.y - height * fit) / 2.0;
    if (!RectOf(x * scale, y * scale, width * fit * scale, height * fit * scale, *plan, &layer.placed)) return false;
  }
  // A picture that covers no pixel centre is dropped, so a layer with a picture has a target of at
  // least one pixel, as DrawPicture needs.
  if (layer.placed.empty()) layer.picture = nullptr;
  plan->layers.push_back(std::move(layer));
  return true;
}

bool PlanGrid(obs_sceneitem_t* item, obs_source_t* source, float scale, PagePlan* plan) {
  obs_transform_info info;
  obs_sceneitem_get_info(item, &info);
  if (info.rot != 0.0f || info.alignment != (OBS_ALIGN_LEFT | OBS_ALIGN_TOP) || info.bounds_type != OBS_BOUNDS_NONE) {
    return false;
  }
  std::vector<GridCellBox> cells;
  PageLayer layer;
  layer.kind = PageLayer::Kind::kGrid;
  if (!GridBordersOf(source, &cells, &layer.argb)) return true;  // draws nothing
  // One canvas pixel, but never thinner than a pixel of a smaller picture.
  const double line = std::max(1.0, 1.0 / scale);
  // Takes a strip in the grid's own coordinates and applies the item's scale and position, then
  // the page scale. A strip without any pixel centre is skipped and still counts as success; only
  // one reaching outside the page fails.
  auto add = [&](double x, double y, double w, double h) {
    PixelRect rect;
    const double sx = info.scale.x * scale;
    const double sy = info.scale.y * scale;
    if (!RectOf((info.pos.x + x * info.scale.x) * scale, (info.pos.y + y * info.scale.y) * scale, w * sx, h * sy,
                *plan, &rect)) {
      return false;
    }
    if (!rect.empty()) layer.lines.push_back(rect);
    return true;
  };
  for (const GridCellBox& cell : cells) {
    // Top, bottom, left and right strips. The bottom and right ones start one line width before
    // the edge, which keeps the border inside the cell.
    if (!add(cell.x, cell.y, cell.w, line) || !add(cell.x, cell.y + cell.h - line, cell.w, line) ||
        !add(cell.x, cell.y, line, cell.h) || !add(cell.x + cell.w - line, cell.y, line, cell.h)) {
      return false;
    }
  }
  plan->layers.push_back(std::move(layer));
  return true;
}

// Does no bounds check: x and y must lie in the page, and pixels must already have the size that
// width and height give.
uint8_t* PixelAt(PagePicture& page, int32_t x, int32_t y) {
  return page.pixels.data() + (static_cast<size_t>(y) * page.width + static_cast<size_t>(x)) * 4;
}

void Fill(PagePicture& page, const PixelRect& rect, const uint8_t rgba[4]) {
  if (rect.empty()) return;
  const int32_t width = rect.x1 - rect.x0;
  uint8_t* first = PixelAt(page, rect.x0, rect.y0);
  // The first row is written pixel by pixel and then serves as the source for copying the other
  // rows.
  for (int32_t x = 0; x < width; ++x) std::memcpy(first + static_cast<size_t>(x) * 4, rgba, 4);
  for (int32_t y = rect.y0 + 1; y < rect.y1; ++y) {
    std::memcpy(PixelAt(page, rect.x0, y), first, static_cast<size_t>(width) * 4);
  }
}

// The grid's colour blended over the page as the graphics library does (source
// alpha over what lies below).
void DrawLines(PagePicture& page, const PageLayer& grid, const PixelRect& clip) {
  const uint32_t alpha = grid.argb >> 24;
  // The colour arrives as ARGB in one integer and is reordered to the page's R, G, B, A bytes.
  const uint8_t color[4] = {static_cast<uint8_t>(grid.argb >> 16), static_cast<uint8_t>(grid.argb >> 8),
                            static_cast<uint8_t>(grid.argb), static_cast<uint8_t>(alpha)};
  for (const PixelRect& line : grid.lines) {
    const PixelRect rect = Intersect(line, clip);
    if (rect.empty()) continue;
    if (alpha == 255) {
      Fill(page, rect, color);
      continue;
    }
    for (int32_t y = rect.y0; y < rect.y1; ++y) {
      for (int32_t x = rect.x0; x < rect.x1; ++x) {
        uint8_t* pixel = PixelAt(page, x, y);
        for (int c = 0; c < 4; ++c) {
          const uint32_t below = pixel[c];
          // Adding 127 before the division rounds to the nearest level: 255 at alpha 128 over 0
          // gives (32640 + 127) / 255 = 128.
          pixel[c] = static_cast<uint8_t>((color[c] * alpha + below * (255 - alpha) + 127) / 255);
        }
      }
    }
  }
}

// The cell's picture at its place. The camera sources scale their pictures to the
// size they are drawn at, so a picture usually has its place's size: decoded
// planes are converted straight into the page, RGBA rows copied. Otherwise (a
// size being changed, placeholders) the picture is scaled.
// Bilinear scaling rounds opaque alpha down by a level or two: camera pictures
// are opaque.
void MakeOpaque(PagePicture& page, const PixelRect& rect) {
  for (int32_t y = rect.y0; y < rect.y1; ++y) {
    uint8_t* p = PixelAt(page, rect.x0, y);
    for (int32_t x = rect.x0; x < rect.x1; ++x, p += 4) p[3] = 255;
  }
}

void DrawPicture(PagePicture& page, const PageLayer& camera) {
  const CameraPicture& picture = *camera.picture;
  const PixelRect& to = camera.placed;
  const int32_t width = to.x1 - to.x0;
  const int32_t height = to.y1 - to.y0;
  const size_t page_stride = static_cast<size_t>(page.width) * 4;
  const size_t picture_stride = static_cast<size_t>(picture.width) * 4;
  const bool same_size = static_cast<uint32_t>(width) == picture.width && static_cast<uint32_t>(height) == picture.height;
  // Without RGBA rows the picture still holds decoded planes, which need converting first.
  if (picture.rgba == nullptr) {
    if (same_size) {
      if (!PlanesToRgbaRows(picture, PixelAt(page, to.x0, to.y0), static_cast<int>(page_stride))) {
        // A failed conversion leaves the place black instead of showing whatever the page held
        // before.
        Fill(page, to, kOpaqueBlack);
      }
      return;
    }
    // Kept between calls so that its memory is reused; thread_local gives each composing thread
    // its own buffer.
    thread_local std::vector<uint8_t> converted;  // the render thread's
    converted.resize(picture_stride * picture.height);
    if (!PlanesToRgbaRows(picture, converted.data(), static_cast<int>(picture_stride))) {
      Fill(page, to, kOpaqueBlack);
      return;
    }
    // ARGBScale treats the four bytes of a pixel alike, so it serves RGBA order as well.
    libyuv::ARGBScale(converted.data(), static_cast<int>(picture_stride), static_cast<int>(picture.width),
                      static_cast<int>(picture.height), PixelAt(page, to.x0, to.y0), static_cast<int>(page_stride),
                      width, height, libyuv::kFilterBilinear);
    MakeOpaque(page, to);
    return;
  }
  if (same_size) {
    // Copied row by row because the page's rows are usually longer than the picture's.
    for (int32_t y = 0; y < height; ++y) {
      std::memcpy(PixelAt(page, to.x0, to.y0 + y), picture.rgba + static_cast<size_t>(y) * picture_stride,
                  picture_stride);
    }
    return;
  }
  libyuv::ARGBScale(picture.rgba, static_cast<int>(picture_stride), static_cast<int>(picture.width),
                    static_cast<int>(picture.height), PixelAt(page, to.x0, to.y0), static_cast<int>(page_stride),
                    width, height, libyuv::kFilterBilinear);
  MakeOpaque(page, to);
}

uint64_t SerialOf(const PageLayer& layer) { return layer.picture != nullptr ? layer.picture->serial : 0; }

// Whether the mark and the layer have the same place (the picture aside).
bool SamePlace(const PagePicture::Mark& mark, const PageLayer& layer) {
  // The mark's placed is left out on purpose: a picture that moves within an unchanged cell needs
  // only that cell redrawn, while a difference here makes ComposePage redraw everything.
  return mark.kind == layer.kind && mark.bounds == layer.bounds && mark.lines == layer.lines &&
         mark.argb == layer.argb;
}

PagePicture::Mark MarkOf(const PageLayer& layer) {
  return PagePicture::Mark{layer.kind, layer.bounds, layer.placed, SerialOf(layer), layer.lines, layer.argb};
}

// Draws a camera cell: black where its picture does not reach (when its place
// changed), the picture, then the grid lines of later layers that cross it.
void DrawCell(const PagePlan& plan, size_t index, bool clear, PagePicture& page) {
  const PageLayer& camera = plan.layers[index];
  // With an unchanged place the new picture covers the old one exactly, so the fill is needed only
  // after a move or when no picture is left.
  if (clear || camera.picture == nullptr) Fill(page, camera.bounds, kOpaqueBlack);
  if (camera.picture != nullptr) DrawPicture(page, camera);
  for (size_t later = index + 1; later < plan.layers.size(); ++later) {
    if (plan.layers[later].kind == PageLayer::Kind::kGrid) DrawLines(page, plan.layers[later], camera.bounds);
  }
}

}  // namespace

// The plan is reset first and filled as items are accepted, so after false it may hold some of the
// layers and must not be composed.
bool PlanPage(obs_scene_t* scene, float scale, uint32_t width, uint32_t height, PagePlan* plan) {
  plan->width = width;
  plan->height = height;
  plan->layers.clear();
  if (scene == nullptr || width == 0 || height == 0) return false;
  for (obs_sceneitem_t* item : SceneItemsOf(scene)) {
    // Hidden items are skipped before their kind is looked at, so a hidden item of another kind
    // does not rule out the page.
    if (!obs_sceneitem_visible(item)) continue;
    obs_source_t* source = obs_sceneitem_get_source(item);
    if (SourceHasType(source, CORVANE_CAMERA_SOURCE_ID)) {
      if (!PlanCamera(item, source, scale, plan)) return false;
    } else if (SourceHasType(source, CORVANE_GRID_SOURCE_ID)) {
      if (!PlanGrid(item, source, scale, plan)) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool PageShowsPlan(const PagePlan& plan, const PagePicture& page) {
  // Equal counts are established first because the loop indexes marks by layer number.
  if (page.width != plan.width || page.height != plan.height || page.marks.size() != plan.layers.size()) return false;
  for (size_t i = 0; i < plan.layers.size(); ++i) {
    const PagePicture::Mark& mark = page.marks[i];
    const PageLayer& layer = plan.layers[i];
    if (!SamePlace(mark, layer) || mark.placed != layer.placed || mark.serial != SerialOf(layer)) return false;
  }
  return true;
}

void ComposePage(const PagePlan& plan, PagePicture& page) {
  bool whole = page.width != plan.width || page.height != plan.height || page.marks.size() != plan.layers.size();
  // Runs only while the counts are known to match, as whole is already true otherwise.
  for (size_t i = 0; !whole && i < plan.layers.size(); ++i) whole = !SamePlace(page.marks[i], plan.layers[i]);
  if (whole) {
    page.width = plan.width;
    page.height = plan.height;
    page.pixels.resize(static_cast<size_t>(plan.width) * plan.height * 4);
    Fill(page, PixelRect{0, 0, static_cast<int32_t>(plan.width), static_cast<int32_t>(plan.height)}, kOpaqueBlack);
    page.marks.clear();
    for (const PageLayer& layer : plan.layers) {
      if (layer.kind == PageLayer::Kind::kGrid) {
        DrawLines(page, layer, PixelRect{0, 0, static_cast<int32_t>(plan.width), static_cast<int32_t>(plan.height)});
      } else if (layer.picture != nullptr) {
        DrawPicture(page, layer);
      }
      page.marks.push_back(MarkOf(layer));
    }
    return;
  }
  for (size_t i = 0; i < plan.layers.size(); ++i) {
    const PageLayer& layer = plan.layers[i];
    PagePicture::Mark& mark = page.marks[i];
    // Grid layers need no work of their own here: SamePlace found their lines and colour
    // unchanged, and DrawCell repaints them where they cross a redrawn cell.
    if (layer.kind != PageLayer::Kind::kCamera) continue;
    if (mark.serial == SerialOf(layer) && mark.placed == layer.placed) continue;
    DrawCell(plan, i, mark.placed != layer.placed, page);
    mark = MarkOf(layer);
  }
}

// Builds a plan of one camera layer and lets ComposePage do the rest, so the same marks apply: the
// caller must pass the same cell again for an unchanged picture to be skipped.
void ComposeCameraCell(std::shared_ptr<const CameraPicture> picture, uint32_t width, uint32_t height, bool stretched,
                       PagePicture& cell) {
  PagePlan plan;
  plan.width = width;
  plan.height = height;
  PageLayer layer;
  layer.kind = PageLayer::Kind::kCamera;
  layer.bounds = PixelRect{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
  if (picture != nullptr && picture->width > 0 && picture->height > 0 && width > 0 && height > 0) {
    const double fit = std::min(static_cast<double>(width) / picture->width, static_cast<double>(height) / picture->height);
    const double w = stretched ? width : picture->width * fit;
    const double h = stretched ? height : picture->height * fit;
    if (RectOf((width - w) / 2.0, (height - h) / 2.0, w, h, plan, &layer.placed) && !layer.placed.empty()) {
      layer.picture = std::move(picture);
    } else {
      // RectOf may have written the horizontal span before the vertical one failed, so the
      // rectangle is reset to match the missing picture.
      layer.placed = PixelRect{};
    }
  }
  plan.layers.push_back(std::move(layer));
  ComposePage(plan, cell);
}

}  // namespace player
