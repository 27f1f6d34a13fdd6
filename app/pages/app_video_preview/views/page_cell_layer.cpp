#include "pages/app_video_preview/views/page_cell_layer.h"

#include "pages/app_video_preview/app_video_preview_state.h"
#include "video_grid/page_cell_geometry.h"
#include "video_grid/video_layout_manager.h"

namespace pages {

int livePageGlobalIndex(const AppVideoPreviewState& state, int pageIndex) {
  if (state.videoLayoutManager == nullptr) return pageIndex;
  return static_cast<int>(state.videoLayoutManager->mapPageIndexToGlobalIndex(pageIndex));
}

PageCellLayer::PageCellLayer(QWidget* parent) : QWidget(parent) {}

void PageCellLayer::setCells(player_binding::LayoutMode layout, std::vector<QWidget*> cells) {
  clearCells();
  layout_ = layout;
  for (QWidget* cell : cells) {
    if (cell != nullptr) {
      cell->setParent(this);
      cell->show();
    }
    cells_.emplace_back(cell);
  }
  place();
}

QWidget* PageCellLayer::cellWidgetAt(int pageIndex) const {
  if (pageIndex < 0 || pageIndex >= static_cast<int>(cells_.size())) return nullptr;
  return cells_[static_cast<size_t>(pageIndex)].data();
}

void PageCellLayer::followCells(AppVideoPreviewState& state, const std::function<void()>& rebuild) {
  const auto rebuildOnChange = [rebuild](const auto&) { rebuild(); };
  state.currentLayoutMode.listen(this, rebuildOnChange);
  state.currentPage.listen(this, rebuildOnChange);
  state.textureIds.listen(this, rebuildOnChange);
  state.livePreviewTimedOutSlots.listen(this, rebuildOnChange);
  state.livePreviewWaitingSlots.listen(this, rebuildOnChange);
  state.liveReconnectingSlots.listen(this, rebuildOnChange);
}

void PageCellLayer::clearCells() {
  for (const QPointer<QWidget>& cell : cells_) delete cell.data();
  cells_.clear();
}

void PageCellLayer::resizeEvent(QResizeEvent*) { place(); }

void PageCellLayer::place() {
  const QRectF area = video_grid::fittedPageArea(QSizeF(size()));
  for (size_t k = 0; k < cells_.size(); ++k) {
    if (!cells_[k]) continue;
    cells_[k]->setGeometry(video_grid::pageCellRect(layout_, static_cast<int>(k), area).toAlignedRect());
  }
}

}  // namespace pages
