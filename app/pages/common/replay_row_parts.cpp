#include "pages/common/replay_row_parts.h"

#include <QCheckBox>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include "pages/app_video_preview/views/right/progress_ring.h"
#include "pages/app_video_preview/views/right/row_icons.h"
#include "translations/tr.h"

#include "widgets/device_list/views/view_assets.h"

namespace pages::replay_row {

void RowCard::paintEvent(QPaintEvent*) {
  const auto theme = widgets::currentTheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1 - (selected_ ? 3 : 1));
  const int depth = selected_ ? 4 : 1;
  painter.setPen(Qt::NoPen);
  for (int i = depth; i > 0; --i) {
    painter.setBrush(QColor(0, 0, 0, 12));
    painter.drawRoundedRect(box.translated(0, i * 0.6), 8, 8);
  }
  painter.setBrush(widgets::colourOf(theme.cardColor));
  painter.setPen(selected_ ? QPen(widgets::colourOf(theme.primary), 2) : Qt::NoPen);
  painter.drawRoundedRect(box, 8, 8);
}

void AvatarDisc::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(online_ ? kOnline : kGrey);
  painter.drawEllipse(QRectF(0, 0, kAvatar, kAvatar));
}

void ColourDot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::white, 1.5));
  painter.setBrush(colour_);
  painter.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
}

QToolButton* menuButton(QWidget* parent, const QString& objectName, std::function<QMenu*()> build) {
  auto* button = new QToolButton(parent);
  button->setObjectName(objectName);
  button->setFixedSize(30, 30);
  button->setAutoRaise(true);
  button->setIcon(rowIcon(RowIcon::moreVertical, widgets::colourOf(widgets::currentTheme().onSurface), 20));
  button->setToolTip(shell::trKey("显示菜单"));
  QObject::connect(button, &QToolButton::clicked, button, [button, build = std::move(build)] {
    QMenu* menu = build();
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
  });
  return button;
}

QWidget* busyRing(QWidget* parent, const QString& objectName) {
  auto* holder = new QWidget(parent);
  holder->setFixedSize(30, 30);
  auto* ring = new ProgressRing(24, 2, kOnline, Qt::transparent, holder);
  ring->setObjectName(objectName);
  ring->move(3, 3);
  return holder;
}

void tintCheck(QCheckBox* check, const QColor& colour) {
  QPalette palette = check->palette();
  palette.setColor(QPalette::Highlight, colour);
  palette.setColor(QPalette::Base, colour);
  check->setPalette(palette);
}

}  // namespace pages::replay_row
