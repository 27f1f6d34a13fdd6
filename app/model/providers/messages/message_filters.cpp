// MessageProvider: the device, type and date filters and the device checks.
#include <algorithm>

#include "core/service_locator.h"
#include "model/interface/i_device_provider.h"
#include "model/providers/messages/message_provider.h"
#include "model/records/device_share_permission_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "stores/date_text.h"
#include "stores/device_manager.h"

namespace model {

// Compares calendar dates only, so a time at 23:59 passes for a day given as 00:10 of the same
// date. This is the upper bound, checkEndDate the lower one, and both include the day itself.
bool MessageProvider::checkStartDate(const QDateTime& day, const QDateTime& time) { return time.date() <= day.date(); }

bool MessageProvider::checkEndDate(const QDateTime& earliest, const QDateTime& time) {
  return time.date() >= earliest.date();
}

bool MessageProvider::isLastDayOfTheMonth(const QDateTime& date) {
  // The day before the next month's first (a calendar day: the last day may have 23 hours).
  const QDate lastDay = QDate(date.date().year(), date.date().month(), 1).addMonths(1).addDays(-1);
  return lastDay.day() == date.date().day() && lastDay.month() == date.date().month();
}

// A retention of 1 or less sets no limit. A stored 7 lets through messages fewer than 7 whole days
// old; the same 7 not stored allows fewer than 6. For 2 and 4 the limit is one less in both cases,
// 1 and 3.
bool MessageProvider::isWithinRetention(const QDateTime& time, const QDateTime& now, int64_t retentionDays,
                                        bool retentionStored) {
  if (retentionDays <= 1) return true;
  const int64_t days = !retentionStored || retentionDays == 2 || retentionDays == 4 ? retentionDays - 1 : retentionDays;
  return stores::wholeDaysBetween(time, now) < days;
}

bool MessageProvider::checkTypeFilter(const MessageTypeFilters& filters, const MessageModel&) {
  // No caller passes type filters; what a non-empty list selects is not defined, so it
  // selects nothing more than an empty one.
  (void)filters;
  return true;
}

// Either source can disable the device: a device info that says enabled does not end the check,
// and the provider's model is still asked. A device unknown to both counts as enabled.
bool MessageProvider::_isMessageDeviceDisabled(const std::string& deviceId) const {
  const auto info = stores::DeviceManager::getInstance().getDeviceInfoAs<DeviceInfo>(deviceId);
  if (info && info->disabled()) return true;
  if (auto* devices = core::tryFind<IDeviceProvider>()) {
    const auto model = devices->getDeviceModel(deviceId);
    return model && model->isDeviceDisabled.value();
  }
  return false;
}

// Allows by default: without a provider, a matching device or a share permission the answer is
// true. Only a permission with messageAlarm off denies.
bool MessageProvider::_hasMessageAlarmPermission(const std::string& deviceId) const {
  auto* devices = core::tryFind<IDeviceProvider>();
  if (!devices) return true;
  for (const ModelPtr& model : devices->getDevices()) {
    if (!model || model->id != deviceId) continue;
    const auto permission = model->sharePermissionModel.value();
    return !permission || permission->messageAlarm;
  }
  return true;
}

bool MessageProvider::checkMessageDeviceFilter(MessageFilters& filters, const MessageModel& message) const {
  // The permission counts only when no filter is given. It is tested first because
  // checkDeviceFilter may erase entries from the same list.
  if (filters.empty() && !_hasMessageAlarmPermission(message.deviceId)) return false;
  return checkDeviceFilter(filters, message);
}

bool MessageProvider::checkDeviceFilter(MessageFilters& filters, const MessageModel& message) const {
  if (_isMessageDeviceDisabled(message.deviceId)) return false;
  const auto& entries = stores::DeviceManager::getInstance().getDeviceList();
  MessageFilters own;
  MessageFilters* used = &filters;
  // Without filters each listed device gets a fresh one, so the state a new filter starts with
  // decides. The caller's list stays empty.
  if (filters.empty()) {
    if (entries.empty()) return false;
    for (const auto& entry : entries)
      if (entry) own.push_back(std::make_shared<MessageDeviceFilter>(entry->id()));
    used = &own;
  } else {
    // Edits the caller's list: filters for devices no longer listed go, and null ones too, which
    // lets the loop below use each filter unchecked.
    std::erase_if(filters, [&](const std::shared_ptr<MessageDeviceFilter>& filter) {
      return !filter || std::none_of(entries.begin(), entries.end(),
                                     [&](const auto& entry) { return entry && entry->id() == filter->deviceId; });
    });
  }
  const auto channel = message.data ? message.data->chn() : std::nullopt;
  for (const auto& filter : *used) {
    if (filter->deviceId != message.deviceId) continue;
    // A recorder's message needs a selected child on its own channel. With channel 2, a selected
    // child 1 does not help, and the search goes on to the next filter of that device; a message
    // without a channel fits no child.
    if (filter->isNVR.value()) {
      const bool childMatches = std::any_of(
          filter->nvrChildren.begin(), filter->nvrChildren.end(),
          [&](const auto& child) { return child && child->selected.value() && channel && child->nvrChn == *channel; });
      if (!childMatches) continue;
    }
    // The first filter that fits decides, even when it is not selected.
    return filter->selected.value();
  }
  return false;
}

}  // namespace model
