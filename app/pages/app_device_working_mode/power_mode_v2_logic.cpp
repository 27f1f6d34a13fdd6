/*
 * Changes the device's V2 work mode and opens the AOV interval dialog. Each mode card's call ends
 * in switchTo, which writes the mode to the model, sends the device and undoes the write on
 * refusal. The dialog's starting position comes from the interval list, which is refreshed from
 * the device's reported text just before the search.
 */
#include "pages/app_device_working_mode/power_mode_v2_logic.h"

#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_working_mode/app_device_working_mode_state.h"
#include "pages/app_doorbell_time_space/app_doorbell_time_space_args.h"
#include "widgets/message_dialog/navigator_dialog.h"

namespace pages {

namespace {
constexpr int kFromAovCard = 3;
}  // namespace

QCoro::Task<bool> PowerModeV2Logic::switchTo(int64_t mode) {
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  if (!device) co_return false;
  const std::optional<int64_t> previous = device->currWorkModeV2.value();
  // Only AOV is skipped when already current; choosing another current mode sends it again.
  if (mode == kAov && previous == kAov) co_return true;
  device->currWorkModeV2.set(mode);
  auto* provider = core::tryFind<model::IDeviceSettingProvider>();
  bool accepted = false;
  if (provider) accepted = co_await provider->controlWorkMode(device);
  // With mode 1 current, a click on 2 followed by a click on 3 leaves 3 in the model; a late
  // refusal of 2 then finds 3, not 2, and leaves it.
  if (!accepted && device->currWorkModeV2.value() == mode) device->currWorkModeV2.set(previous);
  co_return accepted;
}

// Changes the device's interval list as a side effect. Entries are compared as text, so a reported
// "5, 10,15" and a duration of 10 give index 1, while an entry written "010" would not match.
int PowerModeV2Logic::getSelectedIndexAOV(model::DeviceModel& device, int64_t duration) {
  takeReportedIntervals(device);
  const auto& list = device.aovIntervalList;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == std::to_string(duration)) return static_cast<int>(i);
  return 0;
}

QCoro::Task<void> PowerModeV2Logic::clickTimeSpace() {
  const std::shared_ptr<model::DeviceModel> device = state_.device();
  if (!device) co_return;
  const int index = getSelectedIndexAOV(*device, device->aovDuration.value());
  widgets::NavigatorDialogSpec spec;
  spec.size = widgets::kAovIntervalDialogSize;
  spec.initialRoute = QStringLiteral("/work_mode_time_space");
  spec.arguments = AppDoorbellTimeSpaceArgs{device, kFromAovCard, std::make_shared<core::Rx<int>>(index)};
  (void)co_await widgets::openNavigatorDialog(std::move(spec));
}

void takeReportedIntervals(model::DeviceModel& device) {
  const std::optional<std::string> reported = device.aovIntervals.value();
  // Without a report the existing list is kept, so the interval page does not lose its choices.
  if (!reported || reported->empty()) return;
  std::vector<std::string> list;
  // Trimming drops blanks after the commas, which would break the text comparison in
  // getSelectedIndexAOV.
  for (const QString& part : QString::fromStdString(*reported).split(QLatin1Char(',')))
    list.push_back(part.trimmed().toStdString());
  device.aovIntervalList = std::move(list);
}

}  // namespace pages
