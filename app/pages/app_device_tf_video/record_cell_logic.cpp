#include "pages/app_device_tf_video/record_cell_logic.h"

#include <QStringList>
#include <array>

#include "core/coro.h"
#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/message_dialog/choice_sheet.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {
namespace record_cell {
namespace {

model::IDeviceSettingProvider* recordCellSettings() { return core::tryFind<model::IDeviceSettingProvider>(); }

// What each choice writes: timed plans, motion plans, all day, smart mode.
struct Choice {
  RecordType type;
  int64_t timed;
  int64_t motion;
  int64_t allDay;
  int64_t smart;
};
constexpr std::array<Choice, 5> kRecordTypeChoices{{
    {RecordType::RecordNone, 0, 0, 0, 0},
    {RecordType::RecordDay, 0, 0, 1, 0},
    {RecordType::RecordPlan, 1, 0, 0, 0},
    {RecordType::RecordMotionPlan, 0, 1, 0, 0},
    {RecordType::RecordSmart, 0, 0, 0, 1},
}};
constexpr const char* kRecordTypeFailed = shell::trNoop("设置失败");

const Choice* recordChoiceOf(RecordType type) {
  for (const Choice& choice : kRecordTypeChoices)
    if (choice.type == type) return &choice;
  return nullptr;
}

}  // namespace
}  // namespace record_cell

using namespace record_cell;

QString RecordCellLogic::getName(RecordType type) { return shell::trKey(tf_video::recordTypeKey(type)); }

QCoro::Task<void> RecordCellLogic::clickChangeRecordType(QWidget* context) {
  const std::shared_ptr<model::DeviceModel> device = host_.state.device();
  if (!device) co_return;
  const QPointer<QObject> alive = host_.owner;
  const bool smart = device->isSupportSmartVideoRecordingMode.value();
  QStringList names;
  std::vector<RecordType> offered;
  for (const Choice& choice : kRecordTypeChoices) {
    if (choice.type == RecordType::RecordSmart && !smart) continue;
    names << getName(choice.type);
    offered.push_back(choice.type);
  }
  const std::optional<QString> chosen = co_await widgets::showSheetMotionAlarmTypeDialog(context, names);
  if (!alive || !chosen) co_return;
  const qsizetype index = names.indexOf(*chosen);
  if (index < 0 || host_.state.device() != device) co_return;
  const RecordType type = offered[static_cast<size_t>(index)];
  (void)co_await applyRecordType(type);
}

QCoro::Task<bool> RecordCellLogic::ensurePlansRead(std::shared_ptr<model::DeviceModel> device) {
  const QPointer<QObject> alive = host_.owner;
  using List = TfVideoHost::PlanList;
  for (List list : {List::timed, List::motion}) {
    if (host_.planListRead(list, device)) continue;
    const uint64_t number = host_.load;
    auto* provider = recordCellSettings();
    if (!provider) co_return false;
    bool read = false;
    if (list == List::timed) read = co_await provider->getReocrdPlan(device);
    else read = co_await provider->getDetectionReocrdPlan(device);
    if (!alive || !read || host_.state.device() != device) co_return false;
    if (host_.load == number && host_.loadedDevice.lock() == device) host_.markRead(list, number);
    else co_return false;
  }
  co_return true;
}

QCoro::Task<bool> RecordCellLogic::applyRecordType(RecordType type) {
  const std::shared_ptr<model::DeviceModel> device = host_.state.device();
  const Choice* choice = recordChoiceOf(type);
  if (!device || !choice) co_return false;
  const QPointer<QObject> alive = host_.owner;
  const bool plansKnown = co_await ensurePlansRead(device);
  if (!alive) co_return false;
  if (!plansKnown) {
    widgets::showAppSnackBar(host_.view, shell::trKey(kRecordTypeFailed));
    co_return false;
  }
  bool ok = co_await recordPlanTypeEnable(device, choice->timed);
  if (ok && alive) ok = co_await recordMotionPlanTypeEnable(device, choice->motion);
  if (ok && alive) ok = co_await recordDayTyepEnable(device, choice->allDay);
  if (ok && alive && device->supportAovRecord.value() == 1) ok = co_await aovRecordPlanTypeEnable(device);
  if (ok && alive && device->isSupportSmartVideoRecordingMode.value())
    ok = co_await recordSmartEnable(device, choice->smart);
  if (!alive) co_return false;
  if (ok) {
    device->recordTimeEnable.set(choice->allDay);
    if (host_.state.device() == device) host_.state.recordType.set(type);
    co_return true;
  }
  widgets::showAppSnackBar(host_.view, shell::trKey(kRecordTypeFailed));
  if (reload_ && host_.state.device() == device) co_await reload_();
  co_return false;
}

QCoro::Task<bool> RecordCellLogic::recordPlanTypeEnable(std::shared_ptr<model::DeviceModel> device, int64_t enable) {
  auto* provider = recordCellSettings();
  if (!provider) co_return false;
  const std::vector<int64_t> words = tf_video::planWords(device->actionCardRecordPlans.value());
  co_return co_await provider->setReocrdPlan(device, words, enable);
}

QCoro::Task<bool> RecordCellLogic::recordMotionPlanTypeEnable(std::shared_ptr<model::DeviceModel> device,
                                                              int64_t enable) {
  auto* provider = recordCellSettings();
  if (!provider) co_return false;
  const std::vector<int64_t> words = tf_video::planWords(device->actionRecordPlans.value());
  co_return co_await provider->setDetectionReocrdPlan(device, words, enable);
}

QCoro::Task<bool> RecordCellLogic::recordDayTyepEnable(std::shared_ptr<model::DeviceModel> device, int64_t enable) {
  auto* provider = recordCellSettings();
  if (!provider) co_return false;
  co_return co_await provider->setRecordParams(device, enable);
}

QCoro::Task<bool> RecordCellLogic::aovRecordPlanTypeEnable(std::shared_ptr<model::DeviceModel> device) {
  auto* provider = recordCellSettings();
  if (!provider) co_return false;
  const model::JsonList empty(tf_video::kPlanSlots, model::Json(-1));
  co_return co_await provider->setAovRecordPlan(device, empty, model::Json());
}

QCoro::Task<bool> RecordCellLogic::recordSmartEnable(std::shared_ptr<model::DeviceModel> device, int64_t mode) {
  auto* provider = recordCellSettings();
  if (!provider) co_return false;
  const bool ok = co_await provider->recordSmartMode(device, mode);
  device->smartVideoRecordingMode.set(mode);
  co_return ok;
}

void RecordCellLogic::onInit() {
  _motionTypWorker = {};
  const std::shared_ptr<model::DeviceModel> device = host_.state.device();
  if (!device) return;
  const std::weak_ptr<model::DeviceModel> watched = device;
  _motionTypWorker = device->motionRecordPlanEnable.listen([watched](const std::optional<int64_t>& value) {
    const std::shared_ptr<model::DeviceModel> model = watched.lock();
    auto* provider = recordCellSettings();
    if (!model || !provider || !value) return;
    if (*value == 1 || *value == 6)
      core::launch(provider->getMotionSensitivityLevel(model), "motion sensitivity");
    else if (*value == 5)
      core::launch(provider->getHumanSensitivityLevel(model), "human sensitivity");
  });
}

}  // namespace pages
