// The card-recording settings of a camera: "get_record.cgi" into recordResult, the
// all-day schedule, sound and smart mode ("set_recordsch.cgi"), card format
// ("set_formatsd.cgi"), and the recording resolution (trans cmd 2204) of cameras that
// can switch it. A successful write patches its field of recordResult. UI thread only.
#pragma once

#include <optional>

#include "device/camera_device/device_layer.h"
#include "device/commands/camera_command.h"
#include "device/commands/feature_command.h"
#include "device/records/record_result.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

class RecordCommand : public DeviceLayer {
 public:
  static constexpr const char* kLayerName = "RecordCommand";
  explicit RecordCommand(CameraDevice& session) : DeviceLayer(session) {}

  // True when a reply came with "result" "0"; any reply replaces recordResult.
  QCoro::Task<bool> getRecordParam();
  // All-day recording: 1 records at all times (every schedule field -1), any other
  // number never (every field 0); record_timer and record_audio go back as read, and
  // are read first when no earlier read brought them (a failed read sends nothing).
  QCoro::Task<bool> setRecordParams(int allDay);
  // On success the card state becomes "4" (formatting).
  QCoro::Task<bool> formatSD();
  QCoro::Task<bool> changedRecordSmartMode(bool on);
  QCoro::Task<bool> changedRecordVoice(bool on);

  RecordResult recordResult;

 private:
  QCoro::Task<bool> setSwitch(const char* name, bool on, std::optional<std::string> RecordResult::*field);
};

class RecordResolutionCommand : public FeatureCommand {
 public:
  static constexpr FeatureSlot kSlot = FeatureSlot::recordResolutionCommand;
  explicit RecordResolutionCommand(CameraDevice& command) : FeatureCommand(command, "RecordResolutionCommand") {}
  // Reads "record_resolution" into recordResolut (kept when the reply lacks it or it is
  // not a whole number, which fails the call); true when "result" is "0".
  QCoro::Task<bool> getRecordResolutionState();
  // 1 high definition, 2 standard; recordResolut is not changed (read again).
  QCoro::Task<bool> controlRecordResolution(int resolution);

  std::optional<int> recordResolut;
};

// Created for every camera; it holds nothing.
class RecordModeCommand : public FeatureCommand {
 public:
  explicit RecordModeCommand(CameraDevice& command) : FeatureCommand(command, "RecordModeCommand") {}
};

}  // namespace device
