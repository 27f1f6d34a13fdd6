// The push and reminder-interval section: "推送通知" with its switch, and
// "间隔提醒时间" with the drop-down of the seven intervals.
#pragma once

class QWidget;

namespace pages {

class AppDeviceSettingLogic;

QWidget* buildEventNotificationSettings(AppDeviceSettingLogic& logic);

}  // namespace pages
