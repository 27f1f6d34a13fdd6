#include "pages/page_registration.h"

#include "core/dialogs.h"
#include "core/navigator.h"
#include "core/service_locator.h"
#include "pages/app_add_device/app_add_device_config.h"
#include "pages/app_device_manage/app_device_manage_config.h"
#include "pages/app_device_setting/app_device_setting_config.h"
#include "pages/app_device_working_mode/app_device_working_mode_config.h"
#include "pages/app_detection_distance/app_detection_distance_config.h"
#include "pages/app_doorbell_monitor_judge/app_doorbell_monitor_judge_config.h"
#include "pages/app_device_ai_detection/app_device_ai_detection_config.h"
#include "pages/app_device_monitor/app_device_monitor_config.h"
#include "pages/app_device_tf_video/app_device_tf_video_config.h"
#include "pages/app_device_plan_edit/app_device_plan_edit_config.h"
#include "pages/app_device_plan_list/app_device_plan_list_config.h"
#include "pages/app_action_plan/app_action_plan_config.h"
#include "pages/app_change_password/app_change_password_config.h"
#include "pages/app_cloud_play/app_cloud_play_config.h"
#include "pages/app_doorbell_time_space/app_doorbell_time_space_config.h"
#include "pages/app_loca_play/app_loca_play_config.h"
#include "pages/app_language_setting/app_language_setting_page.h"
#include "pages/app_video_preview/app_video_preview_config.h"
#include "pages/home/app_home_logic.h"
#include "pages/home/app_home_page.h"
#include "pages/login/app_login_page.h"
#include "pages/main/app_main_logic.h"
#include "pages/main/app_main_page.h"
#include "pages/main/sign_in_expired_dialog.h"
#include "pages/page_share_guest/page_share_guest_page.h"
#include "pages/services/page_controls.h"
#include "shell/startup/app_pages.h"
#include "shell/startup/app_startup.h"
#include "shell/startup/root_view.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/device_list_hooks.h"

namespace pages {
namespace page_registration {

// The home page's refresh of the record-day marks, handed to the device-list
// controller when one is registered.
class DeviceListControl final : public IDeviceListControl {
 public:
  QCoro::Task<void> updateAllRecordTypeSearchDate() override {
    auto* logic = core::tryFind<widgets::AppDeviceLogic>();
    if (!logic) co_return;
    co_await logic->updateAllRecordTypeSearchDate();
  }
};

QCoro::Task<void> showDeviceListFailure(widgets::LoadFailureTexts texts) {
  auto* dialog =
      new SignInExpiredDialogPage(SignInExpiredTexts{texts.title, texts.subTitle, texts.message, texts.button});
  co_await core::execDialog(dialog, core::Navigator::root());
}

}  // namespace page_registration

void registerShellPages() {
  using shell::AppPages;
  AppPages::setPage(QString::fromLatin1(AppPages::kMainRoute), [] { return new AppMainPage; },
                    [] { AppMainBinding(shell::AppStartup::window()); });
  AppPages::setPage(QStringLiteral("/home"), [] { return new AppHomePage; }, [] { AppHomeBinding(); });
  const core::RouteEntry preview = AppVideoPreviewConfig::getPage();
  AppPages::setPage(preview.name, preview.page, preview.binding);
  const core::RouteEntry manage = AppDeviceManageConfig::getPage();
  AppPages::setPage(manage.name, manage.page, manage.binding);
  const core::RouteEntry addDevice = AppAddDeviceConfig::getPage();
  AppPages::setPage(addDevice.name, addDevice.page, addDevice.binding);
  const core::RouteEntry setting = AppDeviceSettingConfig::getPage();
  AppPages::setPage(setting.name, setting.page, setting.binding);
  const core::RouteEntry planEdit = AppDevicePlanEditConfig::getPage();
  AppPages::setPage(planEdit.name, planEdit.page, planEdit.binding);
  const core::RouteEntry planList = AppDevicePlanListConfig::getPage();
  AppPages::setPage(planList.name, planList.page, planList.binding);
  const core::RouteEntry timeSpace = AppDoorbellTimeSpaceConfig::getPage();
  AppPages::setPage(timeSpace.name, timeSpace.page, timeSpace.binding);
  const core::RouteEntry actionPlan = AppActionPlanConfig::getPage();
  AppPages::setPage(actionPlan.name, actionPlan.page, actionPlan.binding);
  const core::RouteEntry changePassword = AppChangePasswordConfig::getPage();
  AppPages::setPage(changePassword.name, changePassword.page, changePassword.binding);
  const core::RouteEntry workingMode = AppDeviceWorkingModeConfig::getPage();
  AppPages::setPage(workingMode.name, workingMode.page, workingMode.binding);
  const core::RouteEntry language = AppLanguageSettingPage::routeEntry();
  AppPages::setPage(language.name, language.page, language.binding);
  const core::RouteEntry distance = AppDetectionDistanceConfig::getPage();
  AppPages::setPage(distance.name, distance.page, distance.binding);
  const core::RouteEntry judgement = AppDoorbellMonitorJudgeConfig::getPage();
  AppPages::setPage(judgement.name, judgement.page, judgement.binding);
  const core::RouteEntry monitor = AppDeviceMonitorConfig::getPage();
  AppPages::setPage(monitor.name, monitor.page, monitor.binding);
  const core::RouteEntry aiDetection = AppDeviceAiDetectionConfig::getPage();
  AppPages::setPage(aiDetection.name, aiDetection.page, aiDetection.binding);
  AppPages::setPageDisposal(aiDetection.name, &AppDeviceAiDetectionConfig::dispose);
  const core::RouteEntry tfVideo = AppDeviceTfVideoConfig::getPage();
  AppPages::setPage(tfVideo.name, tfVideo.page, tfVideo.binding);
  const core::RouteEntry cloudPlay = AppCloudPlayConfig::getPage();
  AppPages::setPage(cloudPlay.name, cloudPlay.page, cloudPlay.binding);
  AppPages::setPageDisposal(cloudPlay.name, &AppCloudPlayConfig::dispose);
  const core::RouteEntry localPlay = AppLocalPlayConfig::getPage();
  AppPages::setPage(localPlay.name, localPlay.page, localPlay.binding);
  AppPages::setPageDisposal(localPlay.name, &AppLocalPlayConfig::dispose);
  const core::RouteEntry receiver = PageShareGuestPage::routeEntry();
  AppPages::setPage(receiver.name, receiver.page, receiver.binding);
  // The stand-alone receiver's window: the page whose exit button closes it.
  shell::setExitingHomePage(QStringLiteral("PageShareGuestPage"),
                            [](std::function<void()> onExit) { return PageShareGuestPage::create(std::move(onExit)); });
  registerLoginPage();
  widgets::DeviceListHooks::instance().showLoadFailureDialog = page_registration::showDeviceListFailure;
  core::Locator::global().put<IDeviceListControl>(std::make_shared<page_registration::DeviceListControl>());
}

}  // namespace pages
