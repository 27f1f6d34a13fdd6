/*
 * Turns the route's arguments into a device and a plan kind, starts the reads for that kind, and
 * answers the views from the device's own lists. The constructor stores the arguments and
 * registers the roles; onInit unpacks them, so planType and deviceModel hold their defaults until
 * it has run. Plans are not cached here: counts and cards are worked out from the device's list on
 * each call. Card clicks, the add bar and the empty view's button all end in openEditor.
 */
#include "pages/app_device_plan_list/app_device_plan_list_logic.h"

#include <QPointer>

#include "core/coro.h"
#include "core/navigator.h"
#include "model/interface/i_device_setting_provider.h"
#include "pages/app_device_plan_common/plan_cards.h"
#include "pages/app_device_plan_common/work_mode_plan_utils.h"
#include "pages/app_device_plan_edit/app_device_plan_edit_args.h"
#include "pages/app_device_plan_edit/app_device_plan_edit_config.h"
#include "pages/app_device_plan_list/plan_list_rules.h"
#include "translations/tr.h"
#include "widgets/message_dialog/navigator_dialog.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {

using plans::PlanType;

namespace {

using Settings = model::IDeviceSettingProvider;

QCoro::Task<void> loadRecord(Settings* settings, model::ModelPtr device) {
  // The three reads run together; each refills what it reads.
  auto status = settings->tfStatus(device);
  auto record = settings->getReocrdPlan(device);
  auto detection = settings->getDetectionReocrdPlan(device);
  (void)co_await std::move(status);
  (void)co_await std::move(record);
  (void)co_await std::move(detection);
}

QCoro::Task<void> loadHuman(Settings* settings, model::ModelPtr device) {
  (void)co_await settings->getMotionAlarmPlan(device);
  // One of two sensitivity levels is read: 5 selects the human one, any other value the motion
  // one. The test comes after the alarm plan's reply, so it sees motionPushEnable as it stands by
  // then.
  if (device->motionPushEnable.value() == 5) (void)co_await settings->getHumanSensitivityLevel(device);
  else (void)co_await settings->getMotionSensitivityLevel(device);
}

QCoro::Task<void> loadMotion(Settings* settings, model::ModelPtr device) {
  // The detection range is read for devices that report 1 for either capability; for others this
  // step is skipped. The alarm plan is requested after it has finished.
  if (device->supportPirDistanceAdjust.value() == 1 || device->supportPeopleDetection.value() == 1)
    (void)co_await settings->getDetectionRange(device);
  (void)co_await settings->getMotionAlarmPlan(device);
}

QCoro::Task<void> loadWorkMode(Settings* settings, model::ModelPtr device) {
  // Started before the check and awaited at the end, so the plans and the wake interval are read
  // side by side.
  auto plansRead = settings->getWorkModePlan(device);
  // One of the three signs is enough. The last tests a single bit of supportWorkModeV2: 0x30 &
  // 0x10 gives 0x10 and passes, 0x0F & 0x10 gives 0 and does not. A missing value counts as 0.
  const bool aov = device->aovModeEnable.value().value_or(0) != 0 || device->isSupportAov.value() ||
                   (device->supportWorkModeV2.value_or(0) & 0x10) != 0;
  if (aov) (void)co_await settings->getOutPlanWakeInterval(device);
  (void)co_await std::move(plansRead);
}

QCoro::Task<void> loadAi(Settings* settings, model::ModelPtr device, model::AiType type) {
  (void)co_await settings->getAiMotionAlarmPlan(device, type);
}

}  // namespace

AppDevicePlanListLogic::AppDevicePlanListLogic(std::any argsData) {
  state().argsData = std::move(argsData);
  initPut();
}

void AppDevicePlanListLogic::initPut() {
  lazyPut<PrivacyPlayLogic>(*this);
  lazyPut<PlanCellLogic>(*this);
  lazyPut<NoPlanLogic>(*this);
  lazyPut<RecordtimePlanLogic>(*this);
  lazyPut<MotionPlanLogic>(*this);
  lazyPut<HumanPlanLogic>(*this);
  lazyPut<TopTitleLogic>(*this);
}

void AppDevicePlanListLogic::onInit() {
  SuperPutController::onInit();
  const std::any* args = &state().argsData;
  // Arguments passed to the constructor win; the root navigator's are a fallback for when none
  // were given.
  if (!args->has_value() && core::Navigator::root()) args = &core::Navigator::root()->arguments();
  // The pointer form of any_cast yields null for an empty or differently typed value instead of
  // throwing. The page then stays without a device, and no read starts.
  const auto* list = std::any_cast<AppDevicePlanListArgs>(args);
  if (!list || !list->model) return;
  state().deviceModel.set(list->model);
  state().planType = list->planType;
  startLoaders();
}

void AppDevicePlanListLogic::startLoaders() {
  auto* settings = core::tryFind<Settings>();
  const model::ModelPtr device = state().deviceModel.value();
  if (!settings || !device) return;
  const PlanType type = state().planType;
  // Stays empty for a kind that matches no branch, and then nothing is launched. The privacy
  // lambda takes its values as parameters because a coroutine keeps copies of those; captures
  // would be gone with the temporary lambda once it suspends.
  std::optional<QCoro::Task<void>> load;
  if (type == PlanType::record) load = loadRecord(settings, device);
  else if (type == PlanType::human) load = loadHuman(settings, device);
  else if (type == PlanType::motion) load = loadMotion(settings, device);
  else if (type == PlanType::privacy) load = [](Settings* s, model::ModelPtr d) -> QCoro::Task<void> {
    (void)co_await s->getPrivacyPlan(d);
  }(settings, device);
  else if (plans::isWorkModeType(type)) load = loadWorkMode(settings, device);
  else if (const auto ai = plans::planTypeRow(type).aiType; ai && plans::isAiOrFireType(type))
    load = loadAi(settings, device, *ai);
  if (load) core::launch(std::move(*load), "planListLoad");
}

size_t AppDevicePlanListLogic::planCount() const {
  const model::ModelPtr device = state().deviceModel.value();
  return device ? plans::planListOf(*device, state().planType).size() : 0;
}

std::vector<model::PlanModel> AppDevicePlanListLogic::shownPlans() const {
  const model::ModelPtr device = state().deviceModel.value();
  return device ? plans::plansOf(plans::planListOf(*device, state().planType)) : std::vector<model::PlanModel>{};
}

// The plans of a work-mode list can differ in mode, so the name follows each plan's own modeType,
// not the page's kind.
QString AppDevicePlanListLogic::planModeName(const model::PlanModel& plan) const {
  const model::ModelPtr device = state().deviceModel.value();
  if (!device || !plans::isWorkModeType(state().planType)) return {};
  return plans::WorkModePlanUtils::modeName(plans::workModeTypeOf(plan.modeType), *device);
}

bool AppDevicePlanListLogic::isShowNextDay(const model::PlanModel& plan) const { return plans::isShowNextDay(plan); }

// True means that the bar is hidden; the page negates it.
bool AppDevicePlanListLogic::getShowBottom() const {
  return plans::planListHidesAddBar(state().planType, planCount());
}

bool AppDevicePlanListLogic::cellPlainEdit(int index) {
  PlanType type = state().planType;
  const model::ModelPtr device = state().deviceModel.value();
  // The page's kind does not tell which mode a card holds, so the editor's type comes from the
  // plan itself. An index past the end or an empty entry passes no mode on. A negative index
  // becomes a huge size_t and fails the same bounds test.
  if (plans::isWorkModeType(type) && device) {
    const auto& list = device->actionPlansWorkMode.value();
    const auto at = static_cast<size_t>(index);
    type = plans::workModeTypeOf(at < list.size() && list[at] ? list[at]->modeType : std::nullopt);
  }
  return openEditor(false, index, type);
}

bool AppDevicePlanListLogic::privacyeditPlan(int index) { return openEditor(false, index, PlanType::privacy); }

bool AppDevicePlanListLogic::addPlan(QWidget* page, bool fromBar) {
  // A new plan on any work-mode list starts as lowPower; other lists add their own kind.
  const PlanType type = plans::isWorkModeType(state().planType) ? PlanType::lowPower : state().planType;
  // With 20 plans the bar still opens the editor for the last free place; with 21 it stops here.
  if (fromBar && planCount() >= plans::kMaxPlans) {
    widgets::showAppSnackBar(page, shell::trKey("最多只能添加21个定时计划"));
    return false;
  }
  return openEditor(true, 0, type);
}

bool AppDevicePlanListLogic::openEditor(bool isAdd, int index, PlanType type) {
  // Only inside the plan dialog: the list page is never opened on the main navigator.
  core::Navigator* dialog = core::Navigator::byId(widgets::kPlanNavigatorId);
  if (!dialog) return false;
  dialog->pushNamed(QString::fromLatin1(AppDevicePlanEditConfig::kRoute),
                    AppDevicePlanEditArgs{state().deviceModel.value(), type, isAdd, index, "DorPlanList"});
  return true;
}

}  // namespace pages
