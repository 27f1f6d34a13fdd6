/*
 * Reads the record-day maps by their text keys and turns them into day lists, period aggregates,
 * marks and grid positions. A single day is found by its exact key, while the month and year
 * aggregates walk the whole maps through one shared template and differ in how a key is turned
 * into a slot. Range checks compare moments at local day starts. The view state knows nothing of
 * the maps: its moves change dates and the mode, and the returned bool tells the caller whether
 * the shown month is to be reported.
 */
#include "widgets/calendar/calendar_model.h"

#include <algorithm>
#include <charconv>

#include "core/day_text.h"

namespace widgets {
namespace calendar_model {

// Lookups return references, so a missing key needs an empty list that outlives the call.
const std::vector<std::string> kNoIds;

// The result refers into the map or to kNoIds, so it is valid only as long as that map entry is.
const std::vector<std::string>& listOf(const RecordDayMap& map, const std::string& key) {
  const auto found = map.find(key);
  return found == map.end() ? kNoIds : found->second;
}

// The whole text as a decimal integer; none otherwise.
std::optional<int> integerOf(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character that is not part of the number, so "3x" gives 3 with
  // `at` before the end and is refused here. A value too large for int comes back as an error.
  if (error != std::errc() || at != end || text.empty()) return std::nullopt;
  return value;
}

// Adds one map's entries to the aggregates `slotOf` picks for each key.
template <typename SlotOf>
void ingest(const RecordDayMap& map, bool isCloud, const std::optional<RecordDayMap>& hidden, SlotOf slotOf) {
  for (const auto& [key, ids] : map) {
    // A null slot means the key could not be read or lies outside the wanted period; the entry is
    // skipped.
    _Agg* agg = slotOf(key);
    if (!agg) continue;
    if (!isCloud) {
      for (const auto& id : ids) agg->local.add(id);
      continue;
    }
    // Hidden ids are looked up under the same day key. A device hidden on 2024-3-5 but not on
    // 2024-3-6 therefore still gets into March's cloud list through the second day.
    const std::vector<std::string>& hiddenIds = hidden ? listOf(*hidden, key) : kNoIds;
    for (const auto& id : ids) {
      // Added before the hidden check: a period with nothing but hidden recordings can be clicked
      // yet has no mark.
      agg->clickableCloud.add(id);
      if (std::find(hiddenIds.begin(), hiddenIds.end(), id) == hiddenIds.end()) agg->cloud.add(id);
    }
  }
}

}  // namespace calendar_model

using namespace calendar_model;

std::string _keyOf(const QDate& day) { return core::unpaddedDay(day); }

// The day's first moment: 00:00, or the first time after a change that skips midnight.
QDateTime localMidnight(const QDate& day) { return day.startOfDay(Qt::LocalTime); }

void OrderedIds::add(const std::string& id) {
  if (!contains(id)) ids_.push_back(id);
}

bool OrderedIds::contains(const std::string& id) const { return std::find(ids_.begin(), ids_.end(), id) != ids_.end(); }

DayLists dayListsOf(const RecordDayMaps& maps, const QDate& day) {
  const std::string key = _keyOf(day);
  DayLists lists;
  lists.remote = listOf(maps.remote, key);
  if (maps.hiddenCloud) lists.hidden = listOf(*maps.hiddenCloud, key);
  // Keeps remote's order, which decides which devices get a mark when there are more than
  // kMaxMarks.
  for (const auto& id : lists.remote)
    if (std::find(lists.hidden.begin(), lists.hidden.end(), id) == lists.hidden.end()) lists.visibleRemote.push_back(id);
  lists.local = listOf(maps.local, key);
  return lists;
}

std::array<_Agg, 12> _buildMonthAggForYear(const RecordDayMaps& maps, int year) {
  std::array<_Agg, 12> months;
  const std::string prefix = std::to_string(year) + "-";
  const auto slotOf = [&months, &prefix](const std::string& key) -> _Agg* {
    if (key.size() < 7 || !key.starts_with(prefix)) return nullptr;
    const size_t from = prefix.size();
    const size_t to = key.find('-', from);
    // For "2024-3-5" the prefix is 5 long and the next "-" is at 6, so the month is the one
    // character "3" and the slot is 2. A key without a second "-" is read to its end.
    const auto month = integerOf(std::string_view(key).substr(from, to == std::string::npos ? key.npos : to - from));
    if (!month || *month < 1 || *month > 12) return nullptr;
    return &months[static_cast<size_t>(*month - 1)];
  };
  ingest(maps.remote, true, maps.hiddenCloud, slotOf);
  ingest(maps.local, false, maps.hiddenCloud, slotOf);
  return months;
}

std::vector<_Agg> _buildYearAggForRange(const RecordDayMaps& maps, int from, int to) {
  // A reversed range gives an empty vector; the check in slotOf then refuses every year, so
  // nothing is indexed.
  std::vector<_Agg> years(static_cast<size_t>(std::max(0, to - from + 1)));
  const auto slotOf = [&years, from, to](const std::string& key) -> _Agg* {
    if (key.size() < 4) return nullptr;
    const auto year = integerOf(std::string_view(key).substr(0, 4));
    if (!year || *year < from || *year > to) return nullptr;
    // With from 2016, the key "2024-3-5" goes to slot 8.
    return &years[static_cast<size_t>(*year - from)];
  };
  ingest(maps.remote, true, maps.hiddenCloud, slotOf);
  ingest(maps.local, false, maps.hiddenCloud, slotOf);
  return years;
}

std::vector<DeviceMark> _buildDeviceIndicators(const std::vector<std::string>& remoteIds,
                                               const std::vector<std::string>& localIds) {
  OrderedIds all;
  for (const auto& id : remoteIds) all.add(id);
  for (const auto& id : localIds) all.add(id);
  std::vector<DeviceMark> marks;
  for (const auto& id : all.items()) {
    // The limit counts the merged list, so four remote devices leave no mark for a device that is
    // only local. Remote A, B and local B, C give A remote, B both, C local.
    if (static_cast<int>(marks.size()) == kMaxMarks) break;
    const bool remote = std::find(remoteIds.begin(), remoteIds.end(), id) != remoteIds.end();
    const bool local = std::find(localIds.begin(), localIds.end(), id) != localIds.end();
    marks.push_back({id, remote && local ? MarkKind::both : remote ? MarkKind::remote : MarkKind::local});
  }
  return marks;
}

std::optional<int> MonthGrid::dayAt(int row, int column) const {
  // March 2024 starts on a Friday, offset 5: row 0, column 5 gives 1, column 4 gives 0 and is
  // empty, and row 5, column 0 gives 31.
  const int day = 7 * row + column - offset + 1;
  if (day < 1 || day > days) return std::nullopt;
  return day;
}

int daysInMonth(int year, int month) { return QDate(year, month, 1).daysInMonth(); }

MonthGrid monthGridOf(int year, int month) {
  MonthGrid grid;
  grid.days = daysInMonth(year, month);
  // Qt numbers Monday 1 to Sunday 7; the remainder moves Sunday to column 0 and keeps the others.
  grid.offset = QDate(year, month, 1).dayOfWeek() % 7;
  // Adding 6 rounds up: offset 5 with 31 days gives 42 / 7 = 6 rows, offset 0 with 28 days gives
  // 34 / 7 = 4.
  grid.rows = (grid.offset + grid.days + 6) / 7;
  return grid;
}

// Tests the day's start alone: a firstDate at 14:00 leaves its own day disabled, while a lastDate
// at 14:00 keeps its day enabled.
bool CalendarRange::_isDateEnabled(const QDate& day) const {
  const QDateTime at = localMidnight(day);
  return !(at < firstDate) && !(at > lastDate);
}

bool CalendarRange::intersects(const QDate& start, const QDate& end) const {
  // Both bounds are widened to whole days here, so their time of day does not matter for months
  // and years.
  const QDateTime first = localMidnight(firstDate.date());
  // The next day's start, not 24 h on: the last day may be 23 or 25 hours long.
  const QDateTime lastExclusive = localMidnight(lastDate.date().addDays(1));
  // `end` is exclusive, so periods that merely touch do not count: February ends at 1 March 00:00
  // and misses a range that begins on 1 March.
  return !_DateCompare::isAtMost(localMidnight(end), first) && !_DateCompare::isAtLeast(localMidnight(start), lastExclusive);
}

bool CalendarRange::_monthIntersectsRange(int year, int month) const {
  const QDate start(year, month, 1);
  return intersects(start, start.addMonths(1));
}

bool CalendarRange::_yearIntersectsRange(int year) const { return intersects(QDate(year, 1, 1), QDate(year + 1, 1, 1)); }

CalendarRange replayCalendarRange(const QDateTime& now) { return CalendarRange{now.addDays(-365), now}; }

// Integer division aligns blocks to multiples of 12: 2024 / 12 is 168, so the block is 2016 to
// 2027.
int yearBlockStart(int year) { return year / 12 * 12; }

// The shown month is held as its 1st, so stepping by months cannot land on a day the next month
// lacks.
CalendarViewState::CalendarViewState(const QDate& initial)
    : current_month_(initial.year(), initial.month(), 1), selected_(initial), focused_year_(initial.year(), 1, 1) {}

bool CalendarViewState::step(int direction) {
  switch (mode_) {
    case CalendarViewMode::day:
      current_month_ = current_month_.addMonths(direction);
      return true;
    case CalendarViewMode::month:
      current_month_ = current_month_.addYears(direction);
      return true;
    case CalendarViewMode::year:
      // Paging through year blocks moves the focus and leaves the shown month alone, hence false.
      focused_year_ = QDate(focused_year_.year() + 12 * direction, 1, 1);
      return false;
  }
  return false;
}

bool CalendarViewState::previous() { return step(-1); }
bool CalendarViewState::next() { return step(1); }

void CalendarViewState::_toggleUpLevel() {
  if (mode_ == CalendarViewMode::day) {
    mode_ = CalendarViewMode::month;
  } else if (mode_ == CalendarViewMode::month) {
    // The focus starts again from the shown month's year, dropping any paging done on an earlier
    // visit. In the year view this method changes nothing.
    focused_year_ = QDate(current_month_.year(), 1, 1);
    mode_ = CalendarViewMode::year;
  }
}

void CalendarViewState::selectDay(const QDate& day) { selected_ = day; }

bool CalendarViewState::openMonth(int month) {
  // The selected day stays as it was; opening a month changes what is shown, not what is picked.
  current_month_ = QDate(current_month_.year(), month, 1);
  mode_ = CalendarViewMode::day;
  return true;
}

bool CalendarViewState::openYear(int year) {
  current_month_ = QDate(year, current_month_.month(), 1);
  mode_ = CalendarViewMode::month;
  return true;
}

}  // namespace widgets
