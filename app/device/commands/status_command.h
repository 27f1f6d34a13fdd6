// The status layer of a session: the status query and its record, the second and the
// AI-companion status queries (cmds 8000 and 4121 of trans_cmd_string.cgi, some of
// whose values are kept per device in the preferences), the login and its NVR form,
// and the label log lines show for a password. UI thread only.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "device/camera_device/device_layer.h"
#include "device/commands/login_reply.h"
#include "device/listener.h"
#include "device/p2p_device/p2p_command.h"
#include "device/records/status_result.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

class P2PBasisDevice;
class DeviceModel;  // the device data model of the device list

// Listeners of new status records: (session, record, model — always none here).
using StatusListener = Listener<P2PBasisDevice&, std::shared_ptr<const StatusResult>, const DeviceModel*>;

class StatusCommand : public DeviceLayer {
 public:
  static constexpr const char* kLayerName = "StatusCommand";
  explicit StatusCommand(CameraDevice& session) : DeviceLayer(session) {}

  // The cached record when useCache; otherwise a new query unless the last success is
  // younger than timeInterval or one is in flight (NVR channel queries always go out).
  // No currentChns asks the camera itself, a number that NVR channel. On a time-out the
  // cached record's currentChn becomes -1.
  QCoro::Task<std::shared_ptr<StatusResult>> getStatus(bool useCache, std::optional<int> currentChns = std::nullopt,
                                                       std::chrono::seconds timeInterval = std::chrono::seconds(1));
  // cmd 8000: fills the fields below and persists some; true when "result" is "0".
  QCoro::Task<bool> getStatusOther(std::chrono::seconds timeout = kDefaultWriteTimeout);
  // cmd 4121: the AI-companion fields; true when "result" is "0".
  QCoro::Task<bool> getStatusDP6V();
  // Never none: an unfilled record (isSuccess false) on every failure.
  QCoro::Task<std::shared_ptr<StatusResult>> login(std::string user, std::string password);
  QCoro::Task<std::shared_ptr<StatusResult>> loginByNvr(std::string user, std::string password);

  // "初始密码" for the cameras' factory password, "****" for any other.
  static std::string displayPassword(const std::string& password);
  // The factory password (a setting; "730592" unless changed).
  static void setFactoryPassword(std::string password);
  static const std::string& factoryPassword();

  const std::shared_ptr<StatusResult>& statusResult() const { return _statusResult; }
  // Stores the record and tells the status listeners.
  void setStatusResult(std::shared_ptr<StatusResult> result);
  bool isLoading() const { return _isLoading; }

  // The per-device writers of the values the two queries persist.
  static bool saveDeviceCategory(const std::string& did, int value);
  static bool saveUidSupportAudio16K(const std::string& did, const std::string& value);
  static bool setSupportWorkModePlan(const std::string& did, int value);
  static bool saveSupportSmokeAdcSensor(const std::string& did, const std::string& value);
  static bool saveDeviceSupportAiChat(const std::string& did, int value);
  static bool saveDeviceSupportPTZ(const std::string& did, int value);
  static bool setAiDevicePlateFormTypeValue(const std::string& did, const std::string& value);
  static bool setAiDeviceAppIdValue(const std::string& did, const std::string& value);
  static bool saveDeviceSupportMorePTZ(const std::string& did, int value);
  static bool setDeviceProductionTypeValue(const std::string& did, const std::string& value);
  static bool setDeviceFactoryNameValue(const std::string& did, const std::string& value);
  static bool saveDeviceSupportAction(const std::string& did, int value);
  static bool saveDeviceSupportCarLight(const std::string& did, bool value);
  static bool saveDeviceSupportWater(const std::string& did, bool value);
  static bool setDeviceRegionValue(const std::string& did, const std::string& value);

  // Second status query.
  int category = -1;
  int getStreamFail = 0;
  int supportWorkModePlan = 0;
  int smartToAovBattery = 0;
  int smartToSleepBattery = 0;
  int aovToSleepBattery = 0;
  int supportRecordSmartMode = 0;
  int tfCapacity = 0;
  std::optional<int> support5dVirtual;
  std::optional<std::string> support_new_heartbeat;
  std::optional<int> noNightMode;
  std::optional<int> noWorkMode;
  std::optional<int> supportNewVoicePrompt;
  std::optional<int> support_record_mode;
  std::optional<int> no_support_custom_voice;
  std::optional<int> profession_security_device;
  std::optional<int> bs_position_support;
  std::optional<std::string> snap_pixel;
  // AI-companion status query.
  int ai_enable = -1;
  int gimbal_type = 0;
  int control_dial = 0;
  int actionType = -1;
  bool funcLight = false;
  bool funcWater = false;
  std::string region_value;
  std::string product_type;
  std::string factory_name;
  std::string plate_form;
  std::string app_id;

 private:
  QCoro::Task<std::shared_ptr<StatusResult>> loginWith(std::string user, std::string password, bool nvr);

  std::shared_ptr<StatusResult> _statusResult;
  int64_t _statusTime = 0;
  bool _isLoading = false;
};

}  // namespace device
