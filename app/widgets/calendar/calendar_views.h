// The texts and the bodies of the record calendar's three views: the title for the
// language in use, the week-day labels, the month labels, and the grids of days, months
// and years with each cell's look from the maps, the range and the view state.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "shell/brand/app_theme.h"
#include "widgets/calendar/calendar_cell.h"
#include "widgets/calendar/calendar_model.h"

namespace widgets {

// Whether the UI language's code is "zh" (no locale chosen: no).
bool calendarInChinese();

QString calendarTitle(const CalendarViewState& state, bool chinese);
// Sunday first.
QStringList weekDayLabels(bool chinese);
QString monthLabel(int month, bool chinese);

// What every cell of a body is drawn from.
struct CalendarInputs {
  const RecordDayMaps& maps;
  const CalendarRange& range;
  const CalendarViewState& state;
  const shell::AppThemeData& theme;
  bool chinese;
  QDate today;
  CalendarCell::ColourOf colourOf;
};

// The looks of the cells, row by row (an empty day cell is none).
std::vector<std::optional<CalendarCellLook>> dayCellLooks(const CalendarInputs& in, MonthGrid* grid = nullptr);
std::vector<CalendarCellLook> monthCellLooks(const CalendarInputs& in);
std::vector<CalendarCellLook> yearCellLooks(const CalendarInputs& in);

// The body of the state's view; a click on the cell of a day, month or year calls
// `onCell` with that day (the 1st of the month, 1 January of the year).
QWidget* buildCalendarBody(const CalendarInputs& in, std::function<void(const QDate&)> onCell);

}  // namespace widgets
