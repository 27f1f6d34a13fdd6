#include "pages/app_video_preview/ptz/preset_controller_support.h"

#include <QFile>
#include <QFileInfo>

#include "core/coro.h"
#include "core/service_locator.h"
#include "device/basis_device.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/plan_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_question_dialog.h"
#include "translations/tr.h"
#include "widgets/message_dialog/confirm_dialogs.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages::preset_controller {
void presetSnack(const char* key) { widgets::showGetSnackBar(shell::trKey(key)); }

bool presetLowBattery(const model::DeviceModel& device) {
  const auto battery = device.batteryRate.value();
  return battery && *battery < kPresetLowBattery;
}

bool presetDeviceConnected(const model::DeviceModel& device) {
  return device.connectState.value() == model::DeviceConnectState::connected;
}

QString presetDocumentsRoot() { return QString::fromStdString(device::BasisDevice::documentsRoot().string()); }

void removePresetFile(const QString& path) {
  if (QFileInfo::exists(path)) (void)QFile::remove(path);
}

void sendPresetCommand(QCoro::Task<bool> command, const char* what) {
  core::launch([](QCoro::Task<bool> task) -> QCoro::Task<void> { (void)co_await std::move(task); }(std::move(command)),
               what);
}

// The sheet's question through the controller's hook, else the live page's dialog.
QCoro::Task<std::optional<bool>> askPresetQuestion(
    std::function<QCoro::Task<std::optional<bool>>(QString, QString, QString)> hook, QString title, QString cancel,
    QString confirm) {
  if (hook) {
    auto asked = hook(std::move(title), std::move(cancel), std::move(confirm));
    co_return co_await std::move(asked);
  }
  LiveQuestion question;
  question.title = shell::trKey(title.toStdString());
  if (!cancel.isEmpty()) question.buttons.push_back({"presetCancel", shell::trKey(cancel.toStdString()), 0});
  question.buttons.push_back({"presetConfirm", shell::trKey(confirm.toStdString()), 1, true});
  auto asked = askLiveQuestion(std::move(question));
  const auto answer = co_await std::move(asked);
  if (!answer.value) co_return std::nullopt;
  co_return *answer.value == 1;
}

QCoro::Task<std::optional<bool>> askPresetCruiseDelete(
    std::function<QCoro::Task<std::optional<bool>>(QString, QString, QString)> hook) {
  if (hook) {
    auto asked = hook(QString::fromUtf8(kPresetInCruiseLine), QStringLiteral("取消"), QStringLiteral("确定"));
    co_return co_await std::move(asked);
  }
  auto asked = widgets::showMotionMessageDialogTwo(nullptr, QString(), shell::trKey(kPresetInCruiseLine));
  co_return co_await std::move(asked);
}

// Sets a status flag from a "1"/"0" report; other values leave it.
void followPresetReport(core::Rx<bool>& flag, const std::optional<std::string>& report) {
  if (report == "1") flag.set(true);
  if (report == "0") flag.set(false);
}

// One preset command of the selected device: an NVR channel's "ipc_ptz" command, else
// the camera command `camera` of the motor provider.
QCoro::Task<bool> presetCommand(const AppVideoPreviewState& st, int64_t nvrCommand, int64_t nvrParam,
                                std::function<QCoro::Task<bool>(model::IMotorProvider&, model::ModelPtr)> camera) {
  const auto selected = st.deviceModel.value();
  if (!selected) co_return false;
  const auto own = selected->ownDeviceModel();
  if (st.isNVR.value()) {
    auto* devices = core::tryFind<model::IDeviceProvider>();
    if (devices == nullptr) co_return false;
    auto sending = devices->setNVRPTZ(own, st.realNVRCamera.value(), nvrCommand, nvrParam);
    co_return co_await std::move(sending);
  }
  auto* motors = core::tryFind<model::IMotorProvider>();
  if (motors == nullptr) co_return false;
  auto sending = camera(*motors, own);
  co_return co_await std::move(sending);
}

std::optional<std::shared_ptr<model::PresetModel>> presetOfSlot(const AppVideoPreviewState& st, int slot) {
  std::optional<std::shared_ptr<model::PresetModel>> found;
  for (const auto& preset : st.presetData.value())
    if (preset && preset->index == slot) found = preset;
  return found;
}

}  // namespace pages::preset_controller
