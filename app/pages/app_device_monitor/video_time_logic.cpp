#include "pages/app_device_monitor/video_time_logic.h"

#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_working_mode/app_device_working_mode_logic.h"
#include "translations/tr.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {
namespace video_time {
namespace {

constexpr int64_t kAutoAlarmTime = 10;  // the length sent with the automatic mode

model::IDeviceSettingProvider* recordLengthSettings() { return core::tryFind<model::IDeviceSettingProvider>(); }

}  // namespace
}  // namespace video_time

using namespace video_time;

VideoTimeLogic::VideoTimeLogic(AppDeviceMonitorState& state, QObject* owner) : state_(state), owner_(owner) {}

void VideoTimeLogic::initSampleDataVideoTime() {
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  _sampleData = device ? AppDeviceWorkingModeLogic::sampleDataFor(*device) : std::vector<VideoDurationModel>{};
}

QString VideoTimeLogic::valueText(const model::DeviceModel& device) {
  if (device.autoRecordMode.value() == 1) return shell::trKey("自动");
  const std::optional<int64_t> time = device.alarmTime.value();
  if (!time || *time == -1) return {};
  return QString::number(*time) + QStringLiteral("s");
}

void VideoTimeLogic::mark(std::optional<int> duration) {
  bool found = false;
  for (VideoDurationModel& choice : _sampleData) {
    choice.isSelected = duration && choice.duration == *duration;
    found = found || choice.isSelected;
  }
  // The dialog redraws its marks on every change of the marked duration, or of the marks.
  if (found && _videoDuration.value() != *duration) _videoDuration.set(*duration);
  else _videoDuration.refresh();
}

QCoro::Task<std::optional<int>> VideoTimeLogic::_getDuration(std::shared_ptr<model::DeviceModel> device) {
  if (auto* provider = recordLengthSettings()) (void)co_await provider->alarmStatus(device);
  co_return AppDeviceWorkingModeLogic::durationOf(*device);
}

QCoro::Task<void> VideoTimeLogic::initVideoTimeSelectModel(bool read) {
  const QPointer<QObject> alive = owner_;
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  if (!device) co_return;
  for (VideoDurationModel& choice : _sampleData) choice.isSelected = false;
  const std::optional<int> duration =
      read ? co_await _getDuration(device) : AppDeviceWorkingModeLogic::durationOf(*device);
  // The rows belong to the selected camera: a late answer for another one marks nothing.
  if (!alive || state_.device() != device) co_return;
  mark(duration);
}

QCoro::Task<bool> VideoTimeLogic::_clickDurationCell(int duration) {
  const QPointer<QObject> alive = owner_;
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  if (!device) co_return false;
  mark(duration);
  // The alarm settings carry the alarm kind and level too: never send ones not read.
  auto* provider = recordLengthSettings();
  if (!provider || !device->alarmType.value() || !device->alarmLevel.value()) {
    widgets::showGetSnackBar(shell::trKey("设置失败"));
    co_return false;
  }
  device->autoRecordMode.set(duration == kAuto ? 1 : 0);
  device->alarmTime.set(duration == kAuto ? kAutoAlarmTime : duration);
  const bool done = co_await provider->ControlAlarmPush(device);
  if (!alive) co_return false;
  co_return done;
}

}  // namespace pages
