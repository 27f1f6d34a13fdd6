// Fuzz target for the device-list entry's info map: any JSON given to setInfo and
// setZLM7Info is read without an exception, and getInfo always answers its 13 keys.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/json_util.h"
#include "fuzz_target.h"
#include "model/view_model/device_info.h"

namespace {

constexpr size_t kMaxInput = 4096;

std::shared_ptr<model::DeviceInfo> makeEntry(const char* model) {
  model::DeviceInfo::wakeUpLookup() = nullptr;
  return std::make_shared<model::DeviceInfo>("RVFUZZ", "pw", "IPC", model, QDateTime(), "18", "", 126, "", true, "f");
}

}  // namespace

int fuzz_device_info_map_input(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  static const auto entry = makeEntry("C1");
  static const auto zlm7 = makeEntry("ZLM7");
  const auto info = core::json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!info) return 0;
  try {
    entry->setInfo(*info);
    zlm7->setZLM7Info(*info);
    for (const auto& read : {entry, zlm7}) {
      const auto map = read->getInfo();
      if (map.size() != 13 || !map["push_config"].is_array()) std::abort();
      (void)core::json::dump(map);
    }
  } catch (...) {
    std::abort();  // the device list must never see an exception from a record
  }
  return 0;
}

std::vector<std::string> fuzz_device_info_map_seeds() {
  return {
      R"({})",
      R"({"autoWakeup":true,"cWakeup":null,"topDevice":"1","topDeviceTime":17,"iccId":"89","imei":5,"push":"1","password":"p","push_config":[{"key":"offline","app":true},{"key":"105","app":false}],"DT":"d","PT":"p","group_device":"g","group_sort":[1]})",
      R"({"isAutoWakeUp":"true","push_config":[{"key":"105"}]})",
      R"({"topDevice":5,"push_config":{},"group_sort":"x","DT":1})",
      R"([1,2,3])",
  };
}

FuzzSmokePlan modelRecordsSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(fuzz_device_info_map, modelRecordsSmokePlan(fuzz_device_info_map_seeds()))
