// One-colour shapes of the device rows, painted rather than styled: a box with round
// ends (a badge's background) or, square with half its side as radius, a dot. Antialiased;
// a radius larger than half the shorter side is kept to that half.
#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace pages {

void paintPill(QPainter& painter, const QRectF& box, qreal radius, const QColor& colour);

// The shape as a widget; its children lie on it.
class RowPill final : public QWidget {
  Q_OBJECT
 public:
  RowPill(const QColor& colour, qreal radius, QWidget* parent = nullptr);
  const QColor& colour() const { return colour_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor colour_;
  qreal radius_;
};

}  // namespace pages
