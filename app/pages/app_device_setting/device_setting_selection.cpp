/*
 * Turns the selected entry into the answers the settings cells need: which model is meant, which
 * key its notifications use and whether night vision is locked. The functions keep no state and
 * build on each other: the host and channel tests choose the target, the target decides whether
 * the push section is shown, and that in turn decides whether there is a key. A null entry gives
 * false or nothing.
 */
#include "pages/app_device_setting/device_setting_selection.h"

#include <QString>
#include <charconv>

#include "model/pc_utils/device_desktop_model.h"
#include "model/records/plan_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/setting_cell_support.h"
#include "stores/device_manager.h"

namespace pages::app_device_setting {

bool _isNvrHost(const model::DeviceDesktop* desktop) {
  return desktop && (desktop->isNvr || isNvrEntry(&desktop->ownDevice()));
}

bool _isSelectedNvrChannel(const model::DeviceDesktop* desktop) {
  return desktop && _isNvrHost(desktop) && desktop->deviceManageSelectedNvrChannel.value() >= 0;
}

std::optional<int64_t> channelNumberOf(const std::string& nvrId) {
  const auto first = nvrId.find('_');
  if (first == std::string::npos) return std::nullopt;
  const auto rest = nvrId.find('_', first + 1);
  // For "ab_12_x" the underscores are at 2 and 5, so two characters from position 3 are taken:
  // "12". Without a second underscore the rest of the text is used.
  const std::string part = nvrId.substr(first + 1, rest == std::string::npos ? std::string::npos : rest - first - 1);
  int64_t number = 0;
  const auto* end = part.data() + part.size();
  const auto [where, error] = std::from_chars(part.data(), end, number);
  // The whole part must be a number: "ab_12x" stops at the x and gives none instead of 12.
  if (part.empty() || error != std::errc() || where != end) return std::nullopt;
  return number;
}

int64_t listedChannelNumber(const model::DeviceModel& entry) { return channelNumberOf(entry.nvrId).value_or(0); }

// With no "_" the search yields npos, and substr then keeps the whole id.
std::string listedCameraId(const model::DeviceModel& entry) { return entry.id.substr(0, entry.id.find('_')); }

std::shared_ptr<model::DeviceModel> _selectedNvrChannelModel(const model::DeviceDesktop* desktop) {
  if (!desktop) return nullptr;
  const int64_t channel = desktop->deviceManageSelectedNvrChannel.value();
  // The slot is used only when it lies inside the list and is filled; otherwise the search below
  // takes over.
  if (channel >= 0 && channel < static_cast<int64_t>(desktop->nvrList.size()) && desktop->nvrList[size_t(channel)])
    return desktop->nvrList[size_t(channel)];
  const auto* held = stores::DeviceManager::getInstance().deviceModels(desktop->ownDevice().id);
  if (!held) return nullptr;
  for (const auto& entry : *held) {
    auto model = std::dynamic_pointer_cast<model::DeviceModel>(entry);
    // An entry without a number is an empty optional and equals no channel, so it is not mistaken
    // for channel 0 as listedChannelNumber would show it.
    if (model && channelNumberOf(model->nvrId) == channel) return model;
  }
  return nullptr;
}

std::optional<std::string> _nvrChannelPushKey(const model::DeviceDesktop* desktop, int64_t channel) {
  if (!desktop || channel < 0) return std::nullopt;
  return desktop->ownDevice().id + "_" + std::to_string(channel);
}

std::shared_ptr<model::DeviceModel> eventNotificationTargetDevice(const model::DeviceDesktop* desktop) {
  if (!desktop) return nullptr;
  // Tested before the host case, because a selected channel passes _isNvrHost as well.
  if (_isSelectedNvrChannel(desktop)) return _selectedNvrChannelModel(desktop);
  if (_isNvrHost(desktop)) return desktop->ownDeviceModel();
  return desktop->device();
}

bool shouldShowEventNotificationSetting(const model::DeviceDesktop* desktop) {
  if (!desktop) return false;
  // A channel needs both its own model and the push support flag, which is read from the NVR and
  // not from the channel.
  if (_isSelectedNvrChannel(desktop))
    return _selectedNvrChannelModel(desktop) && desktop->ownDevice().isNvrSupportChnPush.value();
  return eventNotificationTargetDevice(desktop) != nullptr;
}

std::optional<std::string> localNotificationDeviceKey(const model::DeviceDesktop* desktop) {
  if (!shouldShowEventNotificationSetting(desktop)) return std::nullopt;
  if (_isSelectedNvrChannel(desktop))
    return _nvrChannelPushKey(desktop, desktop->deviceManageSelectedNvrChannel.value());
  auto target = eventNotificationTargetDevice(desktop);
  const std::string id = target ? QString::fromStdString(target->id).trimmed().toStdString() : std::string();
  if (id.empty()) return std::nullopt;
  return id;
}

// With the plan switch at 0 the AOV flag alone decides. At 1 that flag is ignored and a mode of 2
// locks, whether in outPlanMode or in one of the action plans: modes 1 and 2 in two plans lock.
// Other switch values do not lock.
bool aovLockApplies(const model::DeviceModel& device) {
  const auto plan = device.modeSwitchPlanEnable.value();
  if (device.aovModeEnable.value() == 1 && plan == 0) return true;
  if (plan != 1) return false;
  if (device.outPlanMode.value() == 2) return true;
  for (const auto& entry : device.actionPlansWorkMode.value())
    if (entry && entry->modeType == 2) return true;
  return false;
}

}  // namespace pages::app_device_setting
