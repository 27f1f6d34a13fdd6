/*
 * Paints one slot of the preset grid from a look that is fixed when the tile is made. The
 * constructor loads the picture or creates the spinner, as the content asks. paintEvent then draws
 * in layers: dotted frame, clipped content, highlight, badges. Painting reads no picture file,
 * since the image is kept from construction. A left press and a left release inside the tile
 * together pass the slot number to the callback.
 */
#include "pages/app_video_preview/views/ptz/preset_sheet_tile.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "pages/app_video_preview/views/ptz/preset_sheet_icons.h"
#include "pages/app_video_preview/views/right/row_icons.h"
#include "pages/chrome/theme_access.h"
#include "widgets/device_list/views/loading_animations.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {
namespace preset_sheet_tile {

constexpr qreal kFrameInset = 3;
constexpr qreal kRadius = 6;

// The picture read from the file now (a picture replaced at the same path is read anew).
QImage readPicture(const QString& path) {
  // setAutoTransform turns the image as its stored orientation asks. A failed read gives a null
  // image, which paintEvent tests for before drawing.
  QImageReader reader(path);
  reader.setAutoTransform(true);
  return reader.read();
}

// The part of `image` that covers `target` when scaled, centred.
QRectF coverSource(const QSize& image, const QSizeF& target) {
  // The larger ratio makes the scaled image cover the target in both directions, and the excess is
  // cut evenly. A 1600 by 900 image on a 100 by 100 target has ratios 0.0625 and 0.111, so the
  // part used is 900 by 900, starting at x = 350. The image must not be empty, as its sides are
  // divisors.
  const qreal scale = std::max(target.width() / image.width(), target.height() / image.height());
  const QSizeF shown(target.width() / scale, target.height() / scale);
  return QRectF(QPointF((image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2), shown);
}

}  // namespace preset_sheet_tile

using namespace preset_sheet_tile;

PresetSheetTile::PresetSheetTile(int slot, PresetTileLook look, std::function<void(int)> onTap, QWidget* parent)
    : QWidget(parent), slot_(slot), look_(std::move(look)), onTap_(std::move(onTap)) {
  setObjectName(QStringLiteral("presetTile%1").arg(slot));
  setCursor(Qt::PointingHandCursor);
  // The parameter has been moved from by now, so the body reads look_ instead.
  if (look_.content == PresetTileContent::picture || look_.content == PresetTileContent::placeholder)
    picture_ = readPicture(look_.picturePath);
  if (look_.content == PresetTileContent::loading) {
    spinner_ = new widgets::ProgressSpinner(18, this);
    spinner_->setObjectName(QStringLiteral("presetTileLoading"));
    // Taps on the spinner must reach the tile beneath it.
    spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
}

void PresetSheetTile::resizeEvent(QResizeEvent*) {
  if (spinner_) spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

void PresetSheetTile::paintEvent(QPaintEvent*) {
  const auto theme = currentTheme();
  const QColor primary = colourOf(theme.primary);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);

  const QColor frameColour = look_.frame == PresetTileFrame::empty      ? colourOf(theme.dividerColor)
                             : look_.frame == PresetTileFrame::pickable ? primary
                                                                        : colourOf(theme.cardColor);
  QPen frame(frameColour, 1.5, Qt::DotLine);
  p.setPen(frame);
  p.setBrush(Qt::NoBrush);
  // The inset of 0.75 is half the pen width, which keeps the whole line inside the widget.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), kRadius + 2, kRadius + 2);

  const QRectF content = QRectF(rect()).adjusted(kFrameInset, kFrameInset, -kFrameInset, -kFrameInset);
  QPainterPath rounded;
  rounded.addRoundedRect(content, kRadius, kRadius);
  p.save();
  p.setClipPath(rounded);
  // This tint is what remains visible when the picture could not be read.
  p.fillRect(content, widgets::withOpacity(colourOf(theme.onSurface), theme.isDark() ? 0.08 : 0.04));
  const auto plus = [&] {
    const qreal side = content.width() * 0.36;
    drawPresetIcon(p, PresetIcon::plus, QRectF(content.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                   widgets::withOpacity(colourOf(theme.onSurface), 0.45));
  };
  switch (look_.content) {
    case PresetTileContent::picture:
      // The preset's picture is stretched to the content area, while the placeholder is cropped to
      // keep its proportions.
      if (!picture_.isNull()) p.drawImage(content, picture_);
      break;
    case PresetTileContent::placeholder:
      if (!picture_.isNull()) p.drawImage(content, picture_, coverSource(picture_.size(), content.size()));
      break;
    case PresetTileContent::plus:
      plus();
      break;
    case PresetTileContent::loading:
      break;
  }
  p.restore();
  if (look_.highlighted) {
    p.setPen(QPen(primary, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(content.adjusted(1, 1, -1, -1), kRadius, kRadius);
  }
  paintBadges(p, content);
}

void PresetSheetTile::paintBadges(QPainter& p, const QRectF& content) const {
  // A content width of 60 gives 15.6; a width of 40 is raised from 10.4 to 12, and one of 100 is
  // held at 22 instead of 26. The number, watch and pick badges share the lower right corner, so a
  // later one paints over an earlier one.
  const qreal side = std::clamp(content.width() * 0.26, 12.0, 22.0);
  const QRectF corner(content.right() - side - 2, content.bottom() - side - 2, side, side);
  if (look_.deleteBadge) {
    const QRectF badge(content.right() - side - 1, content.top() + 1, side, side);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 190));
    p.drawEllipse(badge);
    drawPresetIcon(p, PresetIcon::close, badge.adjusted(side * 0.18, side * 0.18, -side * 0.18, -side * 0.18), Qt::white);
  }
  if (look_.numberBadge) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 128));
    p.drawRoundedRect(corner, 3, 3);
    QFont font = p.font();
    font.setPixelSize(std::max(9, int(side * 0.7)));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(corner, Qt::AlignCenter, QString::number(slot_ + 1));
  }
  if (look_.watchBadge) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 128));
    p.drawRoundedRect(corner, 3, 3);
    drawPresetIcon(p, PresetIcon::watchPosition, corner.adjusted(1, 1, -1, -1), Qt::white);
  }
  if (look_.pickMark) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(corner);
    p.drawPixmap(corner.toRect(), rowIconPixmap(RowIcon::checkCircle, colourOf(currentTheme().primary), int(side), 2.0));
  }
}

void PresetSheetTile::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void PresetSheetTile::mouseReleaseEvent(QMouseEvent* event) {
  const bool tap = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  event->accept();
  // The callback comes last, once the press is cleared and the event accepted, so nothing here
  // uses the tile's members after it.
  if (tap && onTap_) onTap_(slot_);
}

}  // namespace pages
