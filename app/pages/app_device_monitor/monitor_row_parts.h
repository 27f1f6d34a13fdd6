// The two row forms of the detection and alarm tab, shared by its row builders.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "pages/app_device_monitor/monitor_layout.h"

class QLabel;
class QPushButton;
class QWidget;

namespace pages {

struct Row {
  QPushButton* button;
  QLabel* value;
};

// A tappable row: title and hint on the left, the value and a forward arrow on the right.
// It carries `name` (or the row kind's object name).
Row tappableRow(const QString& name, const QString& title, const QString& hint);
Row tappableRow(MonitorRow kind, const QString& title, const QString& hint);

// A thumbs-up in the theme's primary colour right of a tappable row's title.
void addThumbsUp(Row& row);

// What a switch row shows in place of its switch while it waits: the shared busy bar, or a
// 24 × 24 progress ring.
enum class BusyMark { bar, ring };

// A switch row: title and hint, at its end a switch, or the busy mark while `busy()` or
// while the camera's value is unknown. `follow` subscribes `refresh` to every value shown.
QWidget* switchRow(const QString& name, const QString& title, const QString& hint, std::function<std::optional<bool>()> on,
                   std::function<bool()> busy, const std::function<void(QWidget*, std::function<void()>)>& follow,
                   std::function<void(bool)> change, BusyMark mark = BusyMark::bar);
QWidget* switchRow(MonitorRow kind, const QString& title, const QString& hint, std::function<std::optional<bool>()> on,
                   std::function<bool()> busy, const std::function<void(QWidget*, std::function<void()>)>& follow,
                   std::function<void(bool)> change);

// Draws a switch row's switch at `factor` of the style's indicator size.
void scaleSwitch(QWidget* row, double factor);

}  // namespace pages
