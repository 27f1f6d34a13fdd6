#include "pages/app_device_tf_video/nvr_record_logic.h"

#include <QStringList>

#include "core/coro.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_tf_video/nvr_plan_dialog.h"
#include "translations/tr.h"
#include "widgets/message_dialog/alert_dialog.h"
#include "widgets/message_dialog/choice_sheet.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {
namespace nvr_record_logic {
namespace {

model::IDeviceProvider* nvrRecordDevices() { return core::tryFind<model::IDeviceProvider>(); }

constexpr const char* kNvrSaveFailed = shell::trNoop("保存失败");
constexpr const char* kNvrEditPlan = shell::trNoop("编辑计划");
constexpr const char* kNvrAddPlan = shell::trNoop("添加计划");

// The channel number of a channel model: the part after the NVR id.
std::optional<int64_t> channelOf(const model::DeviceModel& channel) {
  const QStringList parts = QString::fromStdString(channel.nvrId).split(QLatin1Char('_'));
  if (parts.size() < 2) return std::nullopt;
  bool ok = false;
  const qlonglong number = parts[1].toLongLong(&ok);
  if (!ok) return std::nullopt;
  return number;
}

}  // namespace
}  // namespace nvr_record_logic

using namespace nvr_record_logic;

QCoro::Task<void> NvrRecordLogic::getNvrRelayChnVideoSet(int64_t channel) {
  const std::shared_ptr<model::DeviceDesktop> entry = host_.state.deviceModel.value();
  auto* provider = nvrRecordDevices();
  if (channel < 0 || !entry || !provider) co_return;
  const QPointer<QObject> alive = host_.owner;
  const model::IDeviceProvider::OptionalJsonMap reply =
      co_await provider->nvrRelayChnVideoPlanGet(channel, entry->ownDeviceModel());
  if (!alive) co_return;
  if (host_.state.deviceModel.value() != entry || entry->deviceManageSelectedNvrChannel.value() != channel) co_return;
  nlohmann::json object = nlohmann::json::object();
  if (reply)
    for (const auto& [key, value] : *reply) object[key] = value;
  const auto read = NvrVideoConfModel::fromJson(object);
  if (!read) {
    KQLog::debug("获取NVR子设备录像设置失败：" + read.errorMessage, "AppDeviceTfVideoLogic");
    co_return;
  }
  host_.state.nvrVideoConf.set(*read.value);
}

QCoro::Task<bool> NvrRecordLogic::nvrRelayChnVideoPlanSet(std::optional<int64_t> recMode,
                                                          std::optional<std::string> recCus,
                                                          std::optional<int64_t> audioEnable) {
  const std::shared_ptr<model::DeviceDesktop> entry = host_.state.deviceModel.value();
  const std::shared_ptr<model::DeviceModel> channelModel = host_.state.device();
  auto* provider = nvrRecordDevices();
  if (!entry || !channelModel || !provider) co_return false;
  const QPointer<QObject> alive = host_.owner;
  if (recMode == nvr_record::kNoRecordMode) {
    recMode = nvr_record::kPlanMode;
    recCus = nvr_record::emptyGrid();
  }
  const std::optional<int64_t> channel = channelOf(*channelModel);
  if (!channel) co_return false;
  const NvrVideoConfModel& last = host_.state.nvrVideoConf.value();
  const std::optional<int64_t> mode = recMode ? recMode : last.recMode;
  const std::optional<std::string> grid = recCus ? recCus : last.recCus;
  const bool audio = audioEnable ? *audioEnable == 1 : last.audioEnable == 1;
  // Nothing the NVR did not report or the user did not choose goes out.
  if (!mode || !grid) {
    widgets::showAppSnackBar(host_.view, shell::trKey("设置失败"));
    co_return false;
  }
  writing.set(true);
  const bool ok =
      co_await provider->nvrRelayChnVideoPlanSet(model::Json(audio), *channel, entry->ownDeviceModel(), *grid,
                                                 model::Json(*mode));
  if (!alive) co_return false;
  writing.set(false);
  if (!ok) {
    widgets::showAppSnackBar(host_.view, shell::trKey("设置失败"));
    co_return false;
  }
  widgets::showAppSnackBar(host_.view, shell::trKey("设置成功"));
  if (host_.state.deviceModel.value() == entry)
    co_await getNvrRelayChnVideoSet(entry->deviceManageSelectedNvrChannel.value());
  co_return true;
}

QCoro::Task<void> NvrRecordLogic::goVideoSet(QWidget* context) {
  const QPointer<QObject> alive = host_.owner;
  const std::optional<NvrReLayRecordType> current = host_.state.nvrVideoConf.value().recordType;
  QStringList names;
  for (const NvrReLayRecordTypeRow& row : nvr_record::recordTypes()) {
    QString name = shell::trKey(row.chinese);
    if (current == row.member) name += QStringLiteral("  \u2713");
    if (row.member == NvrReLayRecordType::plan)
      name += QStringLiteral("\n") + shell::trKey(current == NvrReLayRecordType::plan ? kNvrEditPlan : kNvrAddPlan);
    names << name;
  }
  const std::optional<QString> chosen = co_await widgets::showSheetMotionAlarmTypeDialog(context, names);
  if (!alive || !chosen) co_return;
  const qsizetype index = names.indexOf(*chosen);
  if (index < 0) co_return;
  const NvrReLayRecordTypeRow& row = nvr_record::recordTypes()[static_cast<size_t>(index)];
  if (row.member == NvrReLayRecordType::plan) {
    co_await showEditNvrRecordPlanDialog(context);
    co_return;
  }
  core::launch(nvrRelayChnVideoPlanSet(row.value, std::nullopt, std::nullopt), "NVR channel recording mode");
}

bool NvrRecordLogic::openGrid() {
  const std::optional<std::string> grid = nvr_record::transpose7x24To24x7(host_.state.nvrVideoConf.value().recCus.value_or(""));
  if (!grid) {
    widgets::showAppSnackBar(host_.view, shell::trKey(kNvrSaveFailed));
    return false;
  }
  host_.state.recCus.set(*grid);
  return true;
}

QCoro::Task<void> NvrRecordLogic::showEditNvrRecordPlanDialog(QWidget* context) {
  if (!openGrid()) co_return;
  co_await showNvrPlanDialog(context, *this, host_.state);
}

QCoro::Task<void> NvrRecordLogic::tapCell(QWidget* context, int index) {
  const QPointer<QObject> alive = host_.owner;
  std::string grid = host_.state.recCus.value();
  if (index < 0 || static_cast<size_t>(index) >= grid.size()) co_return;
  const char mode = host_.state.isAnyTime.value() ? '0' : '1';
  const char cell = grid[static_cast<size_t>(index)];
  if (cell == 'f') {
    grid[static_cast<size_t>(index)] = mode;
  } else if (cell == mode) {
    grid[static_cast<size_t>(index)] = 'f';
  } else {
    const std::optional<bool> replace = co_await showConfirmReplacePop(context);
    if (!alive || replace != true) co_return;
    grid = host_.state.recCus.value();
    if (static_cast<size_t>(index) >= grid.size()) co_return;
    grid[static_cast<size_t>(index)] = mode;
  }
  host_.state.recCus.set(grid);
}

QCoro::Task<std::optional<bool>> NvrRecordLogic::showConfirmReplacePop(QWidget* context) {
  widgets::AlertDialogSpec spec;
  spec.message = shell::trKey("这个时间已存在其他录像模式计划，是否替换为当前录像模式");
  spec.actions = {{shell::trKey("否"), {}}, {shell::trKey("是"), {}}};
  const std::optional<int> answer = co_await widgets::showAlertDialog(context, std::move(spec));
  if (!answer) co_return std::nullopt;
  co_return *answer == 1;
}

void NvrRecordLogic::saveRecCus() {
  const std::optional<std::string> grid = nvr_record::transpose24x7To7x24(host_.state.recCus.value());
  if (!grid) {
    widgets::showAppSnackBar(host_.view, shell::trKey(kNvrSaveFailed));
    return;
  }
  core::launch(nvrRelayChnVideoPlanSet(nvr_record::kPlanMode, *grid, std::nullopt), "NVR channel recording plan");
}

}  // namespace pages
