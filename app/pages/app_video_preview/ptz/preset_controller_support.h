// The preset sheet's shared pieces on the live page controller: its timings and
// messages, the selected device's preset command (an NVR channel's "ipc_ptz" or the
// camera's motor command), and the small helpers of the preset and cruise files.
#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/rx.h"

namespace model {
class DeviceModel;
class IMotorProvider;
class PresetModel;
}  // namespace model

namespace pages {

class AppVideoPreviewState;

namespace preset_controller {

using namespace std::chrono_literals;

inline constexpr int64_t kPresetLowBattery = 20;
inline constexpr auto kPresetSelectionHold = 2s;
inline constexpr auto kPresetPollStartDelay = 5s;
inline constexpr auto kPresetPollInterval = 1s;
inline constexpr auto kPresetCruiseVisitInterval = 10s;
inline constexpr auto kPresetCalibrationTime = 33s;
inline constexpr auto kPresetSnapshotCheckInterval = 1s;
inline constexpr int kPresetSnapshotChecks = 5;
inline constexpr auto kPresetSyncDelay = 3s;
inline constexpr int kPresetCruisePlanWords = 21;
inline constexpr double kPresetSnapshotScale = 0.5;
inline constexpr const char* kPresetPlaceholderPicture = ":/icons/mask_device_unknown.png";
inline constexpr const char* kPresetCruiseBusy = "巡航中，暂时无法编辑";
inline constexpr const char* kPresetLowBatteryText = "设备当前电量过低，云台无法使用，请及时充电！";
inline constexpr const char* kPresetCalibrating = "矫正中，请等待矫正完毕再进行巡航";

void presetSnack(const char* key);
bool presetLowBattery(const model::DeviceModel& device);
bool presetDeviceConnected(const model::DeviceModel& device);
QString presetDocumentsRoot();
void removePresetFile(const QString& path);
// Runs a command without waiting for it.
void sendPresetCommand(QCoro::Task<bool> command, const char* what);
// The sheet's question through the controller's hook, else the live page's dialog.
QCoro::Task<std::optional<bool>> askPresetQuestion(
    std::function<QCoro::Task<std::optional<bool>>(QString, QString, QString)> hook, QString title, QString cancel,
    QString confirm);
// Deleting a preset that the cruise line uses: the controller's hook, else the shared
// notice card with an empty first text.
inline constexpr const char* kPresetInCruiseLine =
    "该常看位已被巡航线引用，删除常看位时会同时删除对应的巡航点，确定删除吗？";
QCoro::Task<std::optional<bool>> askPresetCruiseDelete(
    std::function<QCoro::Task<std::optional<bool>>(QString, QString, QString)> hook);
// Sets a status flag from a "1"/"0" report; other values leave it.
void followPresetReport(core::Rx<bool>& flag, const std::optional<std::string>& report);
// One preset command of the selected device: an NVR channel's "ipc_ptz" command, else
// the camera command `camera` of the motor provider.
QCoro::Task<bool> presetCommand(
    const AppVideoPreviewState& st, int64_t nvrCommand, int64_t nvrParam,
    std::function<QCoro::Task<bool>(model::IMotorProvider&, std::shared_ptr<model::DeviceModel>)> camera);
std::optional<std::shared_ptr<model::PresetModel>> presetOfSlot(const AppVideoPreviewState& st, int slot);

}  // namespace preset_controller
}  // namespace pages
