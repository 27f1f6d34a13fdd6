// One slot of the preset tab's grid: a dotted frame, the preset's picture (or an
// activity indicator, a "+" or the placeholder picture), the highlight, and the delete,
// number, watch-position and pick badges. A tap anywhere on it calls `onTap`.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "pages/app_video_preview/views/ptz/preset_sheet_rules.h"

namespace pages {

class PresetSheetTile final : public QWidget {
 public:
  PresetSheetTile(int slot, PresetTileLook look, std::function<void(int slot)> onTap, QWidget* parent = nullptr);

  int slot() const { return slot_; }
  const PresetTileLook& look() const { return look_; }
  // The picture drawn (null unless the content is a picture or the placeholder).
  const QImage& picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void paintBadges(QPainter& painter, const QRectF& content) const;

  int slot_;
  PresetTileLook look_;
  std::function<void(int)> onTap_;
  QImage picture_;
  QWidget* spinner_ = nullptr;
  bool pressed_ = false;
};

}  // namespace pages
