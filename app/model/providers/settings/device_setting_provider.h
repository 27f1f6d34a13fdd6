// DeviceSettingProvider: the one facade through which the settings, monitor, plan, AI,
// working-mode, memory-card and health pages read and change one device. Every
// operation of device_setting_operations.def is a do_ override here; their bodies live
// in one source per operation family (settings_<family>.cpp) and all go through the
// calling pattern of setting_call.h. Failures are result values; nothing throws to the
// pages from this provider's own code. UI thread only.
#pragma once

#include <QDateTime>
#include <chrono>
#include <vector>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "model/interface/i_device_setting_provider.h"
#include "model/records/device_configs.h"

namespace model {

class DeviceSettingProvider : public IDeviceSettingProvider {
 public:
  DeviceSettingProvider();
  ~DeviceSettingProvider() override;

  // ---- shared routines ----
  // A device CGI reply of statements `var name="value";` as a map: line breaks removed,
  // the first statement of a name wins, text after a second "=" is dropped.
  static std::map<std::string, std::string> getMap(const std::string& reply);
  // A BK-type device (isBK or isRJ): it answers slowly, so kept replies live longer.
  static bool _isBKType(const DeviceModel& model);

  // The remote power-off countdown: remoteCloseCount 5, one tick a second in the model's
  // updateTimer down to 0; a second start while it runs starts again at 5.
  bool startOrStopRemoteClosingCount(const ModelPtr& model);
  // Clears the session's remote power-off flag once the device is on line more than
  // 10000 ms after the countdown began.
  void updateP2PRemoteCloseFlag(const ModelPtr& model);

  // The doorbell push channels "105" to "108" completed with the app switch, and the
  // "default" entry's fixed sound; changes `list` in place and gives it back.
  static std::vector<std::shared_ptr<PushConfigModel>> setPushConfig(std::vector<std::shared_ptr<PushConfigModel>>& list,
                                                                     bool app);
  static std::vector<std::string> getPushKey();
  // How long after a confirmed reboot a camera's session is disconnected.
  static constexpr std::chrono::seconds kRebootDisconnectDelay{4};

  // Free operations of the contract.
  QCoro::Task<SortList> getDeviceSortModelList(std::string userId) override;
  QCoro::Task<bool> setDeviceSortModelList(std::string userId, SortList order) override;
  QCoro::Task<bool> updateDevice(std::string a, std::string b, std::string c, std::string d) override;
  QCoro::Task<bool> updateDeviceCloud(std::string deviceId) override;
  QCoro::Task<bool> dateCompare(std::string a, std::string b) override;

 protected:
#define DSP_OP(name, Result, failure, params, vparams, args) \
  QCoro::Task<Result> do_##name(ModelPtr model MODEL_UNPAREN vparams) override;
#define DSP_NOW_MODEL(name) void do_##name(ModelPtr model) override;
#define DSP_FREE(name, Result, params)
#include "model/interface/device_setting_operations.def"
#undef DSP_OP
#undef DSP_NOW_MODEL
#undef DSP_FREE

 private:
  // When the power-off countdown of a device began (ms since the epoch), until the
  // device is seen on line again.
  std::map<std::string, int64_t> remoteCloseStartedMs_;
};

}  // namespace model
