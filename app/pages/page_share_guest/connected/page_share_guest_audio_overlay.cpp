#include "pages/page_share_guest/connected/page_share_guest_audio_overlay.h"

#include <QRegion>
#include <cmath>

#include "layout_geometry/layout_geometry.h"
#include "pages/page_share_guest/connected/page_share_guest_audio_cell.h"
#include "services/page_share_guest/page_share_guest_service.h"

namespace pages {

PageShareGuestAudioOverlay::PageShareGuestAudioOverlay(services::PageShareGuestService& service, QWidget* parent)
    : QWidget(parent), service_(service) {
  setObjectName(QStringLiteral("deviceAudioOverlay"));
  services::PageShareGuestState& state = service_.state();
  state.activeConnection.listen(this, [this](const auto&) { rebuild(); });
  state.deviceTargets.listen(this, [this](const auto&) { rebuild(); });
  for (auto* id : {&state.pendingListeningTargetId, &state.activeListeningTargetId, &state.pendingTalkTargetId,
                   &state.activeTalkTargetId}) {
    id->listen(this, [this](const auto&) { refreshCells(); });
  }
  rebuild();
}

void PageShareGuestAudioOverlay::rebuild() {
  for (auto& [index, cell] : cells_) {
    cell->hide();
    cell->deleteLater();  // a cell may be inside its own click when the share changes
  }
  cells_.clear();
  hoveredAudioCell_ = -1;
  layoutType_ = -1;
  const services::PageShareGuestState& state = service_.state();
  const auto& connection = state.activeConnection();
  if (connection && layout_geometry::IsLayoutType(int(connection->layoutType))) {
    layoutType_ = int(connection->layoutType);
    const int cellCount = layout_geometry::CellsOfLayout(layoutType_);
    // A later target of the same cell replaces an earlier one; a cell the layout does
    // not have gets nothing.
    std::map<int, page_share::PageShareDeviceTarget> placed;
    for (const auto& target : state.deviceTargets()) {
      if (target.cellIndex >= 0 && target.cellIndex < cellCount) placed[int(target.cellIndex)] = target;
    }
    for (const auto& [index, target] : placed) {
      auto* cell = new PageShareGuestAudioCell(service_, target, connection->permissions, this);
      connect(cell, &PageShareGuestAudioCell::pointerEntered, this, [this](int i) { setHovered(i); });
      connect(cell, &PageShareGuestAudioCell::pointerLeft, this, [this](int i) {
        if (hoveredAudioCell_ == i) setHovered(-1);
      });
      cell->show();
      cells_.emplace(index, cell);
    }
  }
  placeCells();
  refreshCells();
}

void PageShareGuestAudioOverlay::refreshCells() {
  for (auto& [index, cell] : cells_) cell->refresh(index == hoveredAudioCell_);
}

void PageShareGuestAudioOverlay::setHovered(int cellIndex) {
  if (hoveredAudioCell_ == cellIndex) return;
  hoveredAudioCell_ = cellIndex;
  refreshCells();
}

void PageShareGuestAudioOverlay::placeCells() {
  QRegion taken;
  for (auto& [index, cell] : cells_) {
    layout_geometry::Rect r;
    if (!layout_geometry::CellRect(layoutType_, index, float(width()), float(height()), &r)) continue;
    const QPoint topLeft(int(std::lround(r.x)), int(std::lround(r.y)));
    const QPoint bottomRight(int(std::lround(r.x + r.w)), int(std::lround(r.y + r.h)));
    const QRect area(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
    cell->setGeometry(area);
    taken += area;
  }
  // An empty region means no mask at all: an overlay without cells takes no pointer.
  setAttribute(Qt::WA_TransparentForMouseEvents, taken.isEmpty());
  if (taken.isEmpty()) {
    clearMask();
  } else {
    setMask(taken);
  }
}

void PageShareGuestAudioOverlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeCells();
}

}  // namespace pages
