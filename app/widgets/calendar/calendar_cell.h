// One cell of the record calendar (a day, a month or a year): a rounded box with its
// background and border, the centred label, the device marks at the bottom right and,
// when it can be chosen, the tooltip and the click. The marks' colours are asked for at
// every paint.
#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "widgets/calendar/calendar_model.h"

namespace widgets {

struct CalendarCellLook {
  QString label;
  QColor text;
  QFont::Weight weight = QFont::Normal;
  QColor background = Qt::transparent;
  QColor border = Qt::transparent;
  qreal borderWidth = 0;
  qreal radius = 8;
  int margin = 0;     // around the box
  qreal markInset = 2;  // the marks from the box's right and bottom edges
  std::vector<DeviceMark> marks;
  bool clickable = false;
  QString tooltip;  // empty: none
  // Facts the look was made from (tests read them).
  bool selected = false;
  bool current = false;
};

class CalendarCell final : public QWidget {
  Q_OBJECT
 public:
  using ColourOf = std::function<QColor(const std::string& deviceId)>;

  CalendarCell(CalendarCellLook look, ColourOf colourOf, std::function<void()> onClick, QWidget* parent = nullptr);

  const CalendarCellLook& look() const { return look_; }
  // The box inside the margin.
  QRectF box() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  CalendarCellLook look_;
  ColourOf colour_of_;
  std::function<void()> on_click_;
};

// Draws `marks` in a row whose bottom right corner is `bottomRight`: 8 x 8 each with a
// margin of 1 around, a remote mark at half alpha, a local one in the full colour, and
// a device with both split into the two halves.
void paintDeviceMarks(QPainter& painter, QPointF bottomRight, const std::vector<DeviceMark>& marks,
                      const CalendarCell::ColourOf& colourOf);

}  // namespace widgets
