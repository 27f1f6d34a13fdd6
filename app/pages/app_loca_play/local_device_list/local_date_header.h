// The top of the device-recording device list: the page's day (2024-03-05, or "选择回放日期"
// without one; a click opens or closes the calendar) with the calendar icon, the pin
// ("固定日期选择器" / "悬浮日期选择器") and the open button ("隐藏日期选择器" /
// "显示日期选择器"), and under it the docked calendar, which opens and closes over
// 300 ms. localCalendarPanel builds the calendar panel for the docked and the floating
// place alike.
#pragma once

#include <QWidget>

#include "core/clock_animation.h"

class QLabel;
class QToolButton;

namespace pages {

class AppLocalPlayLogic;

// A calendar panel (300 high; now − 365 days to now) over the page state's day maps and
// the items' colours; raised when floating. It follows those values by itself.
QWidget* localCalendarPanel(AppLocalPlayLogic& controller, bool floating, QWidget* parent);

class LocalDateHeader final : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kDockedAnimation{300};

  explicit LocalDateHeader(AppLocalPlayLogic& controller, QWidget* parent = nullptr);

  QLabel* dayLabel() const { return day_; }
  QToolButton* pinButton() const { return pin_; }
  QToolButton* openButton() const { return open_; }
  // The docked calendar's holder (0 high while closed or floating).
  QWidget* dockedHolder() const { return docked_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh(bool animate);

  AppLocalPlayLogic& controller_;
  QLabel* day_;
  QToolButton* pin_;
  QToolButton* open_;
  QWidget* docked_;
  int dockedHeight_ = 0;
  core::ClockAnimation grow_;
};

}  // namespace pages
