// The layer of waiting and ended cells over the video grid. A waiting cell (its device
// is being woken or connected) shows a spinner and a status line and lets the pointer
// through to the grid cell beneath; an ended cell (its live preview reached the time
// limit) shows "预览已结束" with "继续播放" and "结束播放" and takes all pointer input
// over its area. A timed-out slot wins over a waiting slot of the same cell. Sizes
// follow the layout's tier; content that does not fit is scaled down, never up.
//
// The panel stacks two of these: one showing the waiting cells (transparent to the
// pointer) and one showing the ended cells (masked to them, so the pointer reaches the
// grid everywhere else).
#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "core/clock.h"
#include "pages/app_video_preview/views/page_cell_layer.h"
#include "pages/app_video_preview/views/slot_overlay_tier.h"

namespace pages {

class AppVideoPreviewLogic;

enum class SlotCellKind { none, waiting, ended };
// What the cell at global index g shows: none outside the texture list.
SlotCellKind slotCellKind(const AppVideoPreviewState& state, int globalIndex);

class LiveSlotCell : public QWidget {
  Q_OBJECT
 public:
  // `statusKey` is a translation key: the status line is translated when it is drawn, so
  // a language change turns a shown cell without building it again.
  LiveSlotCell(AppVideoPreviewLogic& controller, int globalIndex, SlotCellKind kind, QString title,
               const char* statusKey, const SlotOverlayTier& tier, QWidget* parent = nullptr);

  int globalIndex() const { return globalIndex_; }
  SlotCellKind kind() const { return kind_; }
  const QString& title() const { return title_; }
  QString status() const;
  const SlotOverlayTier& tier() const { return tier_; }
  // The content's scale (1 when it fits) and the two buttons in the cell's coordinates
  // (empty for a waiting cell).
  double contentScale() const;
  QRectF continueButtonRect() const;
  QRectF finishButtonRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void updateAccessibleName();
  struct Content;
  Content measure() const;

  AppVideoPreviewLogic& controller_;
  int globalIndex_;
  SlotCellKind kind_;
  QString title_;
  const char* statusKey_;
  const SlotOverlayTier& tier_;
  int spinnerStep_ = 0;
  core::TimerHandle spin_;
};

class TimedOutActionOverlay : public PageCellLayer {
  Q_OBJECT
 public:
  // Shows the cells of `kind` (waiting or ended).
  TimedOutActionOverlay(AppVideoPreviewLogic& controller, SlotCellKind kind, QWidget* parent = nullptr);

  LiveSlotCell* cellAt(int pageIndex) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void updateMask();

  AppVideoPreviewLogic& controller_;
  SlotCellKind kind_;
};

}  // namespace pages
