// What the record calendar shows, without widgets: the record-day maps it is given
// (day key "2024-3-5" → the ids of the devices with recordings that day, in the order
// the page added them), the day grid of a month, the marks of a day, month and year,
// the per-month and per-year aggregates, the allowed range, and the view state with its
// navigation. All dates are local calendar dates.
#pragma once

#include <QDate>
#include <QDateTime>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace widgets {

using RecordDayMap = std::map<std::string, std::vector<std::string>>;

enum class CalendarViewMode { day, month, year };

// The day key: year, month and day in decimal without leading zeros, joined by "-".
std::string _keyOf(const QDate& day);

// Local midnight of a calendar day (the day's first moment where a change skips it).
QDateTime localMidnight(const QDate& day);

struct _DateCompare {
  // a is after b or at the same moment.
  static bool isAtLeast(const QDateTime& a, const QDateTime& b) { return a >= b; }
  // a is before b or at the same moment.
  static bool isAtMost(const QDateTime& a, const QDateTime& b) { return a <= b; }
};

// Device ids, each once, in the order they were first added.
class OrderedIds {
 public:
  void add(const std::string& id);
  bool contains(const std::string& id) const;
  bool empty() const { return ids_.empty(); }
  const std::vector<std::string>& items() const { return ids_; }

 private:
  std::vector<std::string> ids_;
};

// The aggregate of one month or one year.
struct _Agg {
  OrderedIds cloud;           // remote, not hidden on the day that brought them in
  OrderedIds clickableCloud;  // remote, hidden ones included
  OrderedIds local;
  bool canInteract() const { return !clickableCloud.empty() || !local.empty(); }
  bool hasMark() const { return !cloud.empty() || !local.empty(); }
};

// The three maps of a page.
struct RecordDayMaps {
  RecordDayMap remote;                     // dateToDeviceMap
  std::optional<RecordDayMap> hiddenCloud;  // hiddenCloudDateToDeviceMap; none hides nothing
  RecordDayMap local;                      // dateToDeviceMapLocal
};

// The lists of one day: remote and hidden (empty when absent), the remote ids that are
// not hidden in remote's order, and local.
struct DayLists {
  std::vector<std::string> remote;
  std::vector<std::string> hidden;
  std::vector<std::string> visibleRemote;
  std::vector<std::string> local;
};
DayLists dayListsOf(const RecordDayMaps& maps, const QDate& day);

std::array<_Agg, 12> _buildMonthAggForYear(const RecordDayMaps& maps, int year);
// One aggregate per year from `from` to `to`, both included.
std::vector<_Agg> _buildYearAggForRange(const RecordDayMaps& maps, int from, int to);

// Where a day's, month's or year's marks come from: one mark per device, remote ids
// first, then local ids not among them, at most four.
enum class MarkKind { remote, local, both };
struct DeviceMark {
  std::string id;
  MarkKind kind;
};
inline constexpr int kMaxMarks = 4;
std::vector<DeviceMark> _buildDeviceIndicators(const std::vector<std::string>& remoteIds,
                                               const std::vector<std::string>& localIds);

// The month grid: days in the month, the 1st's column (Sunday 0 .. Saturday 6) and the
// rows the days need (4, 5 or 6).
struct MonthGrid {
  int days;
  int offset;
  int rows;
  // The day in row r and column c, none for an empty cell.
  std::optional<int> dayAt(int row, int column) const;
};
int daysInMonth(int year, int month);
MonthGrid monthGridOf(int year, int month);

// The allowed range, from the first to the last instant.
struct CalendarRange {
  QDateTime firstDate;
  QDateTime lastDate;
  // Local midnight of the day is not before firstDate and not after lastDate.
  bool _isDateEnabled(const QDate& day) const;
  bool _monthIntersectsRange(int year, int month) const;
  bool _yearIntersectsRange(int year) const;

 private:
  bool intersects(const QDate& start, const QDate& end) const;
};

// The range both replay pages give: the 365 calendar days up to `now`, at now's time
// of day (not 365 × 24 h: a year back from a summer noon is a winter noon).
CalendarRange replayCalendarRange(const QDateTime& now);

// The first year of the twelve-year block holding `year`.
int yearBlockStart(int year);

// The calendar's own state and its moves. Each move tells whether onDateChanged is due
// (with _currentMonth).
class CalendarViewState {
 public:
  explicit CalendarViewState(const QDate& initial);

  const QDate& _currentMonth() const { return current_month_; }
  const QDate& _selectedDate() const { return selected_; }
  const QDate& _focusedYear() const { return focused_year_; }
  CalendarViewMode _viewMode() const { return mode_; }

  [[nodiscard]] bool previous();
  [[nodiscard]] bool next();
  void _toggleUpLevel();
  void selectDay(const QDate& day);
  // A month of the shown year: shows its days.
  [[nodiscard]] bool openMonth(int month);
  // A year of the shown block: shows its months, the shown month kept.
  [[nodiscard]] bool openYear(int year);

 private:
  [[nodiscard]] bool step(int direction);

  QDate current_month_;
  QDate selected_;
  QDate focused_year_;
  CalendarViewMode mode_ = CalendarViewMode::day;
};

}  // namespace widgets
