// The top of a playback tab's device list: the day (2024-03-05, or "选择回放日期" without
// one; a click opens or closes the calendar) with the calendar icon, the pin
// ("固定日期选择器" while floating / "悬浮日期选择器" while docked) and the open button
// ("隐藏日期选择器" / "显示日期选择器"), and under it the docked calendar, which opens
// and closes over 300 ms. replayCalendarSurface is the calendar panel's surface for the
// docked and the floating place alike (300 high, corners of 8, raised when floating).
// Object names start with the tab's prefix ("cloud", "local").
#pragma once

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/clock_animation.h"
#include "core/rx.h"

class QLabel;
class QToolButton;

namespace pages {

// A surface with a layout of 6 px margins, for the tab's calendar.
QWidget* replayCalendarSurface(bool floating, const QString& objectName, QWidget* parent);

struct ReplayDateHeaderHooks {
  QString prefix;
  core::Rx<bool>& showDatePicker;
  core::Rx<bool>& calendarFloating;
  std::function<void()> toggleDatePicker;
  std::function<void()> toggleCalendarFloating;
  // The tab's day; none shows "选择回放日期".
  std::function<std::optional<QDateTime>()> day;
};

class ReplayDeviceListState;

// The hooks over a tab's list role: its two switches and their toggles, and the tab's
// `day`; the calls are dropped once `controller`, which owns the role, has gone (no day).
ReplayDateHeaderHooks replayDateHeaderHooks(const QString& prefix, ReplayDeviceListState& role, QObject* controller,
                                            std::function<std::optional<QDateTime>()> day);

class ReplayDateHeader : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kDockedAnimation{300};

  // `dockedCalendar` goes into the docked holder.
  ReplayDateHeader(ReplayDateHeaderHooks hooks, QWidget* dockedCalendar, QWidget* parent = nullptr);

  QLabel* dayLabel() const { return day_; }
  QToolButton* pinButton() const { return pin_; }
  QToolButton* openButton() const { return open_; }
  // The docked calendar's holder (0 high while closed or floating).
  QWidget* dockedHolder() const { return docked_; }
  // The height of the date row alone.
  int dateRowHeight() const;
  // The day or the switches changed.
  void refresh(bool animate);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ReplayDateHeaderHooks hooks_;
  QWidget* row_;
  QLabel* day_;
  QToolButton* pin_;
  QToolButton* open_;
  QWidget* docked_;
  int dockedHeight_ = 0;
  core::ClockAnimation grow_;
};

}  // namespace pages
