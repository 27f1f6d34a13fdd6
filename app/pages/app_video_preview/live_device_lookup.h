// Lookups the live page's operations share: a device's entry in the account's device
// list, the client handle of its session (-1 when it has none), and the texture ids of
// its live cells in the sync service's map (0 or below: an empty place).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace model {
class DeviceInfo;
}

namespace pages {

std::shared_ptr<model::DeviceInfo> listedLiveDevice(const std::string& deviceId);
int64_t liveClientHandle(const std::shared_ptr<model::DeviceInfo>& info);
std::vector<int64_t> liveCellsOfDevice(const std::string& deviceId);

}  // namespace pages
