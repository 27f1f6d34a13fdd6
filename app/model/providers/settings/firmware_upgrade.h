// The progress of firmware upgrades on a DeviceModel: the camera's counted bar (a
// camera does not report its installation), the NVR's bar from its own percentage and
// its restart, and the NVR channel's stepped bar decided by version, on-line state
// and a time limit. Every model runs at most one of these timers, in its updateTimer.
// The device and provider calls go through FirmwareUpgradeLinks; random steps come
// from an injectable source. UI thread only.
#pragma once

#include <QObject>
#include <QCoroTask>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "model/interface/provider_types.h"
#include "model/providers/settings/firmware_versions.h"
#include "model/view_model/device_enums.h"

namespace model::settings {

// The NVR's last upgrade report.
struct UpgradeReport {
  std::optional<int64_t> status;
  std::optional<int64_t> percent;
  std::optional<int64_t> res;
};

// What the timers need of the device session and the providers.
class FirmwareUpgradeLinks {
 public:
  virtual ~FirmwareUpgradeLinks() = default;
  virtual QCoro::Task<DeviceConnectState> connectDevice(ModelPtr model) = 0;
  // The NVR's report (for a channel when `chn` is given); none when the request failed.
  virtual QCoro::Task<std::optional<UpgradeReport>> upgradeReport(ModelPtr model, std::optional<int> chn) = 0;
  // Brings the device's version into currentSystemVer: the NVR's device information,
  // or a channel's status through its NVR.
  virtual QCoro::Task<bool> refreshVersion(ModelPtr model) = 0;
  // Reads the model's status again; the version the camera reported in it, none when no
  // new status came (the device list takes the version into the model on its own turn).
  virtual QCoro::Task<std::optional<std::string>> readStatus(ModelPtr model) = 0;
};

// A whole number from 0 to `max` inclusive.
using RandomSource = std::function<int(int max)>;
RandomSource systemRandom();

class FirmwareUpgrade : public QObject {
 public:
  static constexpr std::chrono::minutes kDefaultNvrLimit{15};

  FirmwareUpgrade(FirmwareUpgradeLinks& links, RandomSource random, std::chrono::milliseconds nvrLimit = kDefaultNvrLimit);

  // ---- cameras ----
  void startUpdateTimer(const ModelPtr& model);
  void _counterUpdate(const ModelPtr& model, bool isT40 = false);
  void connectD(const ModelPtr& model);
  void _stopUpdateTimer(DeviceModel& model);
  // The upgrade command was refused: the bar stops and shows the failure.
  void upgradeRefused(const ModelPtr& model);
  // The camera never answered the upgrade command (its link dropped): this attempt
  // failed. The bar stops and shows the failure, and 3 s later the level the model had
  // before the bar started (the offer) is back, so the user can try again.
  void upgradeUnanswered(const ModelPtr& model);
  // The end of a camera's bar: level and progress 0 and the status read again; when the
  // version read back is the one the camera had when the bar started, the camera
  // installed nothing (it gave the download up): the failure shows and the offer is back
  // as after upgradeUnanswered.
  QCoro::Task<void> endCameraUpgrade(ModelPtr model);

  // ---- NVRs ----
  void startUpdateNVRTimer(const ModelPtr& model);
  QCoro::Task<void> _counterNVRUpdate(ModelPtr model);
  void _startUpgradeNVR(const ModelPtr& model);
  void _checkNvrUpgradeVersion(const ModelPtr& model);
  void _finishNvrUpgrade(const ModelPtr& model, int64_t firmwareLevel = 20);

  // ---- NVR channels ----
  void startUpdateNVRChnTimer(const ModelPtr& model);
  QCoro::Task<void> _counterNVRChnUpdate(ModelPtr model);
  void _increaseNvrChnUpgradeProgress(DeviceModel& model);
  void _clearNvrChnUpgradeState(const DeviceModel& model);
  bool _isNvrChnUpgradeTimeout(const DeviceModel& model);
  static bool _isNvrChnUpgradeVersionMatched(const DeviceModel& model);

  static bool isChannelModel(const DeviceModel& model);

 private:
  QCoro::Task<void> reconnectAfterRestart(ModelPtr model);
  QCoro::Task<void> connectLater(ModelPtr model);
  QCoro::Task<void> restartAfterPause(ModelPtr model);
  void startRepeating(const ModelPtr& model, std::chrono::milliseconds period, std::function<void(const ModelPtr&)> tick);
  // Level -1 (the upgrade failed) and progress 0; 3 s later the offer the model had
  // before its bar started, while nothing else changed the level.
  void failKeepingOffer(const ModelPtr& model);

  FirmwareUpgradeLinks& links_;
  RandomSource random_;
  std::chrono::milliseconds nvrLimit_;
  // Camera bars by model id: the level before the bar started (0 or an offer), and the
  // version the camera had then.
  std::map<std::string, int64_t> levelBefore_;
  std::map<std::string, std::optional<std::string>> versionBefore_;
  // NVR upgrades by model id: when the bar started.
  std::map<std::string, std::chrono::milliseconds> nvrStartAt_;
  std::map<std::string, std::chrono::milliseconds> _nvrChnUpgradeStartAt;
  std::set<std::string> _nvrChnUpgradeOfflineSeen;
  std::set<std::string> _nvrChnUpgradeChecking;
};

}  // namespace model::settings
