#include "pages/app_device_monitor/detection_time_logic.h"

#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/records/plan_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_plan_common/plan_type.h"
#include "pages/app_device_plan_list/app_device_plan_list_args.h"
#include "stores/device_manager.h"
#include "translations/tr.h"
#include "widgets/message_dialog/navigator_dialog.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {
namespace detection_time {
namespace {

constexpr int64_t kMorning = 8 * 60;
constexpr int64_t kEvening = 20 * 60;
constexpr const char* kRefused = shell::trNoop("设置失败，请稍后再试");

const std::vector<int64_t> kEveryDay{7, 1, 2, 3, 4, 5, 6};

void refused() { widgets::showGetSnackBar(shell::trKey(kRefused)); }

QCoro::Task<int> openPlanDialog(std::shared_ptr<model::DeviceModel> device, bool human) {
  widgets::NavigatorDialogSpec spec;
  spec.size = widgets::kPlanDialogSize;
  spec.initialRoute = QStringLiteral("/device_plan_list");
  spec.arguments = AppDevicePlanListArgs{device, human ? plans::PlanType::human : plans::PlanType::motion, "DorMonitor"};
  spec.navigatorId = widgets::kPlanNavigatorId;
  co_return co_await widgets::openNavigatorDialog(std::move(spec));
}

}  // namespace
}  // namespace detection_time

using namespace detection_time;

DetectionTimeLogic::DetectionTimeLogic(AppDeviceMonitorState& state, QObject* owner, PlansRead plansRead)
    : state_(state), owner_(owner), plansRead_(std::move(plansRead)), opener_(&openPlanDialog) {}

void DetectionTimeLogic::apply(const QString& code) {
  state_.local_detection_select.set(code);
  detectionSelect.set(code);
  saveSelect(code);
}

void DetectionTimeLogic::saveSelect(const QString& code) {
  const ModelPtr device = state_.device();
  if (!device) return;
  if (!stores::DeviceManager::getInstance().setUserSelectDetectionPlan(device->id, code.toStdString()))
    KQLog::warn("the detection-time choice was not stored", "DetectionTimeLogic");
}

void DetectionTimeLogic::initSelect() {
  const ModelPtr device = state_.device();
  if (!device) return;
  const QString stored = QString::fromStdString(stores::DeviceManager::getInstance().getUserSelectDetectionPlan(device->id));
  if (stored.isEmpty()) return;
  state_.local_detection_select.set(stored);
  detectionSelect.set(stored);
}

void DetectionTimeLogic::filterUserSelection(const ModelPtr& device, const std::function<bool()>& current) {
  if (!device || !current()) return;
  const QString stored = QString::fromStdString(stores::DeviceManager::getInstance().getUserSelectDetectionPlan(device->id));
  const auto plans = device->actionPlans.value();
  const bool customStored = stored == QStringLiteral("3");
  if (plans.empty()) return apply(QStringLiteral("0"));
  if (plans.size() > 1) return apply(QStringLiteral("3"));
  const model::PlanModel& only = *plans.front();
  if (only.startTime == "08:00" && only.endTime == "20:00") return apply(customStored ? QStringLiteral("3") : QStringLiteral("1"));
  if (only.startTime == "20:00" && only.endTime == "08:00") return apply(customStored ? QStringLiteral("3") : QStringLiteral("2"));
  apply(QStringLiteral("3"));
}

QCoro::Task<bool> DetectionTimeLogic::sendAllWeekPlan(int64_t startMinute, int64_t endMinute) {
  const QPointer<QObject> alive = owner_;
  const ModelPtr device = state_.device();
  auto* settings = core::tryFind<model::IDeviceSettingProvider>();
  // Without the alarm type the camera reported there is no type to send it with.
  const std::optional<int64_t> type = device ? device->motionPushEnable.value() : std::nullopt;
  if (!device || !settings || !type) {
    refused();
    co_return false;
  }
  const auto plan = model::PlanModel::fromPlans(startMinute, endMinute, kEveryDay, device->id);
  if (!plan.ok() || !plan.value->sum) {
    refused();
    co_return false;
  }
  model::IntList words = plans::padToSlots(model::IntList(1, *plan.value->sum));
  const bool accepted = co_await settings->setMotionAlarmPlan(device, std::move(words), *type);
  if (!alive) co_return false;
  if (!accepted) {
    refused();
    co_return false;
  }
  const std::vector<model::PlanModel> made(1, *plan.value);
  device->actionPlans.assign(plans::pointersOf(made));
  co_return true;
}

QCoro::Task<bool> DetectionTimeLogic::clear() {
  const QPointer<QObject> alive = owner_;
  const ModelPtr device = state_.device();
  if (!device) co_return false;
  if (device->actionPlans.value().empty() && plansRead_ && plansRead_(device)) co_return true;
  auto* settings = core::tryFind<model::IDeviceSettingProvider>();
  const std::optional<int64_t> type = device->motionPushEnable.value();
  if (!settings || !type) co_return false;
  model::IntList none = plans::padToSlots(model::IntList());
  const bool accepted = co_await settings->setMotionAlarmPlan(device, std::move(none), *type);
  if (!alive) co_return false;
  if (accepted) device->actionPlans.clear();
  co_return accepted;
}

QCoro::Task<bool> DetectionTimeLogic::_ok() {
  const QPointer<QObject> alive = owner_;
  const std::optional<QString> choice = detectionSelect.value();
  if (!choice) co_return false;
  const QString code = *choice;
  bool accepted = true;
  if (code == QStringLiteral("0")) {
    accepted = co_await clear();
    if (alive && !accepted) refused();
  } else if (code == QStringLiteral("1")) {
    accepted = co_await sendAllWeekPlan(kMorning, kEvening);
  } else if (code == QStringLiteral("2")) {
    accepted = co_await sendAllWeekPlan(kEvening, kMorning);
  } else if (code != QStringLiteral("3")) {
    co_return false;
  }
  if (!alive || !accepted) co_return false;
  state_.local_detection_select.set(code);
  saveSelect(code);
  co_return true;
}

QCoro::Task<void> DetectionTimeLogic::jump() {
  const QPointer<QObject> alive = owner_;
  const ModelPtr device = state_.device();
  if (!device || !opener_) co_return;
  const int result = co_await opener_(device, device->motionPushEnable.value() == 5);
  if (!alive || state_.device() != device) co_return;
  apply(device->actionPlans.value().empty() ? QStringLiteral("0") : QStringLiteral("3"));
  if (result == 0) co_await reRefresh(device);
}

QCoro::Task<void> DetectionTimeLogic::reRefresh(ModelPtr device) {
  auto* settings = core::tryFind<model::IDeviceSettingProvider>();
  if (!settings) co_return;
  const std::optional<int64_t> alarmType = device->alarmType.value();
  if (alarmType == 1) {
    if (device->supportPirDistanceAdjust.value() == 1 || device->supportPeopleDetection.value() > 0)
      (void)co_await settings->getDetectionRange(device);
    (void)co_await settings->getMotionAlarmPlan(device);
  } else if (alarmType == 0 && device->supportPeopleDetection.value() > 0) {
    (void)co_await settings->getMotionAlarmPlan(device);
    if (device->motionPushEnable.value() == 5)
      (void)co_await settings->getHumanSensitivityLevel(device);
    else
      (void)co_await settings->getMotionSensitivityLevel(device);
  }
}

QString DetectionTimeLogic::rangeText(const QString& code, const std::string& language) {
  const bool day = code == QStringLiteral("1");
  if (language == "pl")
    return day ? QStringLiteral("Od 8:00 rano do 20:00 w nocy") : QStringLiteral("Od 20:00 w nocy do 8:00 rano");
  if (day)
    return shell::trKey("早上") + QStringLiteral("08:00 - ") + shell::trKey("晚上") + QStringLiteral("20:00") +
           shell::trKey("启动");
  return shell::trKey("晚上") + QStringLiteral("20:00 - ") + shell::trKey("次日") + shell::trKey("早上") +
         QStringLiteral("08:00") + shell::trKey("启动");
}

}  // namespace pages
