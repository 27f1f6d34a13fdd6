// A tooltip with its own timing and look: the widget's toolTip() text, shown as plain
// text once the pointer has rested on the widget for `wait`, hidden after `show` (or
// when the pointer leaves or presses). Qt's own tooltip of the widget is not shown.
// Timers run on core::Clock. UI thread only.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <optional>

#include "core/clock.h"

class QLabel;
class QWidget;

namespace widgets {

struct TooltipTiming {
  std::chrono::milliseconds wait{500};
  // None: shown until the pointer leaves.
  std::optional<std::chrono::milliseconds> show;
};

struct TooltipLook {
  QColor text;
  QColor background;
  int pixelSize = 14;
};

// White 14 on grey 800 at 90 %: the video toolbars' tooltips.
TooltipLook darkTooltipLook();

class TimedTooltip final : public QObject {
  Q_OBJECT
 public:
  // Watches `widget` and ends with it.
  static TimedTooltip* attach(QWidget* widget, TooltipTiming timing, TooltipLook look = darkTooltipLook());

  // The bubble while it shows; null otherwise.
  QLabel* bubble() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TimedTooltip(QWidget* widget, TooltipTiming timing, TooltipLook look);
  void showBubble();
  void hideBubble();

  QWidget* widget_;
  TooltipTiming timing_;
  TooltipLook look_;
  core::TimerHandle wait_;
  core::TimerHandle shown_;
  QPointer<QLabel> bubble_;
};

}  // namespace widgets
