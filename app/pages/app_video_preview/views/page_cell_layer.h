// A transparent layer over the page the video grid shows, with one child per cell of
// the page's layout, each placed exactly over the grid's cell (the compositor's layout
// table at the page's 16:9 area). The drop cells and the waiting and ended cells are
// such layers.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "player_binding/player_modes.h"

namespace pages {

class AppVideoPreviewState;

// The global index a page index of the grid shows: (k mod cells) + cells × page, or -1
// beyond the texture list, when the grid view exists; the page index itself otherwise.
int livePageGlobalIndex(const AppVideoPreviewState& state, int pageIndex);

class PageCellLayer : public QWidget {
  Q_OBJECT
 public:
  explicit PageCellLayer(QWidget* parent = nullptr);

  // The cell widgets in page order (none while the layer is empty).
  const std::vector<QPointer<QWidget>>& cellWidgets() const { return cells_; }
  // The cell at a page index; null when there is none.
  QWidget* cellWidgetAt(int pageIndex) const;

 protected:
  // Replaces the cells by `cells` (page order; null for a page index without a cell)
  // of `layout`; the layer takes them.
  void setCells(player_binding::LayoutMode layout, std::vector<QWidget*> cells);
  void clearCells();
  // Runs `rebuild` whenever what places the cells changes: the layout, the page, the
  // texture list, the waiting and the timed-out cells.
  void followCells(AppVideoPreviewState& state, const std::function<void()>& rebuild);
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();

  player_binding::LayoutMode layout_ = player_binding::LayoutMode::single;
  std::vector<QPointer<QWidget>> cells_;
};

}  // namespace pages
