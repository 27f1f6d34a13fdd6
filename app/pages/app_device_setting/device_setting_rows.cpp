/*
 * Decides which rows of the settings page appear for the selected entry, and in what order. Each
 * row of a constant table pairs an object name with a plain function that looks at the page logic
 * and the entry and answers yes or no. Nothing is cached, so an answer holds only for the
 * selection at the time of the call.
 */
#include "pages/app_device_setting/device_setting_rows.h"

#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/app_device_setting_logic.h"
#include "pages/app_device_setting/device_setting_selection.h"

namespace pages {
namespace {

using model::DeviceDesktop;
using Logic = AppDeviceSettingLogic;

// Channel numbers start at 0; a negative value means that no channel is selected.
bool channelSelected(const DeviceDesktop& desktop) { return desktop.deviceManageSelectedNvrChannel.value() >= 0; }
bool nvrHost(const DeviceDesktop& desktop) { return desktop.isNvr && !channelSelected(desktop); }
bool always(const Logic&, const DeviceDesktop&) { return true; }
bool pushSection(const Logic&, const DeviceDesktop& desktop) {
  return app_device_setting::shouldShowEventNotificationSetting(&desktop);
}
bool indicator(const Logic&, const DeviceDesktop& desktop) {
  const auto device = desktop.device();
  // A camera or channel needs a model that reports the light, while an NVR host gets the row even
  // without a model.
  return (device && device->isSupportledLight.value() == true) || nvrHost(desktop);
}
bool network(const Logic& logic, const DeviceDesktop& desktop) { return logic.shouldShowNetworkSettings(&desktop); }
bool hostOnly(const Logic&, const DeviceDesktop& desktop) { return nvrHost(desktop); }
// The exact opposite of hostOnly: an NVR with channel 2 selected passes here, the same NVR at -1
// passes there.
bool picture(const Logic&, const DeviceDesktop& desktop) { return !desktop.isNvr || channelSelected(desktop); }
bool notNvr(const Logic&, const DeviceDesktop& desktop) { return !desktop.isNvr; }

// clang-format off
const std::array<SettingRowRule, 12> kRows{{
    {SettingRow::deviceName,        "DeviceName",                always,      true},
    {SettingRow::volume,            "Volume",                    always,      true},
    {SettingRow::eventNotification, "eventNotificationSettings", pushSection, true},
    {SettingRow::pilotLamp,         "PilotLamp",                 indicator,   true},
    {SettingRow::networkSettings,   "networkSettings",           network,     true},
    {SettingRow::nvrSettings,       "nvrSettings",               hostOnly,    true},
    {SettingRow::videoManage,       "VideoManage",               picture,     true},
    {SettingRow::screenFlipping,    "ScreenFlipping",            picture,     true},
    {SettingRow::lightInterference, "LightInterference",         picture,     true},
    {SettingRow::otherSetting,      "OtherSetting",              picture,     true},
    {SettingRow::callMode,          "CallMode",                  notNvr,      false},
    {SettingRow::rebootDelete,      "rebootDeleteButton",        picture,     false},
}};
// clang-format on

}  // namespace

// The count 12 is part of the type here and in the header. With fewer initialisers the last rows
// would hold a null rule, so adding or removing a row means changing each place.
const std::array<SettingRowRule, 12>& settingRows() { return kRows; }

}  // namespace pages
