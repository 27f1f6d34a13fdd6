// The night-vision cell's controller part: the selected option and the offered
// sub-modes derived from the camera's values, the hour wheels of the custom period,
// and the refresh the page load runs.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/rx.h"
#include "widgets/controls/wheel_step_picker.h"
#include "pages/app_device_setting/app_device_setting_state.h"
#include "pages/app_device_setting/widgets/video_manage/night_vision_mode.h"
#include "pages/app_device_setting/widgets/video_manage/night_vision_options.h"

namespace pages {

class VideoManageLogic final : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "VideoManageLogic";
  static constexpr std::chrono::milliseconds kSendPause{500};
  // The provider reads a camera's parameters at most once per second (two for a
  // battery camera); a read after a refusal waits this long.
  static constexpr std::chrono::seconds kReadThrottle{2};

  // `aovLocked` is the controller's AOV lock-out (it tells the user when it applies).
  VideoManageLogic(AppDeviceSettingState& state, std::function<QCoro::Task<bool>()> aovLocked)
      : state_(state), aovLocked_(std::move(aovLocked)) {}

  AppDeviceSettingState& state() const { return state_; }

  core::Rx<NightVisionMode> selectedNightVisionMode{NightVisionMode::NightVisionNone};
  core::Rx<bool> full_color_select{false};
  core::Rx<bool> isHeiGuangRequesting{false};
  core::Rx<int64_t> startHour{0};
  core::Rx<int64_t> endHour{0};
  core::RxList<int> startList;
  core::RxList<int> endList;

  // The wheels of the hours dialog (item index = hour); made at init, gone at close.
  widgets::FixedExtentScrollController* startController() const { return startController_.get(); }
  widgets::FixedExtentScrollController* endController() const { return endController_.get(); }

  // The screens the cell opens, set by its view: the timing sheet (true after "确定",
  // false after "取消", none when dismissed) and the hours dialog.
  std::function<QCoro::Task<std::optional<bool>>()> timingSheetScreen;
  std::function<QCoro::Task<void>()> hoursScreen;

  // The hours of the shown device (0 and 0 with nothing selected), the wheels' items
  // and their controllers.
  void onInit();
  void onClose();
  // The page load's refresh: derive, refresh the AOV values, read the camera again.
  void initeNightMode();
  void videoManageUpdateDeviceSettings();
  void _getCgi();
  QCoro::Task<void> _initNightMode();

  // The option operations; each asks its guard first.
  QCoro::Task<void> choose(NightVisionOption option);
  QCoro::Task<void> heibaiClick() { return choose(NightVisionOption::heibai); }
  QCoro::Task<void> xingGuangClick() { return choose(NightVisionOption::xingGuang); }
  QCoro::Task<void> zhinengClick() { return choose(NightVisionOption::zhineng); }
  QCoro::Task<void> quancaiClick() { return choose(NightVisionOption::quancai); }
  QCoro::Task<void> suiguangClick() { return choose(NightVisionOption::suiguang); }
  QCoro::Task<void> changliangClick() { return choose(NightVisionOption::changliang); }
  QCoro::Task<void> autoClick() { return choose(NightVisionOption::autoNight); }
  QCoro::Task<void> closeClick() { return choose(NightVisionOption::close); }
  QCoro::Task<void> onCheckZhinengWhilte() { return choose(NightVisionOption::smartWhite); }
  // Timed full colour. The timed row's selector: the stored custom period at once, or the
  // timing sheet when none is stored.
  QCoro::Task<void> dinshiClick();
  // The timed row itself: the sheet with the camera's timing chosen.
  QCoro::Task<void> customClick();
  // The sheet's "确定": the night-only period or the custom one, then timed full colour.
  QCoro::Task<void> determine();
  QCoro::Task<void> setFullColor();
  QCoro::Task<std::optional<bool>> _showCustomModalBottomSheet();
  // The hours dialog, its wheels at the camera's custom period.
  QCoro::Task<void> customTime();
  void selectedStartHourItem(int index) { startHour.set(index); }
  void selectedEndMinuteItem(int index) { endHour.set(index); }

  // The automatic fill light of a black-light camera: turns it over whatever the switch
  // says; a refusal restores it and says so.
  QCoro::Task<void> heiguangClick(bool);

 private:
  // True when fire detection keeps night vision as it is (after its notice and snack).
  QCoro::Task<bool> fireDetectionBlocks();
  // After a refusal: reads the camera again once the throttle allows, shows what it
  // holds and says "设置失败".
  QCoro::Task<void> showRefusal();

  QCoro::Task<bool> aovBlocks();
  // The shown camera; null when there is none, the cell is gone or the AOV lock-out
  // applies (it has told the user).
  QCoro::Task<std::shared_ptr<model::DeviceModel>> unlessAovBlocks();
  // Sends one timing command's outcome on to the refusal path once all are sent.
  QCoro::Task<void> sendFullColor(bool accepted);

  AppDeviceSettingState& state_;
  std::function<QCoro::Task<bool>()> aovLocked_;
  std::unique_ptr<widgets::FixedExtentScrollController> startController_;
  std::unique_ptr<widgets::FixedExtentScrollController> endController_;
};

}  // namespace pages
