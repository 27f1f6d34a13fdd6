/*
 * Handles the choice of recording length and how it is shown. A click marks the choice and writes
 * two device fields, the automatic flag and the clip time, before sending them in one provider
 * call. If that is refused or no provider exists, both fields and the mark return to the values
 * saved before the click.
 */
#include "pages/app_device_working_mode/video_cell_logic.h"

#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {
namespace video_cell {
namespace {

constexpr int kAutomaticChoice = 1;
constexpr int64_t kAutomaticClip = 10;
constexpr int64_t kCostlyFrom = 30;

}  // namespace
}  // namespace video_cell

using namespace video_cell;

// Marks by value, not by position, so the same call serves a click and its undoing.
void VideoCellLogic::markDuration(int duration) {
  state_.sampleData.update([duration](std::vector<VideoDurationModel>& choices) {
    for (VideoDurationModel& choice : choices) choice.isSelected = choice.duration == duration;
  });
  state_.videoDuration.set(duration);
}

QCoro::Task<void> VideoCellLogic::clickDurationCell(size_t index) {
  const QPointer<QObject> alive = owner_;  // this part goes with its owner
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  if (!device || index >= state_.sampleData.size()) co_return;
  const int chosen = state_.sampleData[index].duration;
  // All three old values must be read before markDuration and the setters below overwrite them.
  const int before = state_.videoDuration.value();
  const int64_t autoBefore = device->autoRecordMode.value();
  const std::optional<int64_t> timeBefore = device->alarmTime.value();
  markDuration(chosen);
  // The choice with duration 1 means automatic, not one second: it sets the flag to 1 and the time
  // to 10. A choice of 20 sets the flag to 0 and the time to 20.
  device->autoRecordMode.set(chosen == kAutomaticChoice ? 1 : 0);
  device->alarmTime.set(chosen == kAutomaticChoice ? kAutomaticClip : chosen);
  auto* provider = core::tryFind<model::IDeviceSettingProvider>();
  bool accepted = false;
  if (provider) accepted = co_await provider->ControlAlarmPush(device);
  if (accepted) co_return;
  device->autoRecordMode.set(autoBefore);
  device->alarmTime.set(timeBefore);
  // Only the mark needs the owner; the device fields above are restored even after the page has
  // gone, as the shared pointer keeps the device.
  if (alive) markDuration(before);
  widgets::showGetSnackBar(shell::trKey("设置失败"));
}

// The time is tested first, so a device without one gets an empty text even in automatic mode.
// Otherwise automatic hides the number, and a time of 20 reads "20S".
QString VideoCellLogic::lengthName(const model::DeviceModel& device) {
  const std::optional<int64_t> time = device.alarmTime.value();
  if (!time) return {};
  if (device.autoRecordMode.value() == 1) return shell::trKey("自动");
  return QString::number(*time) + QStringLiteral("S");
}

// An unknown time counts as costly. The limit is inclusive: 30 is costly, and the 10 stored for
// automatic is not.
bool VideoCellLogic::costsMorePower(const model::DeviceModel& device) {
  const std::optional<int64_t> time = device.alarmTime.value();
  return !time || *time >= kCostlyFrom;
}

}  // namespace pages
