/*
 * Turns the tab's state into an ordered list of rows and creates no widgets. Without a camera only
 * the header remains, and an NVR channel returns early with its two rows; the other rows follow
 * from the card status, the camera's abilities and the recording type.
 */
#include "pages/app_device_tf_video/tf_video_layout.h"

#include "model/view_model/device_model.h"

namespace pages {
namespace tf_video_layout {
namespace {

bool smartModeShown(const AppDeviceTfVideoState& state, const model::DeviceModel& device) {
  if (!device.isSupportSmartVideoRecordingMode.value() || device.isSupportLowPower.value() != true) return false;
  // With work mode V2 the current mode alone decides; the sleep switch and the two conditions
  // after it count only without it.
  if (state.supportWorkModeV2.value()) return device.currWorkModeV2.value() == 3;
  return device.smartElectricitySleepSwitch.value() && device.aovModeEnable.value() != 1 &&
         device.modeSwitchPlanEnable.value() != 1;
}

}  // namespace
}  // namespace tf_video_layout

using namespace tf_video_layout;

std::vector<TfRow> tfVideoLayout(const AppDeviceTfVideoState& state) {
  std::vector<TfRow> rows{TfRow::header};
  const std::shared_ptr<model::DeviceModel> device = state.device();
  if (!device) return rows;
  if (state.isNvr()) {
    rows.push_back(TfRow::nvrRecordMode);
    rows.push_back(TfRow::nvrRecordSound);
    return rows;
  }
  rows.push_back(TfRow::tfStatus);
  // An unset recordmod counts as supporting the modes; only "0" hides the mode cell and the motion
  // plans.
  const bool recordModes = device->recordmod.value() != std::optional<std::string>("0");
  if (tf_video::cardUsable(device->tfCardStatus.value())) {
    if (device->supportRecordResolution.value() == 1) rows.push_back(TfRow::resolution);
    if (device->isSupportLowPower.value() != true) {
      if (recordModes) rows.push_back(TfRow::recordCell);
      // Exactly one row comes out of this chain. An unset type, or motion plans with recordmod
      // "0", ends in planGap.
      const std::optional<RecordType> type = state.recordType.value();
      if (type == RecordType::RecordPlan) rows.push_back(TfRow::recordPlan);
      else if (type == RecordType::RecordMotionPlan && recordModes) rows.push_back(TfRow::motionRecordPlan);
      else if (type == RecordType::RecordDay) rows.push_back(TfRow::allDayNote);
      else rows.push_back(TfRow::planGap);
    }
  }
  if (smartModeShown(state, *device)) rows.push_back(TfRow::smartMode);
  if (state.recordType.value() != RecordType::RecordAovPlan) rows.push_back(TfRow::recordSound);
  rows.push_back(TfRow::tfFormat);
  rows.push_back(TfRow::cardTips);
  return rows;
}

}  // namespace pages
