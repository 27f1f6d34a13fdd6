// The night-vision cell's controller part: the selected option and the offered
// sub-modes derived from the camera's values, the hour wheels of the custom period,
// and the refresh the page load runs.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <functional>
#include <vector>

#include "core/rx.h"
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

  // The hours of the shown device (0 and 0 with nothing selected) and the wheels' items.
  void onInit();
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
  // The automatic fill light of a black-light camera: turns it over whatever the switch
  // says; a refusal restores it and says so.
  QCoro::Task<void> heiguangClick(bool);

 private:
  // True when fire detection keeps night vision as it is (after its notice and snack).
  QCoro::Task<bool> fireDetectionBlocks();
  // After a refusal: reads the camera again once the throttle allows, shows what it
  // holds and says "设置失败".
  QCoro::Task<void> showRefusal();

  AppDeviceSettingState& state_;
  std::function<QCoro::Task<bool>()> aovLocked_;
};

}  // namespace pages
