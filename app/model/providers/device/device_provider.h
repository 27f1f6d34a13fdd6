// The device list of the account: one DeviceModel per device in the user's order, kept
// in a process-wide list that outlives the provider object (the locator may re-create
// it), loaded from the cloud (or the last pushed copy) through DeviceBloc, restored from
// the per-device store, connected or watched, and kept current from every status reply,
// wake-up report and mobile report. Registered as IDeviceProvider. UI thread only.
//
// The operations that change the list (adding, deleting, NVR relay, small per-device
// values) live in parts the provider owns: DeviceEditing, NvrRelay, DeviceSmallState.
#pragma once

#include <QObject>
#include <QCoroTask>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "device/commands/control/wifi_command.h"
#include "device/commands/snapshot_command.h"
#include "device/commands/status_command.h"
#include "device/commands/wakeup_command.h"
#include "device/wakeup/wakeup_state.h"
#include "model/interface/i_device_provider.h"
#include "model/view_model/device_enums.h"

namespace device {
class CameraDevice;
class P2PBasisDevice;
enum class CameraConnectState;
}  // namespace device
namespace stores {
class DeviceRebindHistoryManager;
}
namespace platform {
struct UserInfo;
}
namespace model::services {
class DeviceCloudState;
class DeviceServiceParts;
}  // namespace model::services

namespace model {

class DeviceBloc;
class DeviceEditing;
class NvrRelay;
class DeviceSmallState;
class StatusWriteBatcher;

class DeviceProvider final : public QObject, public IDeviceProvider {
 public:
  DeviceProvider();
  // With the given service parts (tests give one with a recording agent-mode reader).
  explicit DeviceProvider(std::unique_ptr<services::DeviceServiceParts> serviceParts);
  ~DeviceProvider() override;

  // ---- the process-wide state ----
  // The list itself (not a copy), in display order.
  static ModelList& deviceList();
  static DeviceBloc& deviceBloc();
  // Empties the list and drops the bloc (tests).
  static void resetSharedState();

  // ---- IDeviceProvider ----
#define DP_NOW(name, Result, params) Result name params override;
#define DP_TASK(name, Result, params) QCoro::Task<Result> name params override;
#include "model/interface/device_provider_operations.def"
#undef DP_NOW
#undef DP_TASK

  // ---- the list ----
  // The listed model of the entry's id, or a new one appended with the entry as data.
  ModelPtr getOrCreateModel(const std::shared_ptr<DeviceInfo>& entry);
  // The ids the cloud lists for the account (no local change); none on a refusal.
  QCoro::Task<std::optional<TextList>> getDevicesListForServer();

  // The most channel models an NVR gets (the stored count comes from the device).
  static constexpr int64_t kMaxNvrChannels = 256;

  // ---- order ----
  QCoro::Task<void> newDeviceSort();
  void deviceSort();
  static int topSort(bool aTop, bool bTop, int64_t aTime, int64_t bTime);

  // ---- connecting ----
  QCoro::Task<DeviceConnectState> connectNVRDevice(ModelPtr model, std::string password);

  // Removes the connect-state, wake-up, status, snapshot and mobile listeners and adds
  // the first four again.
  void registerConnectListeners(device::CameraDevice& session);

  // ---- session listeners (bound to this provider; equal per method) ----
  void _connectStateListener(device::CameraDevice& session, device::CameraConnectState state);
  void _videoCallStateListener(const std::string& deviceId, int64_t state);
  void _wakeupStateListener(device::P2PBasisDevice& session, std::optional<device::DeviceWakeupState> state);
  void _wakeupStateListenerDirectly(const std::string& deviceId, device::DeviceWakeupState state);
  void _statusListener(device::P2PBasisDevice& session, std::shared_ptr<const device::StatusResult> result,
                       const device::DeviceModel* unused);
  void _snapshotChanged(device::P2PBasisDevice& session, device::SnapshotFile file);
  void _mobileListener(device::P2PBasisDevice& session, std::optional<device::MobileNetwork> network, int signal,
                       std::optional<std::string> iccid, std::optional<std::string> vsim,
                       std::optional<std::string> imei);
  device::StatusListener statusListener();
  device::WakeStateListener wakeupStateListener();
  device::MobileInfoListener mobileListener();

  // ---- state refresh ----
  QCoro::Task<void> updateAutoWakeup(ModelPtr model);
  QCoro::Task<void> requestDeviceCommand(ModelPtr model, std::shared_ptr<device::CameraDevice> session);
  // Asks the NVR for `channel` and applies the reply to every channel model whose
  // status channel (same position in statusChannels) is the one that answered.
  QCoro::Task<bool> getNvrStatusSaveToModel(ModelPtr nvrModel, int64_t channel, std::vector<int64_t> statusChannels,
                                            ModelList channelModels);
  static bool _isBKType(const DeviceModel* model);
  // The status of one channel asked through the NVR of the model's entry; null when
  // there is no entry or no answer.
  QCoro::Task<std::shared_ptr<device::StatusResult>> askNvrChannel(ModelPtr model, int64_t channel);
  // One pass of the status listener. `sessionId` names the store keys of the rows
  // kept under the session's id; `model` is given for NVR channels.
  void applyStatus(device::P2PBasisDevice& session, const std::string& sessionId,
                   std::shared_ptr<const device::StatusResult> result, ModelPtr model);

  // ---- firmware notice ----
  QCoro::Task<void> _checkFirmwareUpgrade(ModelPtr model, std::shared_ptr<const device::StatusResult> result);
  // True when the cloud check is settled for this run.
  QCoro::Task<bool> _checkFirmwareFormSever(std::string deviceId, std::string version, std::string language);

  // ---- shared with the parts ----
  std::shared_ptr<device::CameraDevice> globalBasicDevice;
  std::shared_ptr<device::CameraDevice> nvrBasicDevice;
  stores::DeviceRebindHistoryManager& rebindHistory() { return *_deviceRebindHistoryManager; }
  StatusWriteBatcher& statusWrites() { return *statusWrites_; }
  DeviceEditing& editing() { return *editing_; }
  NvrRelay& nvrRelay() { return *nvrRelay_; }
  DeviceSmallState& smallState() { return *smallState_; }
  // The account services' parts: the cloud-recording state (the cloud operations
  // delegate there) and the AI, 4G and operator-configuration steps of the load.
  services::DeviceCloudState& cloudState() { return *cloudState_; }
  services::DeviceServiceParts& serviceParts() { return *serviceParts_; }

 private:
  using Moment = std::chrono::sys_time<std::chrono::microseconds>;
  // The load's pass over one entry.
  QCoro::Task<void> loadOneDevice(std::shared_ptr<DeviceInfo> entry, std::shared_ptr<platform::UserInfo> user,
                                  std::string uid, std::string mask, bool shareCheck, Moment now);

  std::unique_ptr<stores::DeviceRebindHistoryManager> _deviceRebindHistoryManager;
  std::shared_ptr<StatusWriteBatcher> statusWrites_;  // rounds under way hold it too
  std::unique_ptr<DeviceEditing> editing_;
  std::unique_ptr<NvrRelay> nvrRelay_;
  std::unique_ptr<DeviceSmallState> smallState_;
  std::unique_ptr<services::DeviceCloudState> cloudState_;
  std::unique_ptr<services::DeviceServiceParts> serviceParts_;
};

}  // namespace model
