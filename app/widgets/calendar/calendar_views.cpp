/*
 * Computes the look of each cell from the maps, range, view state and theme, then puts the cells
 * into a grid whose clicks are turned back into dates. The day view works from the lists of one
 * exact day; the month and year views share one look function and one grid builder and differ in
 * their aggregates and labels. Position carries meaning: the looks are in grid order, and the body
 * builder derives the row, the column and, for months and years, the date from the index. Nothing
 * is kept between calls, so a change of state needs a new body.
 */
#include "widgets/calendar/calendar_views.h"

#include <QGridLayout>

#include "translations/app_translation_service.h"
#include "translations/tr.h"
#include "widgets/controls/material_colours.h"
#include "widgets/device_list/views/view_assets.h"

namespace widgets {
namespace calendar_views {

constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
// Both week-day tables begin with Sunday to match the grid, where column 0 is Sunday.
constexpr const char* kWeekDaysZh[] = {"日", "一", "二", "三", "四", "五", "六"};
constexpr const char* kWeekDaysEn[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The day view's cell box and the month and year views' grid.
constexpr int kDayMargin = 2;
constexpr qreal kDayRadius = 8;
constexpr qreal kDayMarkInset = 2;
constexpr qreal kPeriodRadius = 12;
constexpr qreal kPeriodMarkInset = 6;
constexpr QMargins kPeriodInsets{8, 0, 8, 8};
constexpr int kPeriodColumnGap = 12;
constexpr int kPeriodRowGap = 4;

QColor primaryAt(const shell::AppThemeData& theme, double opacity) {
  return withOpacity(colourOf(theme.primary), opacity);
}

// A month or a year: its label, whether it is the current one, its aggregate and range.
CalendarCellLook periodLook(const CalendarInputs& in, const QString& label, bool current, const _Agg& agg,
                            bool inRange) {
  CalendarCellLook look;
  look.label = label;
  look.radius = kPeriodRadius;
  look.markInset = kPeriodMarkInset;
  look.weight = QFont::DemiBold;
  // Here "current" is the month or year the view state shows, whereas in the day view it means
  // today.
  look.current = current;
  // canInteract counts hidden remote devices and hasMark does not, so a clickable period may have
  // no marks.
  look.clickable = agg.canInteract() && inRange;
  look.borderWidth = 1;
  if (current) {
    look.background = primaryAt(in.theme, 0.12);
    look.border = primaryAt(in.theme, 0.5);
  } else {
    look.border = withOpacity(kMaterialGrey, 0.25);
  }
  // Grey follows clickability alone: a period with recordings outside the range is grey but keeps
  // its marks.
  look.text = look.clickable ? colourOf(in.theme.onSurface) : kMaterialGrey;
  if (agg.hasMark()) look.marks = _buildDeviceIndicators(agg.cloud.items(), agg.local.items());
  return look;
}

// Twelve cells in 3 columns and 4 rows filling the body.
QWidget* periodGrid(const std::vector<CalendarCellLook>& looks, const CalendarCell::ColourOf& colourOf,
                    const std::function<void(int index)>& onCell) {
  // Created without a parent; whoever receives the body must give it one.
  auto* body = new QWidget;
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(kPeriodInsets);
  grid->setHorizontalSpacing(kPeriodColumnGap);
  grid->setVerticalSpacing(kPeriodRowGap);
  for (int index = 0; index < static_cast<int>(looks.size()); ++index) {
    // Each cell's closure holds its own copy of onCell and the index, since both locals are gone
    // by the time of a click. Index 7 lands in row 2, column 1.
    grid->addWidget(new CalendarCell(looks[static_cast<size_t>(index)], colourOf, [onCell, index] { onCell(index); }),
                    index / 3, index % 3);
  }
  for (int column = 0; column < 3; ++column) grid->setColumnStretch(column, 1);
  for (int row = 0; row < 4; ++row) grid->setRowStretch(row, 1);
  return body;
}

}  // namespace calendar_views

using namespace calendar_views;

bool calendarInChinese() {
  const auto locale = shell::AppTranslationService::currentLocale();
  return locale && locale->language == "zh";
}

// The month view leaves out the month, as its cells name them all.
QString calendarTitle(const CalendarViewState& state, bool chinese) {
  const QDate& month = state._currentMonth();
  switch (state._viewMode()) {
    case CalendarViewMode::day:
      if (chinese)
        return QString::number(month.year()) + shell::trKey("年") + QString::number(month.month()) + shell::trKey("月");
      return QString::fromLatin1(kMonthNames[month.month() - 1]) + " " + QString::number(month.year());
    case CalendarViewMode::month:
      return QString::number(month.year());
    case CalendarViewMode::year: {
      // Uses the focused year, because paging in the year view leaves the shown month unchanged. A
      // focus on 2024 gives "2016 - 2027".
      const int first = yearBlockStart(state._focusedYear().year());
      return QString::number(first) + " - " + QString::number(first + 11);
    }
  }
  return {};
}

QStringList weekDayLabels(bool chinese) {
  QStringList labels;
  // The tables hold UTF-8 text, which the Chinese names need; Latin-1 decoding would break them.
  for (int day = 0; day < 7; ++day) labels << QString::fromUtf8(chinese ? kWeekDaysZh[day] : kWeekDaysEn[day]);
  return labels;
}

QString monthLabel(int month, bool chinese) {
  if (chinese) return QString::number(month) + shell::trKey("月");
  // The English label is the first three letters, "September" becoming "Sep". `month` must be 1 to
  // 12, as it indexes the table directly.
  return QString::fromLatin1(kMonthNames[month - 1]).left(3);
}

// Returns rows x 7 entries, blanks included, so that index / 7 and index % 7 give the cell's
// place.
std::vector<std::optional<CalendarCellLook>> dayCellLooks(const CalendarInputs& in, MonthGrid* shownGrid) {
  const QDate& month = in.state._currentMonth();
  const MonthGrid grid = monthGridOf(month.year(), month.month());
  // Hands the grid out so the caller can size its rows without working it out again.
  if (shownGrid) *shownGrid = grid;
  std::vector<std::optional<CalendarCellLook>> looks;
  for (int row = 0; row < grid.rows; ++row) {
    for (int column = 0; column < 7; ++column) {
      const std::optional<int> number = grid.dayAt(row, column);
      if (!number) {
        // The blank keeps its place; leaving it out would shift the following days to wrong
        // columns.
        looks.emplace_back();
        continue;
      }
      const QDate day(month.year(), month.month(), *number);
      const DayLists lists = dayListsOf(in.maps, day);
      CalendarCellLook look;
      look.label = QString::number(*number);
      look.margin = kDayMargin;
      look.radius = kDayRadius;
      look.markInset = kDayMarkInset;
      // Whole dates are compared, so another month showing the same day number does not appear
      // selected.
      look.selected = day == in.state._selectedDate();
      look.current = day == in.today;
      // Looks at the full remote list, hidden ids included, while the marks below use the visible
      // ones. A day whose devices are all hidden can thus be clicked without showing a mark.
      look.clickable = (!lists.remote.empty() || !lists.local.empty()) && in.range._isDateEnabled(day);
      // Selection takes precedence over today for the box, but today keeps its bold label even
      // when selected.
      if (look.selected) {
        look.background = primaryAt(in.theme, 0.2);
        look.border = colourOf(in.theme.primary);
        look.borderWidth = 2;
      } else if (look.current) {
        look.background = primaryAt(in.theme, 0.1);
        look.border = primaryAt(in.theme, 0.5);
        look.borderWidth = 1;
      }
      // A day that cannot be clicked has a grey label even if it is selected or today; its box is
      // still drawn.
      if (!look.clickable) {
        look.text = kMaterialGrey;
      } else {
        look.text = look.selected || look.current ? colourOf(in.theme.primary) : colourOf(in.theme.onSurface);
      }
      look.weight = look.current ? QFont::Bold : QFont::Normal;
      if (!lists.visibleRemote.empty() || !lists.local.empty())
        look.marks = _buildDeviceIndicators(lists.visibleRemote, lists.local);
      if (look.clickable) look.tooltip = shell::trKey("点击重新获取");
      looks.push_back(std::move(look));
    }
  }
  return looks;
}

std::vector<CalendarCellLook> monthCellLooks(const CalendarInputs& in) {
  const int year = in.state._currentMonth().year();
  // Slot 0 is January, hence the month - 1 below.
  const auto aggregates = _buildMonthAggForYear(in.maps, year);
  std::vector<CalendarCellLook> looks;
  for (int month = 1; month <= 12; ++month) {
    looks.push_back(periodLook(in, monthLabel(month, in.chinese), month == in.state._currentMonth().month(),
                               aggregates[static_cast<size_t>(month - 1)], in.range._monthIntersectsRange(year, month)));
  }
  return looks;
}

std::vector<CalendarCellLook> yearCellLooks(const CalendarInputs& in) {
  // The block start must be computed as in buildCalendarBody, which turns a clicked index back
  // into first + index.
  const int first = yearBlockStart(in.state._focusedYear().year());
  const auto aggregates = _buildYearAggForRange(in.maps, first, first + 11);
  std::vector<CalendarCellLook> looks;
  for (int year = first; year < first + 12; ++year) {
    looks.push_back(periodLook(in, QString::number(year), year == in.state._currentMonth().year(),
                               aggregates[static_cast<size_t>(year - first)], in.range._yearIntersectsRange(year)));
  }
  return looks;
}

// The references in `in` are used during this call only. The click closures copy what they need,
// so the caller may pass locals.
QWidget* buildCalendarBody(const CalendarInputs& in, std::function<void(const QDate&)> onCell) {
  const QDate& month = in.state._currentMonth();
  switch (in.state._viewMode()) {
    case CalendarViewMode::day: {
      MonthGrid grid{};
      const auto looks = dayCellLooks(in, &grid);
      auto* body = new QWidget;
      auto* layout = new QGridLayout(body);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->setSpacing(0);
      for (int index = 0; index < static_cast<int>(looks.size()); ++index) {
        const auto& look = looks[static_cast<size_t>(index)];
        QWidget* cell = nullptr;
        if (look) {
          // The day is read back from the label, so a day cell's label has to stay a bare number.
          const QDate day(month.year(), month.month(), look->label.toInt());
          cell = new CalendarCell(*look, in.colourOf, [onCell, day] { onCell(day); });
          cell->setObjectName(QStringLiteral("calendarDay_") + day.toString(Qt::ISODate));
        } else {
          cell = new QWidget;
          // With an Ignored policy the blank's size hint does not count, and the stretch factors
          // below decide its size.
          cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        }
        layout->addWidget(cell, index / 7, index % 7);
      }
      for (int column = 0; column < 7; ++column) layout->setColumnStretch(column, 1);
      // Stretch is set for the rows this month really has, 4 to 6, so they share the full height.
      for (int row = 0; row < grid.rows; ++row) layout->setRowStretch(row, 1);
      return body;
    }
    case CalendarViewMode::month:
      // The looks run from January, so index + 1 is the month. The year is copied into the
      // closure, because the state may have moved on before the click.
      return periodGrid(monthCellLooks(in), in.colourOf,
                        [onCell, year = month.year()](int index) { onCell(QDate(year, index + 1, 1)); });
    case CalendarViewMode::year: {
      const int first = yearBlockStart(in.state._focusedYear().year());
      return periodGrid(yearCellLooks(in), in.colourOf, [onCell, first](int index) { onCell(QDate(first + index, 1, 1)); });
    }
  }
  // Reached only if the mode holds a value outside the enum; the caller still gets a widget.
  return new QWidget;
}

}  // namespace widgets
