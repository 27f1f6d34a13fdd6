// The layer of waiting, reconnecting and ended cells over the video grid. A waiting
// cell (its device is being woken or connected) shows a spinner and a status line and
// lets the pointer through to the grid cell beneath; a reconnecting cell (its stream
// broke and the page connects its device again) shows the same with a "重试" button
// that tries again at once, and lets the pointer through everywhere but the button; an
// ended cell (its live preview reached the time limit) shows "预览已结束" with "继续播放"
// and "结束播放" and takes all pointer input over its area. A timed-out slot wins over
// a waiting slot of the same cell, and both over a reconnecting one. Sizes follow the
// layout's tier; content that does not fit is scaled down, never up.
//
// The panel stacks three of these: one showing the waiting cells and what reconnecting
// cells show beside their buttons (transparent to the pointer), one only the buttons of
// the reconnecting cells (masked to them) and one the ended cells (masked to them, so the
// pointer reaches the grid everywhere else).
#pragma once

#include <QPainter>
#include <QString>
#include <QWidget>
#include <optional>

#include "core/clock.h"
#include "pages/app_video_preview/views/page_cell_layer.h"
#include "pages/app_video_preview/views/slot_overlay_tier.h"

namespace pages {

class AppVideoPreviewLogic;

enum class SlotCellKind { none, waiting, reconnecting, ended };
// What the cell at global index g shows: none outside the texture list.
SlotCellKind slotCellKind(const AppVideoPreviewState& state, int globalIndex);

class LiveSlotCell : public QWidget {
  Q_OBJECT
 public:
  // `statusKey` is a translation key: the status line is translated when it is drawn, so
  // a language change turns a shown cell without building it again.
  // `buttonsOnly`: the cell draws its buttons alone, where its whole content puts them
  // (the part of a reconnecting cell that takes the pointer); otherwise it draws all
  // but a reconnecting cell's buttons.
  LiveSlotCell(AppVideoPreviewLogic& controller, int globalIndex, SlotCellKind kind, QString title,
               const char* statusKey, const SlotOverlayTier& tier, bool buttonsOnly = false, QWidget* parent = nullptr);

  int globalIndex() const { return globalIndex_; }
  SlotCellKind kind() const { return kind_; }
  const QString& title() const { return title_; }
  QString status() const;
  const SlotOverlayTier& tier() const { return tier_; }
  // The content's scale (1 when it fits) and the buttons in the cell's coordinates
  // (empty where the kind has none; the retry button of a reconnecting cell is its first).
  double contentScale() const;
  QRectF continueButtonRect() const;
  QRectF finishButtonRect() const;
  QRectF retryButtonRect() const { return kind_ == SlotCellKind::reconnecting ? buttonRect(0) : QRectF(); }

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
  void paintContent(QPainter& painter, const Content& content);
  void paintButtons(QPainter& painter, const Content& content);
  // The kind's button `index` in the cell's coordinates.
  QRectF buttonRect(size_t index) const;
  bool hasSpinner() const { return kind_ != SlotCellKind::ended; }
  bool drawsButtons() const { return kind_ == SlotCellKind::ended || buttonsOnly_; }

  AppVideoPreviewLogic& controller_;
  int globalIndex_;
  SlotCellKind kind_;
  QString title_;
  const char* statusKey_;
  const SlotOverlayTier& tier_;
  bool buttonsOnly_;
  int spinnerStep_ = 0;
  core::TimerHandle spin_;
};

class TimedOutActionOverlay : public PageCellLayer {
  Q_OBJECT
 public:
  // Shows the cells of `kind` (waiting, reconnecting or ended).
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
