// The working-mode page's controller: the page state, the refresh that loads what the
// page shows for every selection, and the parts that act for the cards (the V2 modes,
// the work-mode plans), each registered under its own type with the state's tag so
// that each card view finds it. Runs of the refresh may overlap (the selection changes
// while reads are outstanding); each run is numbered and writes the page state only
// while it is the latest for the device still selected. The device's own model takes
// every answer: it belongs to that device.
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/subscription.h"
#include "core/super_put_controller.h"
#include "pages/app_device_working_mode/app_device_working_mode_state.h"
#include "pages/app_device_working_mode/frequency_cell_logic.h"
#include "pages/app_device_working_mode/human_cell_logic.h"
#include "pages/app_device_working_mode/legacy_power_logic.h"
#include "pages/app_device_working_mode/mode_plan_cell_logic.h"
#include "pages/app_device_working_mode/motion_cell_logic.h"
#include "pages/app_device_working_mode/people_cell_logic.h"
#include "pages/app_device_working_mode/power_mode_v2_logic.h"
#include "pages/app_device_working_mode/video_cell_logic.h"

namespace pages {

class AppDeviceWorkingModeLogic final : public core::SuperPutController<AppDeviceWorkingModeState> {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "AppDeviceWorkingModeLogic";

  // The device-management controller must be registered already.
  AppDeviceWorkingModeLogic();
  ~AppDeviceWorkingModeLogic() override;

  void onInit() override;
  void onClose() override;

  // The refresh for the current selection; nothing without a selected device.
  void _updateDeviceWorkModeSettings();
  void resetWorkModeV2State();
  // Raises the V2 flags from the device's support bits (never lowers them).
  void initWorkModeV2Data(const model::DeviceModel& device);
  // The server switches p1..p6 of the account's power block.
  QCoro::Task<void> loadMqtt();

  // The record-length options of the device, none selected.
  static std::vector<VideoDurationModel> sampleDataFor(const model::DeviceModel& device);
  // The record length the device reports (1 automatic), capped at 30 on low power.
  static std::optional<int> durationOf(const model::DeviceModel& device);

  // How many refreshes started; the parts check theirs against it.
  uint64_t refreshNumber() const { return refresh_; }
  // The refresh is the latest and its device still the one selected.
  bool isCurrentRefresh(uint64_t number, const std::shared_ptr<model::DeviceModel>& device) const;

  PowerModeV2Logic& powerModeV2() { return *powerModeV2_; }
  ModePlanCellLogic& modePlan() { return *modePlan_; }
  LegacyPowerLogic& legacyPower() { return *legacyPower_; }
  FrequencyCellLogic& frequency() { return *frequency_; }
  HumanCellLogic& human() { return *human_; }
  VideoCellLogic& video() { return *video_; }
  MotionCellLogic& motion() { return *motion_; }
  PeopleCellLogic& people() { return *people_; }

 private:
  QCoro::Task<void> getWorkModeV2(std::shared_ptr<model::DeviceModel> device, uint64_t number);
  QCoro::Task<void> onGetLowPower(std::shared_ptr<model::DeviceModel> device);
  QCoro::Task<void> _initSelectModel(std::shared_ptr<model::DeviceModel> device, uint64_t number);
  QCoro::Task<void> _getCheckInterval(std::shared_ptr<model::DeviceModel> device);
  QCoro::Task<void> getAovModeDuration(std::shared_ptr<model::DeviceModel> device);

  std::unique_ptr<PowerModeV2Logic> powerModeV2_;
  std::unique_ptr<ModePlanCellLogic> modePlan_;
  std::unique_ptr<LegacyPowerLogic> legacyPower_;
  std::unique_ptr<FrequencyCellLogic> frequency_;
  std::unique_ptr<HumanCellLogic> human_;
  std::unique_ptr<VideoCellLogic> video_;
  std::unique_ptr<MotionCellLogic> motion_;
  std::unique_ptr<PeopleCellLogic> people_;
  std::vector<core::Subscription> _deviceModelWorker;
  uint64_t refresh_ = 0;
};

}  // namespace pages
