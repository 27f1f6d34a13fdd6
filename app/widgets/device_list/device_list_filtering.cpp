// Filtering, sorting and scrolling the device list.
#include <QDebug>
#include <QString>
#include "core/clock.h"
#include <algorithm>

#include "core/coro.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/interface/i_user_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/device_sort_model.h"
#include "model/records/user_model.h"
#include "model/view_model/device_model.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/app_device_logic_private.h"

namespace widgets {
namespace device_list_filtering {

constexpr int kRowHeight = 80;
constexpr std::chrono::milliseconds kScrollDuration{300};

std::string lower(const std::string& text) { return QString::fromStdString(text).toLower().toStdString(); }

bool contains(const std::string& haystack, const std::string& needle) {
  return lower(haystack).find(needle) != std::string::npos;
}

}  // namespace device_list_filtering

model::DesktopPlayMode AppDeviceLogic::_activeDeviceListPlayMode() const { return model::activePlayMode().value(); }

const std::vector<AppDeviceLogic::DesktopPtr>& AppDeviceLogic::getFilteredDevices() const {
  return state().filteredDevices.value();
}

std::vector<AppDeviceLogic::DesktopPtr> AppDeviceLogic::updateFilteredDevices() {
  auto& s = state();
  if (s.devices.empty() || s.desktopDevices.empty()) {
    s.filteredDevices.assign({});
    s.selectedDeviceIndex.set(-1);
    return {};
  }
  std::vector<DesktopPtr> result = s.desktopDevices.value();
  const std::string* keyword = s.searchKeyword.find(_activeDeviceListPlayMode());
  if (keyword && !keyword->empty()) {
    const std::string needle = device_list_filtering::lower(*keyword);
    std::erase_if(result, [&needle](const DesktopPtr& entry) {
      const auto& device = entry->ownDevice();
      return !device_list_filtering::contains(device.name.value(), needle) &&
             !device_list_filtering::contains(device.id, needle);
    });
  }
  const std::string& filterId = s.selectedFilterId.value();
  if (filterId != "all") {
    const auto& filters = s.deviceFilters.value();
    const auto filter =
        std::find_if(filters.begin(), filters.end(), [&filterId](const DeviceFilter& f) { return f.id == filterId; });
    if (filter != filters.end() && filter->filterFunction) {
      std::erase_if(result, [&filter](const DesktopPtr& entry) { return !filter->filterFunction(*entry); });
    }
  }
  const std::string& type = s.deviceTypeFilter.value();
  if (!type.empty()) {
    std::erase_if(result, [&type](const DesktopPtr& entry) { return entry->ownDevice().deviceType.value() != type; });
  }
  s.filteredDevices.assign(result);
  if (const auto& selected = s.deviceModel.value()) {
    int index = -1;
    for (size_t i = 0; i < result.size(); ++i) {
      const auto& device = result[i]->ownDeviceModel();
      if (device == selected || device->id == selected->id) {
        index = static_cast<int>(i);
        break;
      }
    }
    s.selectedDeviceIndex.set(index);
  }
  return result;
}

QCoro::Task<void> AppDeviceLogic::sortDevicesRefresh() {
  auto self = core::guard(this);
  model::IDeviceSettingProvider::SortList order;
  try {
    auto& users = core::Locator::global().find<model::IUserProvider>();
    const auto user = co_await users.getSignUser();
    CORE_GUARD_OR_RETURN(self);
    if (!user) throw std::runtime_error("no signed-in user");
    auto read = core::Locator::global().find<model::IDeviceSettingProvider>().getDeviceSortModelList(
        std::to_string(user->userId));
    state().devices.refresh();
    order = co_await std::move(read);
    CORE_GUARD_OR_RETURN(self);
  } catch (const std::exception& error) {
    KQLog::file(std::string("error: ") + error.what(), "API");
    if (self) state().devices.refresh();
    co_return;
  }
  if (order.empty()) co_return;
  auto& s = state();
  for (const auto& device : s.devices.value()) {
    const auto found = std::find_if(order.begin(), order.end(),
                                    [&device](const model::DeviceSortModel& sort) { return sort.id == device->id; });
    if (found != order.end()) device->index = found->index.value_or(0);
  }
  s.devices.update([](std::vector<ModelPtr>& devices) {
    std::stable_sort(devices.begin(), devices.end(), [](const ModelPtr& a, const ModelPtr& b) { return a->index < b->index; });
  });
  s.desktopDevices.update([](std::vector<DesktopPtr>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const DesktopPtr& a, const DesktopPtr& b) {
      return a->ownDevice().index < b->ownDevice().index;
    });
  });
  updateFilteredDevices();
  s.filteredDevices.refresh();
}

int AppDeviceLogic::scrollTargetFor(int index, bool useReplayNvrHeight) {
  const auto list = updateFilteredDevices();
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return -1;
  double above = 0;
  for (int i = 0; i < index; ++i) {
    const auto& entry = *list[static_cast<size_t>(i)];
    if (useReplayNvrHeight) {
      if (!entry.isNvrRecordListFold.value()) above += entry.nvrListHeightReplay.value();
    } else if (entry.isExpandedNvr.value()) {
      above += entry.nvrListHeight.value();
    }
  }
  const auto& scroll = state().deviceListController;
  const double target = index * device_list_filtering::kRowHeight + above - scroll.viewportDimension() / 2.0 +
                        device_list_filtering::kRowHeight / 2.0;
  return std::clamp(static_cast<int>(target), 0, std::max(0, scroll.maxScrollExtent()));
}

void AppDeviceLogic::scrollToSelectedDevice(int index, bool useReplayNvrHeight) {
  if (index < 0) return;
  // After the frame being built now has been drawn.
  core::Clock::instance().singleShot(std::chrono::milliseconds(0), this, [this, index, useReplayNvrHeight] {
    try {
      if (!state().deviceListController.hasClients()) return;
      const int target = scrollTargetFor(index, useReplayNvrHeight);
      if (target < 0) return;
      state().deviceListController.animateTo(target, device_list_filtering::kScrollDuration);
    } catch (const std::exception& error) {
      qWarning().noquote() << QString::fromStdString(std::string("滚动到设备时出错: ") + error.what());
    }
  });
}

void AppDeviceLogic::scrollToReplayDevice(const model::DeviceModel& model) {
  const NvrCompatibleInfo info = getNvrCompatibleInfo(model);
  const auto& list = state().filteredDevices.value();
  for (size_t i = 0; i < list.size(); ++i) {
    auto& entry = *list[i];
    if (entry.ownDevice().id != info.mainId) continue;
    if (info.isNvr && entry.isNvr && entry.isNvrRecordListFold.value()) entry.isNvrRecordListFold.set(false);
    scrollToSelectedDevice(static_cast<int>(i), true);
    return;
  }
}

}  // namespace widgets
