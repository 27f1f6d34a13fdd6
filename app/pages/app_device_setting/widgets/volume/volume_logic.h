// The volume cell: microphone and speaker. A camera (or a selected NVR channel) saves
// each slider on its own with one camera command, after making sure the device is
// connected (five checks 1 s apart); an NVR host reads and writes the two as one
// pair of its general configuration.
//
// The speaker slider of a camera runs to 100 when the camera is a baby-care camera or
// reports a volume above 31, else to 31; the range is fixed from what the camera
// reports, never from a drag. A 0-100 position is stored divided by 3.1. The NVR pair
// is always written whole, so both sliders stay disabled until the pair was read.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <optional>

#include "core/rx.h"
#include "core/subscription.h"
#include "pages/app_device_setting/app_device_setting_state.h"

namespace pages {

class VolumeLogic final : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "VolumeLogic";
  static constexpr int kMicMax = 31;
  static constexpr int kNvrMax = 100;
  static constexpr int kConnectChecks = 5;
  static constexpr std::chrono::seconds kConnectCheckPause{1};
  static constexpr int64_t kMicCommand = 24;
  static constexpr int64_t kSpeakerCommand = 25;

  explicit VolumeLogic(AppDeviceSettingState& state) : state_(state) {}

  AppDeviceSettingState& state() const { return state_; }

  core::Rx<bool> isMicAdjusting{false};
  core::Rx<bool> isSpeakerAdjusting{false};
  core::Rx<int> volumeValueMax{31};
  // The NVR host's pair was read since the host was selected.
  core::Rx<bool> nvrVolumeRead{false};

  void onInit();
  QCoro::Task<void> _initData();
  // A new selection: the range from the shown device, the NVR pair unread.
  void onSelection();
  // The speaker range from isSupportBabyCare and the reported volume.
  void updateVolumeRange();

  QCoro::Task<void> saveMicVolume(double value);
  QCoro::Task<void> saveSpeakerVolume(double value);
  QCoro::Task<void> setNvrVolume();
  QCoro::Task<void> getNvrVolume();

  // The stored microphone level of a slider position on 0..31 (the six marks).
  static int micLevel(double position);
  // The stored speaker level of a position on a slider running to `max`.
  static int speakerLevel(double position, int max);

 private:
  // True once the device is connected, checked at most five times 1 s apart.
  QCoro::Task<bool> waitConnected(std::shared_ptr<model::DeviceModel> device);

  AppDeviceSettingState& state_;
  core::Subscription outVolumeWatch_;
};

}  // namespace pages
