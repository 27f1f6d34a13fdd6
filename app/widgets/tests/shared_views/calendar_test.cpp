// The record calendar: the day grids of a month, the marks of days, months and years,
// the range the replay pages give, the year blocks and the navigation between the three
// views with its callbacks, keys written with leading zeros, the languages, a rebuild
// with new maps, and the change of view on the fake clock.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "core/fake_clock.h"
#include "core/scoped_time_zone.h"
#include "core/scoped_locator.h"
#include "core/service_locator.h"
#include "shell/brand/app_theme_controller.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"
#include "widgets/calendar/calendar_model.h"
#include "widgets/calendar/calendar_views.h"
#include "widgets/calendar/custom_calendar.h"
#include "widgets/controls/timed_tooltip.h"

using namespace std::chrono_literals;

namespace widgets {
namespace {

// The UI locale for the scope.
class ScopedLocale {
 public:
  // The initializer reads the current locale before the body replaces it; the destructor puts that
  // value back, so scopes can nest or follow one another without leaking a language into the next
  // test. An empty optional is a valid argument and means no chosen locale.
  explicit ScopedLocale(std::optional<shell::UiLocale> locale) : previous_(shell::AppTranslationService::currentLocale()) {
    shell::AppTranslationService::setCurrentLocale(std::move(locale));
  }
  ~ScopedLocale() { shell::AppTranslationService::setCurrentLocale(previous_); }

 private:
  std::optional<shell::UiLocale> previous_;
};

// Local time, so that these values compare equal to the instants the calendar reports for a day's
// or month's start.
QDateTime at(int y, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime); }

// Keeps the marks' order, because the tests check which device comes first as well as which are
// present.
std::vector<std::string> ids(const std::vector<DeviceMark>& marks) {
  std::vector<std::string> out;
  for (const auto& mark : marks) out.push_back(mark.id);
  return out;
}

TEST(CalendarModel, DayGridsOfTheMonth) {
  struct Row {
    int year, month, days, offset, rows;
  };
  // The offset is the column of day 1 with Sunday as 0, and the rows are offset plus days, divided
  // by 7 and rounded up. February 2024 starts on a Thursday: offset 4, 4 + 29 = 33 cells, so 5
  // rows. 2000 is a leap year and 1900 is not, which covers both century rules.
  for (const Row& row : {Row{2024, 2, 29, 4, 5}, Row{2000, 2, 29, 2, 5}, Row{2023, 2, 28, 3, 5}, Row{1900, 2, 28, 4, 5},
                         Row{2015, 2, 28, 0, 4},   // a 28-day February from a Sunday
                         Row{2024, 3, 31, 5, 6},   // 31 days from a Friday
                         Row{2020, 8, 31, 6, 6},   // 31 days from a Saturday
                         Row{2024, 1, 31, 1, 5}}) {
    const MonthGrid grid = monthGridOf(row.year, row.month);
    EXPECT_EQ(grid.days, row.days) << row.year << "-" << row.month;
    EXPECT_EQ(grid.offset, row.offset) << row.year << "-" << row.month;
    EXPECT_EQ(grid.rows, row.rows) << row.year << "-" << row.month;
    EXPECT_EQ(grid.dayAt(0, row.offset), 1);
    // The cell just before day 1 is blank. For a month starting on Sunday this asks for column -1,
    // which must give no day either.
    EXPECT_EQ(grid.dayAt(0, row.offset - 1), std::nullopt);
    // The last day's column is the remainder by 7 of its cell index: for February 2024, (4 + 29 -
    // 1) % 7 = 4, so row 4, column 4 holds day 29.
    EXPECT_EQ(grid.dayAt(row.rows - 1, (row.offset + row.days - 1) % 7), row.days);
  }
  // Keys carry no leading zeros, so a map entry has to be written the same way for a lookup by day
  // to hit it.
  EXPECT_EQ(_keyOf(QDate(2024, 3, 5)), "2024-3-5");
  EXPECT_EQ(_keyOf(QDate(2024, 12, 25)), "2024-12-25");
}

TEST(CalendarModel, MarksShowFourDevicesRemoteFirstAndSplitBoth) {
  // The first list is remote, the second local. C is in both and yields one mark of kind both at
  // its remote position; D then fills the fourth place, and E and F are dropped.
  const auto marks = _buildDeviceIndicators({"A", "B", "C"}, {"C", "D", "E", "F"});
  EXPECT_EQ(ids(marks), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(marks[0].kind, MarkKind::remote);
  EXPECT_EQ(marks[2].kind, MarkKind::both);
  EXPECT_EQ(marks[3].kind, MarkKind::local);
  // A repeated id gives one mark, and first appearance decides the order; nothing is sorted.
  EXPECT_EQ(ids(_buildDeviceIndicators({}, {"L2", "L1", "L2"})), (std::vector<std::string>{"L2", "L1"}));
}

TEST(CalendarModel, AggregatesOfMonthsAndYears) {
  RecordDayMaps maps;
  maps.remote = {{"2024-3-5", {"A", "B"}}, {"2024-3-9", {"B", "C"}}, {"2024-11-1", {"H"}}, {"2023-1-2", {"Z"}},
                 {"2024-03-05", {"P"}},  // leading zeros: months and years count it
                 {"2024-13-1", {"X"}}, {"2024-x-1", {"X"}}, {"202", {"X"}}, {"abcd-1-1", {"X"}}, {"2024-3", {"X"}}};
  // Hidden entries apply per day: C is hidden on March 9 and H on November 1. They leave the drawn
  // cloud set but stay in the clickable one, which is what the next checks tell apart.
  maps.hiddenCloud = RecordDayMap{{"2024-11-1", {"H"}}, {"2024-3-9", {"C"}}};
  maps.local = {{"2024-3-20", {"L", "A"}}, {"2025-6-1", {"M"}}};
  const auto months = _buildMonthAggForYear(maps, 2024);
  // Days in the maps' key order ("2024-03-05" before "2024-3-5"), ids in their lists' order.
  EXPECT_EQ(months[2].cloud.items(), (std::vector<std::string>{"P", "A", "B"}));
  // Months are indexed from 0, so 2 is March. B was recorded on two days but is listed once, and C
  // returns here because hiding does not affect this set.
  EXPECT_EQ(months[2].clickableCloud.items(), (std::vector<std::string>{"P", "A", "B", "C"}));
  EXPECT_EQ(months[2].local.items(), (std::vector<std::string>{"L", "A"}));
  // All hidden, no local copy: no mark, still enabled.
  EXPECT_FALSE(months[10].hasMark());
  // Interaction depends on the clickable set, so a month whose recordings are all hidden can still
  // be opened, while January, with no recordings, cannot.
  EXPECT_TRUE(months[10].canInteract());
  EXPECT_FALSE(months[0].canInteract());
  int counted = 0;
  for (const auto& month : months) counted += static_cast<int>(month.clickableCloud.items().size());
  // March gives P, A, B and C and November gives H, which makes 5. Month 13, a month that is not a
  // number, a bad year and a key without a day add nothing, and Z belongs to 2023.
  EXPECT_EQ(counted, 5) << "malformed keys are skipped";

  const auto years = _buildYearAggForRange(maps, 2016, 2027);
  // Both ends of the range are included, so 2016 to 2027 gives 12 entries and a year's index is
  // the year minus 2016.
  ASSERT_EQ(years.size(), 12u);
  EXPECT_EQ(years[2023 - 2016].cloud.items(), (std::vector<std::string>{"Z"}));
  EXPECT_TRUE(years[2024 - 2016].clickableCloud.contains("P"));
  EXPECT_TRUE(years[2024 - 2016].clickableCloud.contains("X")) << "years read only the first four characters";
  EXPECT_EQ(years[2025 - 2016].local.items(), (std::vector<std::string>{"M"}));
  EXPECT_FALSE(years[0].canInteract());
}

// The range the replay pages give, built at noon and at midnight on and around both
// change days of each zone: today is enabled, the day a year back only from a build at
// midnight, the next month never (a 23-hour last day of a month ends before 24 h).
class CalendarRangeInZones : public testsupport::ZoneTest {};

TEST_P(CalendarRangeInZones, ThePlaybackPagesRange) {
  // Each zone gets 12 builds: two change days, the day before, on and after each, and two times of
  // day.
  for (const QDate change : {zone().springForward, zone().fallBack}) {
    for (const int shift : {-1, 0, 1}) {
      const QDate today = change.addDays(shift);
      for (const bool midnight : {false, true}) {
        // startOfDay() gives the first instant that exists on that day, which a plain 00:00 would
        // not be in a zone whose clocks skip midnight.
        const QDateTime built = midnight ? today.startOfDay() : QDateTime(today, QTime(13, 30));
        const CalendarRange range = replayCalendarRange(built);
        const QDate back = today.addDays(-365);
        // Going through the 1st keeps the month step exact whatever today's day number is, and
        // December rolls into January of the next year.
        const QDate nextMonth = QDate(today.year(), today.month(), 1).addMonths(1);
        SCOPED_TRACE(built.toString(Qt::ISODate).toStdString());
        EXPECT_TRUE(range._isDateEnabled(today));
        EXPECT_EQ(range._isDateEnabled(back), midnight);
        EXPECT_FALSE(range._isDateEnabled(today.addDays(1)));
        EXPECT_FALSE(range._isDateEnabled(back.addDays(-1)));
        // Month and year checks ask only for an overlap with the range, so the month of the
        // earliest day passes even in the 13:30 build, where that day itself is disabled.
        EXPECT_TRUE(range._monthIntersectsRange(back.year(), back.month()));
        EXPECT_TRUE(range._yearIntersectsRange(back.year()));
        EXPECT_TRUE(range._monthIntersectsRange(today.year(), today.month()));
        EXPECT_FALSE(range._monthIntersectsRange(nextMonth.year(), nextMonth.month()));
        EXPECT_FALSE(range._yearIntersectsRange(today.year() + 1));
        EXPECT_FALSE(range._yearIntersectsRange(back.year() - 1));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Zones, CalendarRangeInZones, ::testing::ValuesIn(testsupport::daylightSavingZones()),
                         testsupport::zoneTestName);

TEST(CalendarModel, YearBlocksAndTheViewMoves) {
  // Blocks of twelve years have fixed bounds instead of being centred on the selected year: 2016
  // and 2027 both open 2016 - 2027, and one step back shows 2004 - 2015.
  for (int year = 2016; year <= 2027; ++year) {
    CalendarViewState state(QDate(year, 5, 9));
    state._toggleUpLevel();
    state._toggleUpLevel();
    ASSERT_EQ(state._viewMode(), CalendarViewMode::year);
    EXPECT_EQ(calendarTitle(state, false), "2016 - 2027") << year;
    EXPECT_FALSE(state.previous()) << "the year view's moves call nothing";
    EXPECT_EQ(calendarTitle(state, false), "2004 - 2015");
    state._toggleUpLevel();
    EXPECT_EQ(state._viewMode(), CalendarViewMode::year) << "no view above the years";
  }
  CalendarViewState state(QDate(2024, 1, 20));
  // The return value tells whether the move has to be reported through the month callback. In the
  // day view a step is one month, so January 2024 goes back to December 2023, stored as the 1st.
  EXPECT_TRUE(state.previous());
  EXPECT_EQ(state._currentMonth(), QDate(2023, 12, 1));
  state._toggleUpLevel();
  EXPECT_TRUE(state.next());
  EXPECT_EQ(state._currentMonth(), QDate(2024, 12, 1)) << "a year on, same month";
  // Navigation moves only the shown month; the selected day stays until another one is picked.
  EXPECT_EQ(state._selectedDate(), QDate(2024, 1, 20));
}

class CalendarTest : public ::testing::Test {
 protected:
  // The theme controller has to be in the locator, and the clock set, before a test builds a
  // calendar, since args() reads the clock for the last date.
  void SetUp() override {
    core::Locator::global().put<shell::AppThemeController>(std::make_shared<shell::AppThemeController>(nullptr));
    clock.setNow(at(2024, 6, 15, 13, 30));
  }

  // Each June entry is a case of its own: the 3rd has more devices than fit, the 4th is wholly
  // hidden, the 5th overlaps with local recordings, the 7th has a padded key and the 20th lies
  // after the last date, June 15 at 13:30.
  CustomCalendarArgs args() {
    CustomCalendarArgs a;
    a.initialDate = at(2024, 6, 15);
    a.lastDate = clock.now();
    a.firstDate = replayCalendarRange(a.lastDate).firstDate;
    a.onDateTimeChanged = [this](const QDateTime& day) {
      picked.push_back(day);
      // Records the selection as it stands during the callback, which lets a test prove the order
      // of state change and call. The check covers a call made before any calendar is stored.
      seenSelected = calendar ? calendar->viewState()._selectedDate() : QDate();
    };
    a.onDateChanged = [this](const QDateTime& month) { months.push_back(month); };
    a.dateToDeviceMap = {{"2024-6-3", {"A", "B", "C", "D", "E", "F"}}, {"2024-6-4", {"H"}}, {"2024-6-5", {"A"}},
                         {"2024-06-07", {"Z"}}, {"2024-6-20", {"A"}}};
    a.hiddenCloudDateToDeviceMap = RecordDayMap{{"2024-6-4", {"H"}}};
    a.dateToDeviceMapLocal = {{"2024-6-5", {"A", "L"}}};
    a.getDeviceColor = [this](const std::string& id) {
      ++colourAsks;
      return id == "A" ? QColor(Qt::red) : QColor(Qt::blue);
    };
    return a;
  }
  // May be called again in one test: the new calendar replaces the old. Waiting for exposure
  // matters because later checks rely on visibility, mouse events and painting.
  void show(CustomCalendarArgs a) {
    calendar = std::make_unique<CustomCalendar>(std::move(a));
    calendar->resize(320, 300);
    calendar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(calendar.get()));
  }
  void click(QWidget* cell) {
    // A failed assertion leaves only this helper, not the calling test, so the test's later
    // expectations still run.
    ASSERT_NE(cell, nullptr);
    QTest::mouseClick(cell, Qt::LeftButton);
    QApplication::processEvents();
  }

  // Members are destroyed in reverse order, so the calendar goes while the clock and the locator
  // it was built on still exist.
  core::FakeClock clock;
  core::ScopedClock installed{clock};
  testsupport::ScopedGlobalLocator locator_;
  std::unique_ptr<CustomCalendar> calendar;
  std::vector<QDateTime> picked, months;
  QDate seenSelected;
  int colourAsks = 0;
};

TEST_F(CalendarTest, DayCellsMarkAndEnableByTheMaps) {
  ScopedLocale english(shell::UiLocale{"en", "", ""});
  show(args());
  EXPECT_EQ(calendar->titleText(), "June 2024");
  // Only real days count as cells; the blanks around the month are not included.
  EXPECT_EQ(calendar->cells().size(), 30u);
  // Six devices: four marks, remote first.
  EXPECT_EQ(ids(calendar->dayCell(3)->look().marks), (std::vector<std::string>{"A", "B", "C", "D"}));
  // All remote hidden, no local: no mark, clickable, with its tooltip.
  const CalendarCellLook& hidden = calendar->dayCell(4)->look();
  EXPECT_TRUE(hidden.marks.empty());
  EXPECT_TRUE(hidden.clickable);
  EXPECT_EQ(hidden.tooltip, shell::trKey("点击重新获取"));
  // Remote and local: one split mark, then the local-only device.
  const auto& both = calendar->dayCell(5)->look().marks;
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].kind, MarkKind::both);
  EXPECT_EQ(both[1].kind, MarkKind::local);
  // A key with leading zeros is never found by the day view.
  EXPECT_FALSE(calendar->dayCell(7)->look().clickable);
  EXPECT_TRUE(calendar->dayCell(7)->look().tooltip.isEmpty());
  // After the last instant: disabled although it has recordings.
  EXPECT_FALSE(calendar->dayCell(20)->look().clickable);
  EXPECT_TRUE(calendar->dayCell(15)->look().current);
  EXPECT_TRUE(calendar->dayCell(15)->look().selected);
  // The tooltip after 2 s of hovering, until the pointer leaves.
  auto* tooltip = calendar->dayCell(4)->findChild<TimedTooltip*>();
  ASSERT_NE(tooltip, nullptr);
  // The event is sent straight to the cell, so the hover does not depend on where the real pointer
  // is.
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(calendar->dayCell(4), &enter);
  // One millisecond short of the delay shows nothing and the next one shows the bubble, which pins
  // the delay to exactly 2 s. The further 10 s prove that it does not time out.
  clock.advance(1999ms);
  EXPECT_EQ(tooltip->bubble(), nullptr);
  clock.advance(1ms);
  ASSERT_NE(tooltip->bubble(), nullptr);
  clock.advance(10s);
  EXPECT_NE(tooltip->bubble(), nullptr);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(calendar->dayCell(4), &leave);
  EXPECT_EQ(tooltip->bubble(), nullptr);
  EXPECT_EQ(calendar->dayCell(10)->findChild<TimedTooltip*>(), nullptr) << "no tooltip where nothing can be picked";
  // The colours are asked for at paint.
  colourAsks = 0;
  // repaint() paints before it returns, so the count is complete on the next line: one request for
  // each of the four marks drawn, not for all six devices.
  calendar->dayCell(3)->repaint();
  EXPECT_EQ(colourAsks, 4);
}

TEST_F(CalendarTest, PickingADaySelectsItFirstThenCallsBack) {
  show(args());
  // Both clicks must leave the list empty, or the later size of 1 would not prove that only day 4
  // was reported.
  click(calendar->dayCell(10));  // nothing recorded
  click(calendar->dayCell(20));  // outside the range
  EXPECT_TRUE(picked.empty());
  click(calendar->dayCell(4));
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0], at(2024, 6, 4));
  EXPECT_EQ(seenSelected, QDate(2024, 6, 4)) << "the state had changed before the call";
  EXPECT_TRUE(calendar->dayCell(4)->look().selected);
  EXPECT_FALSE(calendar->dayCell(15)->look().selected);
  // Picking a day reports through the day callback alone; the month callback is for navigation.
  EXPECT_TRUE(months.empty());
}

TEST_F(CalendarTest, NavigationAndItsCallbacks) {
  show(args());
  // June goes to May, back to June, then on to July: three moves and three callbacks, whether made
  // by method or by button.
  calendar->_handlePrev();
  EXPECT_EQ(calendar->viewState()._currentMonth(), QDate(2024, 5, 1));
  calendar->nextButton()->click();
  calendar->nextButton()->click();
  ASSERT_EQ(months.size(), 3u);
  EXPECT_EQ(months.back(), at(2024, 7, 1)) << "beyond the last date: no limit";
  // Up to the months of 2024: June has marks; July has none.
  calendar->titleButton()->click();
  EXPECT_EQ(calendar->viewState()._viewMode(), CalendarViewMode::month);
  EXPECT_FALSE(calendar->weekDayRow()->isVisible());
  auto cells = calendar->cells();
  ASSERT_EQ(cells.size(), 12u);
  EXPECT_TRUE(cells[5]->look().clickable);
  // The month counts the key with leading zeros ("2024-06-07" comes first in key order).
  EXPECT_EQ(ids(cells[5]->look().marks), (std::vector<std::string>{"Z", "A", "B", "C"}));
  EXPECT_FALSE(cells[6]->look().clickable);
  // In the month view the highlighted cell is the month being shown, July after the moves above,
  // although the clock stands in June.
  EXPECT_TRUE(cells[6]->look().current);
  EXPECT_EQ(cells[6]->look().label, "Jul");
  // Lets the fade finish before clicking, so that the click meets the settled body and its refusal
  // can only come from the disabled cell.
  clock.advance(CustomCalendar::kViewTransition);
  click(cells[6]);
  EXPECT_EQ(calendar->viewState()._viewMode(), CalendarViewMode::month) << "a disabled month does nothing";
  // Up to the years, then back down through 2024 to June.
  calendar->_toggleUpLevel();
  clock.advance(CustomCalendar::kViewTransition);
  EXPECT_EQ(calendar->titleText(), "2016 - 2027");
  const size_t before = months.size();
  // Forward and back again returns to the 2016 block, so the indexes below still count from 2016.
  calendar->_handleNext();
  calendar->_handlePrev();
  EXPECT_EQ(months.size(), before) << "the year view's moves call nothing";
  cells = calendar->cells();
  EXPECT_FALSE(cells[2025 - 2016]->look().clickable);
  click(cells[2024 - 2016]);
  EXPECT_EQ(calendar->viewState()._viewMode(), CalendarViewMode::month);
  // Choosing a year keeps the month number: July was shown, so July 2024 is reported, even though
  // that month is itself disabled.
  EXPECT_EQ(months.back(), at(2024, 7, 1)) << "the shown month in the clicked year";
  clock.advance(CustomCalendar::kViewTransition);
  click(calendar->cells()[5]);
  EXPECT_EQ(calendar->viewState()._viewMode(), CalendarViewMode::day);
  EXPECT_EQ(months.back(), at(2024, 6, 1));
  EXPECT_TRUE(calendar->weekDayRow()->isVisible());
}

TEST_F(CalendarTest, WithAllRemoteHiddenTheMonthAndYearStayEnabledWithoutAMark) {
  CustomCalendarArgs a = args();
  // The hidden map from args() still covers H on June 4, which makes this the only recording and a
  // hidden one. The local map is cleared because L and A on June 5 would give June a mark.
  a.dateToDeviceMap = {{"2024-6-4", {"H"}}};
  a.dateToDeviceMapLocal.clear();
  show(std::move(a));
  calendar->_toggleUpLevel();
  EXPECT_TRUE(calendar->cells()[5]->look().clickable);
  EXPECT_TRUE(calendar->cells()[5]->look().marks.empty());
  calendar->_toggleUpLevel();
  EXPECT_TRUE(calendar->cells()[2024 - 2016]->look().clickable);
  EXPECT_TRUE(calendar->cells()[2024 - 2016]->look().marks.empty());
}

TEST_F(CalendarTest, ARebuildWithNewMapsKeepsTheView) {
  show(args());
  // The selected day, shown month, view and year block are all moved away from their starting
  // values, so a reset of any of them by the new arguments would show up below.
  click(calendar->dayCell(5));
  calendar->_handlePrev();
  calendar->_toggleUpLevel();
  calendar->_toggleUpLevel();
  calendar->_handlePrev();
  CustomCalendarArgs fresh = args();
  // A different initial date must have no effect here: it sets the starting state only, and
  // setArgs() keeps the current one.
  fresh.initialDate = at(2020, 1, 1);
  fresh.dateToDeviceMap = {{"2010-2-2", {"A"}}};
  calendar->setArgs(std::move(fresh));
  EXPECT_EQ(calendar->viewState()._viewMode(), CalendarViewMode::year);
  EXPECT_EQ(calendar->titleText(), "2004 - 2015");
  EXPECT_EQ(calendar->viewState()._currentMonth(), QDate(2024, 5, 1));
  EXPECT_EQ(calendar->viewState()._selectedDate(), QDate(2024, 6, 5));
  // Index 6 of the block 2004 - 2015 is 2010. Marks come from the maps and clickability also from
  // the date range, so a year can show a mark and still be disabled.
  EXPECT_EQ(ids(calendar->cells()[2010 - 2004]->look().marks), std::vector<std::string>{"A"}) << "drawn with the new maps";
  EXPECT_FALSE(calendar->cells()[2010 - 2004]->look().clickable) << "outside the range";
}

TEST_F(CalendarTest, AChangeOfViewFadesOver220Ms) {
  show(args());
  calendar->_toggleUpLevel();
  EXPECT_TRUE(calendar->inTransition());
  // At 219 ms the fade still runs and at 220 ms it is over, so the end falls exactly on the stated
  // duration.
  clock.advance(CustomCalendar::kViewTransition - 1ms);
  EXPECT_TRUE(calendar->inTransition());
  clock.advance(1ms);
  EXPECT_FALSE(calendar->inTransition());
  calendar->_handleNext();
  EXPECT_FALSE(calendar->inTransition()) << "moving within a view replaces the body at once";
}

TEST_F(CalendarTest, EveryChineseLocaleGetsTheChineseTexts) {
  // The two locales differ in script and country and share only the language code, which alone has
  // to select the Chinese texts.
  for (const shell::UiLocale& locale : {shell::UiLocale{"zh", "", "CN"}, shell::UiLocale{"zh", "Hant", "HK"}}) {
    ScopedLocale chinese(locale);
    // Built anew inside the scope, so the title is made under the locale being tested.
    show(args());
    EXPECT_EQ(calendar->titleText(), "2024" + shell::trKey("年") + "6" + shell::trKey("月"));
    EXPECT_EQ(weekDayLabels(calendarInChinese()).front(), "日");
    EXPECT_EQ(monthLabel(3, calendarInChinese()), "3" + shell::trKey("月"));
  }
  // Without a chosen locale the calendar falls back to English titles, weekdays and month names.
  ScopedLocale none(std::nullopt);
  show(args());
  EXPECT_EQ(calendar->titleText(), "June 2024");
  EXPECT_EQ(weekDayLabels(calendarInChinese()).front(), "Sun");
  EXPECT_EQ(monthLabel(2, calendarInChinese()), "Feb");
}

}  // namespace
}  // namespace widgets
