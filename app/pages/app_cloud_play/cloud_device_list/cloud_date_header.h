// The top of the cloud device list: the replayed day (2024-03-05; a tap opens or closes
// the date picker) with the pin button ("固定日期选择器" / "悬浮日期选择器") and the open
// button ("隐藏日期选择器" / "显示日期选择器"), and under it the pinned calendar, which
// grows or shrinks in 300 ms. The calendar panel itself (300 high; from now − 365 days
// to now, marked with the state's day maps) is built by cloudCalendarPanel, for the
// pinned and the floating place alike.
#pragma once

#include "pages/common/replay_date_header.h"
#include "pages/common/replay_device_list_rules.h"

namespace widgets {
class CustomCalendar;
}

namespace pages {

class AppCloudPlayLogic;

namespace cloud_play {

using replay_list::kCalendarPanelHeight;
// The date row's text: the day with month and day zero-padded.
inline QString cloudHeaderDayText(const QDateTime& day) { return replay_list::headerDayText(day); }

// A calendar panel over the controller's state; raised when floating. It follows the
// state's day maps and selected day by itself.
QWidget* cloudCalendarPanel(AppCloudPlayLogic& controller, bool floating, QWidget* parent);

}  // namespace cloud_play

class CloudDateHeader final : public ReplayDateHeader {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kPinnedAnimation = kDockedAnimation;

  CloudDateHeader(AppCloudPlayLogic& controller, QWidget* parent = nullptr);

  // The pinned calendar's holder (0 high while closed or floating).
  QWidget* pinnedHolder() const { return dockedHolder(); }
};

}  // namespace pages
