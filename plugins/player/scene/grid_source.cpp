// The grid colour source "color_source": a canvas-sized source that draws the
// borders of the cells it was described, one canvas pixel wide inside each cell,
// in its colour. A page's overlay is added above its cells.
#include <obs.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "scene/source_types.h"

namespace player {

namespace {

// The one draw type that shows anything: with another value Render and Borders both give up, and a
// settings object without "draw_type" reads as 0.
constexpr int64_t kDrawCellBorders = 1;

using CellBox = GridCellBox;

class GridSource {
 public:
  explicit GridSource(obs_data_t* settings) { Update(settings); }

  void Update(obs_data_t* settings) {
    std::lock_guard<std::mutex> guard(lock_);
    width_ = static_cast<uint32_t>(obs_data_get_int(settings, "width"));
    // The key is "heigh", as GetSharedGridSource writes it; changing the spelling on one side
    // alone would leave the height at 0.
    height_ = static_cast<uint32_t>(obs_data_get_int(settings, "heigh"));
    color_ = static_cast<uint32_t>(obs_data_get_int(settings, "color"));
    drawType_ = obs_data_get_int(settings, "draw_type");
  }

  // Replaces the whole list of cells. It is built before the lock is taken, so that drawing waits
  // only for the swap. With either array null the list ends up empty, which turns the borders off.
  void Describe(const corvane_grid_desc& grid) {
    std::vector<CellBox> cells;
    if (grid.box_transforms != nullptr && grid.box_scales != nullptr) {
      cells.reserve(grid.cell_count);
      for (uint32_t i = 0; i < grid.cell_count; ++i) {
        // The box transform maps the unit square onto the cell: its translation is
        // the cell's corner, the box scale its size.
        const float* matrix = grid.box_transforms + static_cast<size_t>(i) * 16;
        const float* scale = grid.box_scales + static_cast<size_t>(i) * 2;
        // For a cell at the right of the top row of a 2 × 2 page on a 1920 × 1080 canvas this
        // gives {960, 0, 960, 540}.
        cells.push_back(CellBox{matrix[12], matrix[13], scale[0], scale[1]});
      }
    }
    std::lock_guard<std::mutex> guard(lock_);
    cells_ = std::move(cells);
    // Kept as a plain pointer and not freed by this class, so the buffer has to outlive the
    // drawing done with it.
    unitBox_ = grid.unit_box;
  }

  uint32_t width() {
    std::lock_guard<std::mutex> guard(lock_);
    return width_;
  }
  uint32_t height() {
    std::lock_guard<std::mutex> guard(lock_);
    return height_;
  }

  // Hands out copies, so that the caller can draw the borders without the lock. On false the
  // outputs are left as they were. Unlike Render it needs no vertex buffer.
  bool Borders(std::vector<CellBox>* cells, uint32_t* argb) {
    std::lock_guard<std::mutex> guard(lock_);
    if (drawType_ != kDrawCellBorders || cells_.empty()) return false;
    *cells = cells_;
    *argb = color_;
    return true;
  }

  void Render() {
    std::lock_guard<std::mutex> guard(lock_);
    if (drawType_ != kDrawCellBorders || unitBox_ == nullptr || cells_.empty()) return;
    gs_effect_t* solid = obs_get_base_effect(OBS_EFFECT_SOLID);
    gs_technique_t* technique = gs_effect_get_technique(solid, "Solid");
    gs_effect_set_color(gs_effect_get_param_by_name(solid, "color"), color_);
    gs_technique_begin(technique);
    gs_technique_begin_pass(technique, 0);
    gs_load_vertexbuffer(unitBox_);
    gs_load_indexbuffer(nullptr);
    // One canvas pixel, but never thinner than a pixel of a smaller target.
    const float kLine = std::max(1.0f, 1.0f / RenderPixelScale());
    // Top, bottom, left and right strip, all inside the cell. For the cell {960, 0, 960, 540} and
    // a line of 1 the bottom strip starts at y = 539 and the right one at x = 1919. At a pixel
    // scale of 0.5 the line is 2 wide.
    for (const CellBox& cell : cells_) {
      DrawBox(cell.x, cell.y, cell.w, kLine);
      DrawBox(cell.x, cell.y + cell.h - kLine, cell.w, kLine);
      DrawBox(cell.x, cell.y, kLine, cell.h);
      DrawBox(cell.x + cell.w - kLine, cell.y, kLine, cell.h);
    }
    gs_load_vertexbuffer(nullptr);
    gs_technique_end_pass(technique);
    gs_technique_end(technique);
  }

 private:
  // Stretches the unit square over the box: the scale acts on the vertices first, then the move,
  // so corner (1, 1) lands on (x + w, y + h).
  static void DrawBox(float x, float y, float w, float h) {
    gs_matrix_push();
    gs_matrix_translate3f(x, y, 0.0f);
    gs_matrix_scale3f(w, h, 1.0f);
    // A vertex count of 0 draws the whole loaded buffer.
    gs_draw(GS_TRISTRIP, 0, 0);
    gs_matrix_pop();
  }

  // Guards all the fields below; no method touches them without it.
  std::mutex lock_;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint32_t color_ = 0;
  int64_t drawType_ = 0;
  std::vector<CellBox> cells_;
  gs_vertbuffer_t* unitBox_ = nullptr;
};

const char* GridName(void*) { return "Grid"; }
void* GridCreate(obs_data_t* settings, obs_source_t*) { return new GridSource(settings); }
void GridDestroy(void* data) { delete static_cast<GridSource*>(data); }
void GridUpdate(void* data, obs_data_t* settings) { static_cast<GridSource*>(data)->Update(settings); }
uint32_t GridWidth(void* data) { return static_cast<GridSource*>(data)->width(); }
uint32_t GridHeight(void* data) { return static_cast<GridSource*>(data)->height(); }
void GridRender(void* data, gs_effect_t*) { static_cast<GridSource*>(data)->Render(); }

}  // namespace

obs_source_info GridSourceInfo() {
  obs_source_info info{};
  info.id = CORVANE_GRID_SOURCE_ID;
  info.type = OBS_SOURCE_TYPE_INPUT;
  // Custom draw, because Render runs its own effect passes; this is also why GridRender ignores
  // the effect it is handed.
  info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_CUSTOM_DRAW;
  info.get_name = GridName;
  info.create = GridCreate;
  info.destroy = GridDestroy;
  info.update = GridUpdate;
  info.get_width = GridWidth;
  info.get_height = GridHeight;
  info.video_render = GridRender;
  return info;
}

// The id is compared before the cast, since the data pointer of another kind of source is not a
// GridSource.
bool GridBordersOf(obs_source_t* source, std::vector<GridCellBox>* cells, uint32_t* argb) {
  const char* id = source != nullptr ? obs_source_get_id(source) : nullptr;
  if (id == nullptr || std::strcmp(id, CORVANE_GRID_SOURCE_ID) != 0) return false;
  return static_cast<GridSource*>(obs_obj_get_data(source))->Borders(cells, argb);
}

int32_t GridSourceUserFunc(void* data, const corvane_grid_desc* grid) {
  static_cast<GridSource*>(data)->Describe(*grid);
  return 0;
}

}  // namespace player
