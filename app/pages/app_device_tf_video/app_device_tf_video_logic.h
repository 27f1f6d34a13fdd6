// The memory-card recording tab's controller: the tab state, the load that reads what
// the tab shows for every selection (a camera's card, plans and options, or an NVR
// channel's recording settings), and the parts that act for its rows, each registered
// under its own type with the state's tag so that each row view finds it. Loads may
// overlap; each is numbered and writes the tab state only while it is the latest for
// the device still selected.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <memory>
#include <vector>

#include "core/subscription.h"
#include "core/super_put_controller.h"
#include "pages/app_device_tf_video/app_device_tf_video_state.h"
#include "pages/app_device_tf_video/nvr_record_logic.h"
#include "pages/app_device_tf_video/record_cell_logic.h"
#include "pages/app_device_tf_video/record_options_logic.h"
#include "pages/app_device_tf_video/record_plan_logic.h"
#include "pages/app_device_tf_video/tf_format_logic.h"
#include "pages/app_device_tf_video/tf_video_host.h"

namespace pages {

// Rows whose views only read the state; the controller is registered under them too.
struct TfStatusLogic {
  static constexpr const char* kTypeName = "TfStatusLogic";
};
struct FormatAnimationLogic {
  static constexpr const char* kTypeName = "FormatAnimationLogic";
};
struct MotionSensitivityLogic {
  static constexpr const char* kTypeName = "MotionSensitivityLogic";
};

class AppDeviceTfVideoLogic final : public core::SuperPutController<AppDeviceTfVideoState>,
                                    public TfStatusLogic,
                                    public FormatAnimationLogic,
                                    public MotionSensitivityLogic {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "AppDeviceTfVideoLogic";

  // The device-management controller must be registered already.
  AppDeviceTfVideoLogic();
  ~AppDeviceTfVideoLogic() override;

  void onInit() override;
  void onClose() override;

  // The load for the current selection; nothing without a selected device.
  void _inteData();
  // A camera's card, plans and recording options.
  QCoro::Task<void> getTFstatus();

  // The view the sheets, dialogs and messages open over.
  void setView(QWidget* view) { host_.view = view; }
  uint64_t loadNumber() const { return host_.load; }

  TfFormatLogic& tfFormat() { return *tfFormat_; }
  RecordCellLogic& recordCell() { return *recordCell_; }
  RecordPlanLogic& recordPlan() { return *recordPlan_; }
  MotionRecordPlanLogic& motionRecordPlan() { return *motionRecordPlan_; }
  RecordResolutionLogic& recordResolution() { return *recordResolution_; }
  RecordingModeLogic& recordingMode() { return *recordingMode_; }
  RecordSoundLogic& recordSound() { return *recordSound_; }
  NvrRecordLogic& nvr() { return *nvr_; }

 private:
  QCoro::Task<void> readLowPower(std::shared_ptr<model::DeviceModel> device);
  QCoro::Task<void> readWorkMode(std::shared_ptr<model::DeviceModel> device, uint64_t number);
  bool isCurrentLoad(uint64_t number, const std::shared_ptr<model::DeviceModel>& device) const;

  TfVideoHost host_;
  std::unique_ptr<TfFormatLogic> tfFormat_;
  std::unique_ptr<RecordCellLogic> recordCell_;
  std::unique_ptr<RecordPlanLogic> recordPlan_;
  std::unique_ptr<MotionRecordPlanLogic> motionRecordPlan_;
  std::unique_ptr<RecordResolutionLogic> recordResolution_;
  std::unique_ptr<RecordingModeLogic> recordingMode_;
  std::unique_ptr<RecordSoundLogic> recordSound_;
  std::unique_ptr<NvrRecordLogic> nvr_;
  std::vector<core::Subscription> _deviceModelWorker;
};

}  // namespace pages
