/*
 * Builds the device-recording tab's calendar panel and the date row over its device list, both fed
 * from the page state. calendarArgs turns the state's present values into one argument set;
 * localCalendarPanel hands it to the calendar and does so again whenever the day maps, the colour
 * slots or the chosen day change. Picks travel the other way, through callbacks into the
 * controller, whose state changes then bring the panel up to date.
 */
#include "pages/app_loca_play/local_device_list/local_date_header.h"

#include <QLayout>
#include <QPointer>

#include "core/clock.h"
#include "core/coro.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "widgets/calendar/custom_calendar.h"

namespace pages {

namespace {

widgets::CustomCalendarArgs calendarArgs(AppLocalPlayLogic& controller) {
  auto& state = controller.state();
  const QDateTime now = core::Clock::instance().now();
  widgets::CustomCalendarArgs args;
  // Until a day is chosen the calendar starts on today; the same now also sets the range.
  args.initialDate = state.selectDateTime.value().value_or(now);
  const widgets::CalendarRange range = widgets::replayCalendarRange(now);
  args.firstDate = range.firstDate;
  args.lastDate = range.lastDate;
  args.dateToDeviceMap = state.dateToDeviceMap.value();
  args.dateToDeviceMapLocal = state.dateToDeviceMapLocal.value();
  QPointer<AppLocalPlayLogic> guarded(&controller);
  args.getDeviceColor = [guarded](const std::string& id) {
    // Looked up when the calendar asks; an invalid QColor once the controller has gone.
    return guarded ? QColor::fromRgba(guarded->getDeviceColorById(id)) : QColor();
  };
  args.onDateTimeChanged = [guarded](const QDateTime& day) {
    if (guarded) guarded->selectSingleDate(day);
  };
  args.onDateChanged = [guarded](const QDateTime& monthStart) {
    if (guarded) core::launch(guarded->selectedDate(monthStart), "selectedDate");
  };
  return args;
}

}  // namespace

QWidget* localCalendarPanel(AppLocalPlayLogic& controller, bool floating, QWidget* parent) {
  QWidget* surface = replayCalendarSurface(
      floating, floating ? QStringLiteral("localFloatingCalendar") : QStringLiteral("localDockedCalendar"), parent);
  auto* calendar = new widgets::CustomCalendar(calendarArgs(controller), surface);
  surface->layout()->addWidget(calendar);
  auto& state = controller.state();
  // The whole set is rebuilt each time, so a state value newly read in calendarArgs also needs its
  // own listen line below.
  const auto again = [calendar, &controller](auto&&...) { calendar->setArgs(calendarArgs(controller)); };
  state.dateToDeviceMap.listen(calendar, again);
  state.dateToDeviceMapLocal.listen(calendar, again);
  state.deviceColorIndices.listen(calendar, again);
  state.selectDateTime.listen(calendar, again);
  return surface;
}

LocalDateHeader::LocalDateHeader(AppLocalPlayLogic& controller, QWidget* parent)
    : ReplayDateHeader(replayDateHeaderHooks(QStringLiteral("local"), controller, &controller,
                                             [&controller] { return controller.state().selectDateTime.value(); }),
                       localCalendarPanel(controller, false, nullptr), parent) {
  controller.state().selectDateTime.listen(this, [this](auto&&) { refresh(true); });
}

}  // namespace pages
