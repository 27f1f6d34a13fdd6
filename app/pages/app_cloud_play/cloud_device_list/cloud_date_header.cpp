/*
 * Builds the cloud tab's calendar panel and the date header that holds its pinned copy. The
 * calendar gets its data as one set of arguments made from the controller's state; a change of a
 * day map, a device colour or the selected day makes the whole set anew. A picked day goes the
 * other way, to selectSingleDate. The listeners use the controller by reference, so it must
 * outlive the panel.
 */
#include "pages/app_cloud_play/cloud_device_list/cloud_date_header.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/language_follower.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/app_cloud_play/cloud_device_list/cloud_category_icons.h"
#include "pages/app_cloud_play/cloud_device_list/cloud_replay_timeline_file_panel_adapter.h"
#include "pages/app_video_preview/views/right/row_icons.h"
#include "translations/tr.h"
#include "widgets/calendar/custom_calendar.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {
namespace cloud_play {

namespace {

widgets::CustomCalendarArgs calendarArgs(AppCloudPlayLogic& controller) {
  auto& state = controller.state();
  // Read on each call, so the allowed range moves on with the clock at the next change of the
  // state.
  const QDateTime now = core::Clock::instance().now();
  widgets::CustomCalendarArgs args;
  args.initialDate = state.selectDate.value();
  const widgets::CalendarRange range = widgets::replayCalendarRange(now);
  args.firstDate = range.firstDate;
  args.lastDate = range.lastDate;
  args.dateToDeviceMap = state.dateToDeviceMap.value();
  args.hiddenCloudDateToDeviceMap = state.hiddenCloudDateToDeviceMap.value();
  args.dateToDeviceMapLocal = state.dateToDeviceMapLocal.value();
  // The calendar asks for colours later through this plain pointer, so the state has to live as
  // long as these arguments.
  AppCloudPlayState* held = &state;
  args.getDeviceColor = [held](const std::string& id) { return cloudDeviceColorById(*held, id); };
  // A day picked after the controller is gone is dropped.
  QPointer<AppCloudPlayLogic> guarded(&controller);
  args.onDateTimeChanged = [guarded](const QDateTime& day) {
    if (guarded) guarded->selectSingleDate(day);
  };
  return args;
}

}  // namespace

QWidget* cloudCalendarPanel(AppCloudPlayLogic& controller, bool floating, QWidget* parent) {
  QWidget* surface = replayCalendarSurface(
      floating, floating ? QStringLiteral("cloudFloatingCalendar") : QStringLiteral("cloudPinnedCalendar"), parent);
  auto* calendar = new widgets::CustomCalendar(calendarArgs(controller), surface);
  surface->layout()->addWidget(calendar);
  auto& state = controller.state();
  // Takes arguments of any type because the values listened to differ in type, and ignores them:
  // the state is read afresh.
  const auto again = [calendar, &controller](auto&&...) { calendar->setArgs(calendarArgs(controller)); };
  state.dateToDeviceMap.listen(calendar, again);
  state.hiddenCloudDateToDeviceMap.listen(calendar, again);
  state.dateToDeviceMapLocal.listen(calendar, again);
  state.deviceColorIndices.listen(calendar, again);
  state.selectDate.listen(calendar, again);
  return surface;
}

}  // namespace cloud_play

// The panel gets no parent because the header does not exist yet while the base's arguments are
// made.
CloudDateHeader::CloudDateHeader(AppCloudPlayLogic& controller, QWidget* parent)
    : ReplayDateHeader(replayDateHeaderHooks(QStringLiteral("cloud"), controller, &controller,
                                             [&controller]() -> std::optional<QDateTime> {
                                               return controller.state().selectDate.value();
                                             }),
                       cloud_play::cloudCalendarPanel(controller, false, nullptr), parent) {
  controller.state().selectDate.listen(this, [this](auto&&) { refresh(true); });
}

}  // namespace pages
