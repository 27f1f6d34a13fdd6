/*
 * Decides which tab pages a selection gets and finds each page's title key and route in one table
 * indexed by the enum value. The tab list is worked out afresh from the state on each call, and
 * the order of appending is the page order.
 */
#include "widgets/management/device_tabs.h"

#include <array>

#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/management/app_device_manage_state.h"

namespace widgets {
namespace device_tabs {
namespace {

struct TabRow {
  DeviceTab tab;
  const char* title;
  const char* route;
};

// Rows must stand in the enum's order, because rowOf uses the enum value as index: tfVideo is 4,
// so it reads the fifth row.
constexpr std::array<TabRow, 6> kTabs{{
    {DeviceTab::settings, shell::trNoop("常规设置"), "/device_setting"},
    {DeviceTab::health, shell::trNoop("健康"), "/device_health"},
    {DeviceTab::aiDetection, shell::trNoop("智能检测"), "/device_ai_detection"},
    {DeviceTab::monitor, shell::trNoop("监控功能"), "/device_monitor"},
    {DeviceTab::tfVideo, shell::trNoop("TF卡录像"), "/device_tf_video"},
    {DeviceTab::workingMode, shell::trNoop("工作模式"), "/device_work_mode"},
}};
constexpr const char* kChannelRecordingTitle = shell::trNoop("录像设置");

const TabRow& rowOf(DeviceTab tab) { return kTabs[static_cast<size_t>(tab)]; }

}  // namespace
}  // namespace device_tabs

using namespace device_tabs;

const char* deviceTabRoute(DeviceTab tab) { return rowOf(tab).route; }

std::string deviceTabTitle(DeviceTab tab, const AppDeviceManageState& state) {
  // Only the title differs for a channel; the route stays the table's.
  if (tab == DeviceTab::tfVideo && state.isNvrChild) return kChannelRecordingTitle;
  return rowOf(tab).title;
}

std::vector<DeviceTab> deviceTabs(const AppDeviceManageState& state) {
  std::vector<DeviceTab> tabs{DeviceTab::settings};
  const std::shared_ptr<model::DeviceModel> model = state.selectedDeviceModel();
  if (!model) return tabs;
  if (!state.isNvr || state.isNvrChild) {
    tabs.push_back(DeviceTab::health);
    // One of the two is added, never both; an unset support value counts as false and gives the
    // monitor page.
    tabs.push_back(model->supportAIDetection.value().value_or(false) ? DeviceTab::aiDetection : DeviceTab::monitor);
    if (deviceSupportsTfRecordSetting(state)) tabs.push_back(DeviceTab::tfVideo);
  }
  // Outside the block above, so a selected NVR itself can get this tab too.
  if (state.power_enabled.value() && (state.supportWorkingMode.value() || deviceSupportsWorkingMode(model.get()))) {
    tabs.push_back(DeviceTab::workingMode);
  }
  return tabs;
}

}  // namespace widgets
