// The baby-care rows of the detection and alarm tab: cry detection and noise detection.
// Both are one logic over a table of what tells them apart (texts, the device model's
// record, the provider's read and write). The switch moves only with the camera's answer.
// Every write carries all three values; it is sent only after a successful read of this
// camera in the current tab load (otherwise it reads first and, when that read fails,
// shows "设置失败" and sends nothing), so values never read are never written over the
// camera's own. One write of a detection is out at a time: its rows are disabled meanwhile.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/rx.h"
#include "model/interface/provider_types.h"
#include "pages/app_device_monitor/app_device_monitor_state.h"

namespace model {
class IDeviceSettingProvider;
struct SettingsItemModel;
}  // namespace model

namespace pages {

// What tells the two detections apart.
struct BabyCareKind {
  const char* rowName;       // the row view's object name
  const char* title;         // translation key
  const char* tipAlways;     // the tip without an interval (translation key)
  const char* tipWithin;     // the tip with "@name" minutes (translation key)
  std::shared_ptr<model::SettingsItemModel> model::DeviceModel::*record;
  QCoro::Task<bool> (model::IDeviceSettingProvider::*read)(model::ModelPtr);
  QCoro::Task<bool> (model::IDeviceSettingProvider::*write)(model::ModelPtr, std::shared_ptr<model::SettingsItemModel>);
};

extern const BabyCareKind kCryDetection;
extern const BabyCareKind kNoiseDetection;

// One choice of the choice dialog: its key and its shown text.
struct CareChoice {
  int64_t key;
  QString text;
};

class BabyCareLogic {
 public:
  // `owner` holds the state; `loadNumber` gives the tab's current load.
  BabyCareLogic(const BabyCareKind& kind, AppDeviceMonitorState& state, QObject* owner,
                std::function<uint64_t()> loadNumber);
  virtual ~BabyCareLogic() = default;

  const BabyCareKind& kind() const { return kind_; }

  // A load or a switch change is out: the row shows a spinner instead of its switch.
  core::Rx<bool> request{false};
  // A write of any of the three values is out: the row's controls are disabled.
  core::Rx<bool> writing{false};
  // The device model's record of the selected device (the same object).
  core::Rx<std::shared_ptr<model::SettingsItemModel>> settings;

  void onInit();
  // Reads the device's settings for load `number` (the spinner only while a value is unknown).
  QCoro::Task<void> loadData(model::ModelPtr device, uint64_t number);
  QCoro::Task<void> control(bool on);
  // Open the choice dialog and write what was chosen.
  QCoro::Task<void> changeSensitivity();
  QCoro::Task<void> changeNotifyInterval();
  QCoro::Task<void> selectSensitivity(int64_t value);
  QCoro::Task<void> selectInterval(int64_t seconds);
  // The record to send: the given values, else the device model's, else off, 1 and 0.
  std::shared_ptr<model::SettingsItemModel> buildSettings(std::optional<int64_t> interval,
                                                          std::optional<int64_t> sensitivity,
                                                          std::optional<bool> switchFlag) const;

  static std::vector<CareChoice> sensitivityChoices();
  static std::vector<CareChoice> intervalChoices();
  static QString detectionDesc(std::optional<int64_t> sensitivity);
  static QString intervalText(std::optional<int64_t> seconds);
  static QString intervalTips(const BabyCareKind& kind, std::optional<int64_t> seconds);

  // The choice dialog; tests put their own. Completes with the chosen key or nothing.
  using Chooser = std::function<QCoro::Task<std::optional<int64_t>>(QString title, std::vector<CareChoice> choices,
                                                                     std::optional<int64_t> current)>;
  void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }

 private:
  QCoro::Task<void> send(std::optional<int64_t> interval, std::optional<int64_t> sensitivity,
                         std::optional<bool> switchFlag);
  QCoro::Task<void> choose(bool sensitivity);
  bool readNow(const model::ModelPtr& device) const;
  model::SettingsItemModel* recordOf(const model::ModelPtr& device) const;

  const BabyCareKind& kind_;
  AppDeviceMonitorState& state_;
  QPointer<QObject> owner_;
  std::function<uint64_t()> loadNumber_;
  Chooser chooser_;
  uint64_t loads_ = 0;                       // loads of this row started
  std::weak_ptr<model::DeviceModel> readDevice_;  // the camera read successfully ...
  uint64_t readLoad_ = 0;                    // ... in this tab load
};

class CryDetectionLogic final : public BabyCareLogic {
 public:
  static constexpr const char* kTypeName = "CryDetectionLogic";
  CryDetectionLogic(AppDeviceMonitorState& state, QObject* owner, std::function<uint64_t()> loadNumber)
      : BabyCareLogic(kCryDetection, state, owner, std::move(loadNumber)) {}
};

class NoiseDetectionLogic final : public BabyCareLogic {
 public:
  static constexpr const char* kTypeName = "NoiseDetectionLogic";
  NoiseDetectionLogic(AppDeviceMonitorState& state, QObject* owner, std::function<uint64_t()> loadNumber)
      : BabyCareLogic(kNoiseDetection, state, owner, std::move(loadNumber)) {}
};

}  // namespace pages
