#include "shell/startup/app_pages.h"

#include <array>
#include <map>

#include "core/navigator.h"

namespace shell {
namespace {

struct PageRow {
  const char* route;
  bool swipeBack;
};

// Route, swipe-back gesture; the page views and bindings named in the comments come
// with their pages.
constexpr std::array<PageRow, 22> kMainPages{{
    {"/login", false},               // AppLoginPage, AppLoginBinding
    {"/page_share_guest", true},     // PageShareGuestPage (no binding)
    {AppPages::kMainRoute, true},    // AppMainPage, AppMainBinding
    {"/home", true},                 // AppHomePage, AppHomeBinding
    {"/preview", true},              // AppVideoPreviewPage, AppVideoPreviewBinding
    {"/device_manage", true},        // AppDeviceManagePage, AppDeviceManageBinding
    {"/cloud_play", true},           // AppCloudPlayPage, AppCloudPlayBinding
    {"/local_play", true},           // AppLocalPlayPage, AppLocalPlayBinding
    {"/add_device", true},           // AppAddDevicePage, AppAddDeviceBinding
    {"/device_setting", true},       // AppDeviceSettingPage, AppDeviceSettingBinding
    {"/device_work_mode", true},     // AppDeviceWorkingModePage, AppDeviceWorkingModeBinding
    {"/device_monitor", true},       // AppDeviceMonitorPage, AppDeviceMonitorBinding
    {"/device_ai_detection", true},  // AppDeviceAiDetectionPage, AppDeviceAiDetectionBinding
    {"/device_tf_video", true},      // AppDeviceTfVideoPage, AppDeviceTfVideoBinding
    {"/device_plan_list", true},     // AppDevicePlanListPage, AppDevicePlanListBinding
    {"/device_plan_edit", true},     // AppDevicePlanEditPage, AppDevicePlanEditBinding
    {"/work_mode_time_space", true},  // AppDoorbellTimeSpacePage, AppDoorbellTimeSpaceBinding
    {"/device_action_plan", true},    // AppActionPlanPage, AppActionPlanBinding
    {"/change_password", true},       // AppChangePasswordPage, AppChangePasswordBinding (password dialog)
    {"/app_language_setting", true},  // AppLanguageSettingPage, AppLanguageSettingBinding (language dialog)
    {"/app_detection_distance", true},  // AppDetectionDistancePage, AppDetectionDistanceBinding (distance dialog)
    {"/app_doorbell_monitor_judge", true},  // AppDoorbellMonitorJudgePage, AppDoorbellMonitorJudgeBinding (judgement dialog)
}};

constexpr std::array<PageRow, 1> kSubPages{{
    {AppPages::kMultiScreenVideoRoute, true},  // SubWindowAppPage, SubWindowAppBinding
}};

template <size_t N>
core::RouteTable tableOf(const std::array<PageRow, N>& rows) {
  core::RouteTable table;
  table.reserve(N);
  for (const PageRow& row : rows) table.push_back({QString::fromUtf8(row.route), {}, {}, row.swipeBack});
  return table;
}

core::RouteTable& mainTable() {
  static core::RouteTable table = tableOf(kMainPages);
  return table;
}

core::RouteTable& subTable() {
  static core::RouteTable table = tableOf(kSubPages);
  return table;
}

}  // namespace

const core::RouteTable& AppPages::pages() { return mainTable(); }

bool AppPages::setPage(const QString& route, std::function<QWidget*()> page, std::function<void()> binding) {
  for (core::RouteTable* table : {&mainTable(), &subTable()}) {
    for (core::RouteEntry& entry : *table) {
      if (entry.name != route) continue;
      entry.page = std::move(page);
      entry.binding = std::move(binding);
      return true;
    }
  }
  return false;
}

const core::RouteTable& AppPages::subPages() { return subTable(); }

namespace {
std::map<QString, std::function<void()>>& keptPageDisposals() {
  static std::map<QString, std::function<void()>> disposals;
  return disposals;
}
}  // namespace

void AppPages::setPageDisposal(const QString& route, std::function<void()> dispose) {
  keptPageDisposals()[route] = std::move(dispose);
}

void AppPages::disposePages() {
  if (core::Navigator* root = core::Navigator::root()) {
    while (const core::Route* top = root->top()) {
      if (!root->removeRoute(top->id)) break;
    }
    root->flushDisposals();
  }
  for (const auto& [route, dispose] : keptPageDisposals())
    if (dispose) dispose();
}

}  // namespace shell
