// The recording options of a camera: the resolution sheet (Polish lists it from the
// long-recording entry), the smart recording switch (put back when the camera refuses)
// and the sound switch.
#pragma once

#include <QCoroTask>
#include <QString>

#include "core/rx.h"
#include "pages/app_device_tf_video/tf_video_host.h"

class QWidget;

namespace pages {

class RecordResolutionLogic {
 public:
  static constexpr const char* kTypeName = "RecordResolutionLogic";
  explicit RecordResolutionLogic(TfVideoHost& host) : host_(host) {}

  QCoro::Task<void> clickRecordResolution(QWidget* context);
  static QString getRecordResolutionName(int64_t value);
  QCoro::Task<bool> getTFRecordResolution(std::shared_ptr<model::DeviceModel> device);

 private:
  TfVideoHost& host_;
};

class RecordingModeLogic {
 public:
  static constexpr const char* kTypeName = "RecordingModeLogic";
  explicit RecordingModeLogic(TfVideoHost& host) : host_(host) {}

  core::Rx<bool> setSmartVideoRecordingModeLoading{false};
  QCoro::Task<void> setSmartVideoRecordingModeSwich(bool on);

 private:
  TfVideoHost& host_;
};

class RecordSoundLogic {
 public:
  static constexpr const char* kTypeName = "RecordSoundLogic";
  explicit RecordSoundLogic(TfVideoHost& host) : host_(host) {}

  // Sends the value the switch stored in recordSound (the provider puts it back on failure).
  QCoro::Task<void> setRecordSound();

 private:
  TfVideoHost& host_;
};

}  // namespace pages
