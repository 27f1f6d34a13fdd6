// The add-device page's rules over the found devices: what a search answer becomes,
// which devices can be added, the filters over the account's live list, the column
// sort, and the labels that name the device ID. Pure functions; UI thread only.
#pragma once

#include <QString>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "widgets/management/app_add_device_state.h"

namespace device {
struct SearchResult;
}

namespace pages::app_add_device {

using widgets::WiredModel;

// The cameras' factory default admin password (the `defaultDevicePassword` setting).
inline constexpr const char* kDefaultDevicePassword = "730592";

// The row of a search answer, `orderIndex` its place among the found devices.
WiredModel wiredModelFrom(const device::SearchResult& result, int orderIndex, bool added);

// False when the account has it, or someone else holds it.
bool isDeviceAddable(const WiredModel& device);

// The ids of the account's devices.
std::set<std::string> accountIds(const widgets::AppAddDeviceState::DeviceList& devices);

// Sorts in place by `sortKey` ("id", "uid", "type", "ip", "ver", "op", "status"; any
// other key the found order).
void sortDevices(std::vector<WiredModel>& devices, const std::string& sortKey, bool ascending);
// "all", "added", "unadded" (any other key: all), sorted.
std::vector<WiredModel> filterDevicesByType(const std::vector<WiredModel>& devices, const std::set<std::string>& account,
                                            const std::string& filter, const std::string& sortKey, bool ascending);

// The translated label with every form of "device ID" and "device UID" naming the VUID.
QString asVuidText(const char* key);

}  // namespace pages::app_add_device
