#include "pages/app_device_setting/nvr_channel_pictures.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>

namespace pages::nvr_channel_pictures {

namespace {

QPixmap canvas(int width, int height) {
  QPixmap picture(width, height);
  picture.fill(Qt::transparent);
  return picture;
}

// A small camera: body, lens and stand, inside `box`.
void drawCamera(QPainter& painter, const QRectF& box, const QColor& body, const QColor& lens) {
  const QRectF head(box.left(), box.top() + box.height() * 0.1, box.width(), box.height() * 0.55);
  painter.setPen(Qt::NoPen);
  painter.setBrush(body);
  painter.drawRoundedRect(head, head.height() * 0.3, head.height() * 0.3);
  painter.drawRect(QRectF(box.center().x() - box.width() * 0.06, head.bottom(), box.width() * 0.12, box.height() * 0.2));
  painter.drawRoundedRect(QRectF(box.left() + box.width() * 0.2, box.bottom() - box.height() * 0.12, box.width() * 0.6,
                                 box.height() * 0.12),
                          2, 2);
  painter.setBrush(lens);
  const qreal r = head.height() * 0.3;
  painter.drawEllipse(QPointF(head.center().x(), head.center().y()), r, r);
}

void drawBaseStation(QPainter& painter, const QRectF& box, const QColor& body, const QColor& light) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(body);
  painter.drawRoundedRect(box, 4, 4);
  painter.setBrush(light);
  for (int i = 0; i < 3; ++i)
    painter.drawEllipse(QPointF(box.left() + box.width() * (0.25 + 0.15 * i), box.center().y()), 2.2, 2.2);
}

}  // namespace

QPixmap cameraPlaceholder(int side, bool dark) {
  QPixmap picture = canvas(side, side);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(dark ? QColor(0x55, 0x55, 0x55) : QColor(0xDD, 0xDD, 0xDD));
  painter.drawEllipse(QRectF(0, 0, side, side));
  const qreal inset = side * 0.25;
  drawCamera(painter, QRectF(inset, inset, side - 2 * inset, side - 2 * inset),
             dark ? QColor(0xBB, 0xBB, 0xBB) : QColor(0x88, 0x88, 0x88), dark ? QColor(0x55, 0x55, 0x55) : Qt::white);
  return picture;
}

QPixmap channelPicture(const std::optional<std::string>& coverFile, int side, bool dark) {
  QPixmap cover;
  if (coverFile && !coverFile->empty() && QFile::exists(QString::fromStdString(*coverFile)))
    cover.load(QString::fromStdString(*coverFile));
  if (cover.isNull()) return cameraPlaceholder(side, dark);
  QPixmap picture = canvas(side, side);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath round;
  round.addEllipse(QRectF(0, 0, side, side));
  painter.setClipPath(round);
  const QPixmap scaled = cover.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  painter.drawPixmap((side - scaled.width()) / 2, (side - scaled.height()) / 2, scaled);
  return picture;
}

QPixmap relayConnected(const QColor& primary, bool dark) {
  QPixmap picture = canvas(115, 50);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor body = dark ? QColor(0xCC, 0xCC, 0xCC) : QColor(0x55, 0x5A, 0x64);
  drawBaseStation(painter, QRectF(4, 22, 36, 16), body, primary);
  drawCamera(painter, QRectF(80, 10, 30, 32), body, primary);
  QPen dots(primary, 2.5, Qt::DotLine, Qt::RoundCap);
  painter.setPen(dots);
  painter.drawLine(QPointF(46, 30), QPointF(74, 30));
  return picture;
}

QPixmap succeedMark(int side) {
  QPixmap picture = canvas(side, side);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x2E, 0xB8, 0x72));
  painter.drawEllipse(QRectF(0, 0, side, side));
  painter.setPen(QPen(Qt::white, side * 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPolyline(QPolygonF({QPointF(side * 0.28, side * 0.52), QPointF(side * 0.44, side * 0.68),
                                  QPointF(side * 0.73, side * 0.36)}));
  return picture;
}

QPixmap warningMark(int side) {
  QPixmap picture = canvas(side, side);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xF5, 0xA6, 0x23));
  painter.drawPolygon(QPolygonF({QPointF(side / 2.0, 1), QPointF(side - 1, side - 2.0), QPointF(1, side - 2.0)}));
  painter.setPen(QPen(Qt::white, side * 0.11, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(side / 2.0, side * 0.38), QPointF(side / 2.0, side * 0.62));
  painter.drawPoint(QPointF(side / 2.0, side * 0.78));
  return picture;
}

QPixmap closeMark(int side, const QColor& colour) {
  QPixmap picture = canvas(side, side);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, side * 0.1, Qt::SolidLine, Qt::RoundCap));
  const qreal a = side * 0.25, b = side * 0.75;
  painter.drawLine(QPointF(a, a), QPointF(b, b));
  painter.drawLine(QPointF(b, a), QPointF(a, b));
  return picture;
}

QPixmap plusMark(int side, bool dark) {
  QPixmap picture = canvas(side, side);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(dark ? QColor(0x55, 0x55, 0x55) : QColor(0xE3, 0xE3, 0xE3));
  painter.drawEllipse(QRectF(0, 0, side, side));
  painter.setPen(QPen(dark ? QColor(0xDD, 0xDD, 0xDD) : QColor(0x77, 0x77, 0x77), 2.5, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(side * 0.3, side / 2.0), QPointF(side * 0.7, side / 2.0));
  painter.drawLine(QPointF(side / 2.0, side * 0.3), QPointF(side / 2.0, side * 0.7));
  return picture;
}

QPixmap distancePicture(int width, const QColor& primary, bool dark) {
  const int height = width * 2 / 5;
  QPixmap picture = canvas(width, height);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor body = dark ? QColor(0xCC, 0xCC, 0xCC) : QColor(0x55, 0x5A, 0x64);
  drawBaseStation(painter, QRectF(width * 0.04, height * 0.45, width * 0.26, height * 0.3), body, primary);
  drawCamera(painter, QRectF(width * 0.74, height * 0.25, width * 0.2, height * 0.55), body, primary);
  painter.setPen(QPen(primary, 2, Qt::DashLine, Qt::RoundCap));
  const qreal y = height * 0.6;
  painter.drawLine(QPointF(width * 0.34, y), QPointF(width * 0.7, y));
  QFont font = painter.font();
  font.setPixelSize(14);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(primary);
  painter.drawText(QRectF(width * 0.34, 0, width * 0.36, y - 4), Qt::AlignHCenter | Qt::AlignBottom,
                   QStringLiteral("1-3m"));
  return picture;
}

}  // namespace pages::nvr_channel_pictures
