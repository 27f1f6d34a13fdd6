// The record calendar of the two replay pages: the days of a month, the months of a
// year or a block of twelve years, each marked per device with remote recordings (half
// alpha), a copy cached here (full colour) or both (a split mark). Only days that hold
// recordings (hidden remote ones included) and lie in the range can be picked; the page
// loads the picked day. The calendar owns no data: the page builds it again from its
// state with new arguments (setArgs), and the calendar keeps only its view: the view
// mode, the shown month, the year block and the selected day. UI thread only.
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "core/clock_animation.h"
#include "widgets/calendar/calendar_cell.h"
#include "widgets/calendar/calendar_model.h"

class QLabel;
class QAbstractButton;
class QStackedLayout;

namespace widgets {

struct CustomCalendarArgs {
  QDateTime initialDate;
  QDateTime firstDate;
  QDateTime lastDate;
  // Local midnight of the day the user picked.
  std::function<void(const QDateTime&)> onDateTimeChanged;
  // Local midnight of the 1st of the month shown after a move of the day or month view
  // or a pick in the month or year view; empty: none.
  std::function<void(const QDateTime&)> onDateChanged;
  RecordDayMap dateToDeviceMap;
  std::optional<RecordDayMap> hiddenCloudDateToDeviceMap;
  RecordDayMap dateToDeviceMapLocal;
  std::function<QColor(const std::string& deviceId)> getDeviceColor;
};

class CustomCalendar final : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kViewTransition{220};
  static constexpr int kWeekDayRowHeight = 30;

  explicit CustomCalendar(CustomCalendarArgs args, QWidget* parent = nullptr);

  // The page's new arguments: drawn with the new maps, range and callbacks; the view
  // state stays.
  void setArgs(CustomCalendarArgs args);

  const CalendarViewState& viewState() const { return state_; }
  void _handlePrev();
  void _handleNext();
  void _toggleUpLevel();

  QString titleText() const;
  QAbstractButton* previousButton() const { return previous_; }
  QAbstractButton* nextButton() const { return next_; }
  QAbstractButton* titleButton() const { return title_; }
  QWidget* weekDayRow() const { return week_days_; }
  // The cells of the body shown, in row order (days: none for the empty ones).
  std::vector<CalendarCell*> cells() const;
  // The day view's cell of a day of the shown month; null otherwise.
  CalendarCell* dayCell(int day) const;
  // Whether the fade-and-grow between two views is running.
  bool inTransition() const { return transition_.isRunning(); }

 private:
  void onCell(const QDate& date);
  void rebuild(bool viewChanged);
  void startTransition(QWidget* oldBody);
  void dateChanged();

  CustomCalendarArgs args_;
  RecordDayMaps maps_;
  CalendarViewState state_;
  QAbstractButton* previous_;
  QAbstractButton* next_;
  QAbstractButton* title_;
  QWidget* week_days_;
  QWidget* body_area_;
  QPointer<QWidget> body_;
  QWidget* fade_ = nullptr;
  core::ClockAnimation transition_;
};

}  // namespace widgets
