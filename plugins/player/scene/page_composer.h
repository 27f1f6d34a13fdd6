// Pages of plain camera cells composed on the CPU. A page scene that holds only
// camera items placed in their cells and grid overlays (no zoomed cell, nothing
// else) needs no drawing by the graphics library: each camera source already
// hands over its picture scaled to the size its cell is drawn at, so composing the
// page is copying each cell's newest picture to its place and drawing the grid
// lines. A page picture remembers what was composed into it, so composing into the
// same buffer again redraws only the cells whose picture changed.
// The result matches the graphics library's drawing of the same scene: pictures
// fitted into their cells with their aspect kept and centred, black around them,
// grid borders one canvas pixel (at least one target pixel) wide inside each cell,
// items in drawing order, pixels whose centres lie inside a rectangle covered.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "scene/source_types.h"

typedef struct obs_scene obs_scene_t;

namespace player {

// Pixels [x0, x1) × [y0, y1) of a page picture.
struct PixelRect {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  bool operator==(const PixelRect&) const = default;
};

// One item of the page in drawing order, in the page picture's pixels.
struct PageLayer {
  enum class Kind : uint8_t { kCamera, kGrid };
  Kind kind = Kind::kCamera;
  PixelRect bounds;                              // camera: its cell
  PixelRect placed;                              // camera: where its picture lands; empty without one
  std::shared_ptr<const CameraPicture> picture;  // camera: the newest picture, or none
  std::vector<PixelRect> lines;                  // grid: the borders
  uint32_t argb = 0;                             // grid: their colour
};

struct PagePlan {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<PageLayer> layers;
};

// A page picture (RGBA, rows packed) and what was composed into it.
struct PagePicture {
  std::vector<uint8_t> pixels;
  uint32_t width = 0;
  uint32_t height = 0;
  struct Mark {
    PageLayer::Kind kind = PageLayer::Kind::kCamera;
    PixelRect bounds;
    PixelRect placed;
    uint64_t serial = 0;  // camera: the picture drawn (0: none)
    std::vector<PixelRect> lines;
    uint32_t argb = 0;
  };
  std::vector<Mark> marks;  // empty: not composed on the CPU (or not at all)
};

// The plan of a pass over `scene` into a picture of width × height (`scale`
// target pixels per canvas pixel); tells each camera source the size its cell is
// drawn at. False when the scene holds anything the CPU does not draw (other
// source kinds, items not placed plainly, pictures reaching outside the page).
// Inside the graphics context (scene changes happen there).
[[nodiscard]] bool PlanPage(obs_scene_t* scene, float scale, uint32_t width, uint32_t height, PagePlan* plan);

// Whether `page` already shows the plan.
[[nodiscard]] bool PageShowsPlan(const PagePlan& plan, const PagePicture& page);

// Brings `page` to the plan: all of it when its size or its layers' places
// changed, otherwise only the cells whose picture changed (their grid lines
// drawn again above them).
void ComposePage(const PagePlan& plan, PagePicture& page);

// A cell of width × height on its own: `picture` fitted into it with its aspect
// kept and centred, black around it (all black without a picture), as a plain
// camera cell of a page shows it; or, `stretched`, filling the whole cell.
// Composing the same picture again changes nothing.
void ComposeCameraCell(std::shared_ptr<const CameraPicture> picture, uint32_t width, uint32_t height, bool stretched,
                       PagePicture& cell);

}  // namespace player
