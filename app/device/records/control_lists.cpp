#include "device/records/control_lists.h"

#include "device/records/record_values.h"

namespace device {
namespace {

std::optional<std::string> listText(const ReplyMap& map, const std::string& key) {
  const std::string* text = map.find(key);
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<std::string> entry(const ReplyMap& map, const char* key, int i) {
  return listText(map, std::string(key) + "[" + std::to_string(i) + "]");
}

// The count under `key`, cut to the reply and to `most` (logged).
int keptCount(const ReplyMap& map, const char* key, int most, const char* what) {
  const int count = countHeldBy(map, key);
  if (count <= most) return count;
  logCutList(what, count, most);
  return most;
}

}  // namespace

std::string WiFiInfo::toString() const {
  auto shown = [](const std::optional<std::string>& text) { return text.value_or("null"); };
  return "ssid:" + shown(ssid) + " mac:" + shown(mac) + " security:" + shown(security) + " mode:" + shown(mode) +
         " channel:" + shown(channel) + " dbm0:" + shown(dbm0) + " dbm1:" + shown(dbm1);
}

std::optional<std::vector<WiFiInfo>> networksOf(const ReplyMap& map) {
  if (map.value("result") != "0") return std::nullopt;
  const int count = keptCount(map, "ap_number", kMaxScannedNetworks, "wifi scan");
  std::vector<WiFiInfo> list;
  list.reserve(static_cast<size_t>(std::max(count, 1)));
  if (count == 0) {
    list.push_back(WiFiInfo{.dbm0 = "-1"});
    return list;
  }
  for (int i = 0; i < count; ++i) {
    WiFiInfo info;
    info.ssid = entry(map, "ap_ssid", i);
    info.mac = entry(map, "ap_mac", i);
    info.security = entry(map, "ap_security", i);
    info.dbm0 = entry(map, "ap_dbm0", i).value_or("0");
    info.dbm1 = entry(map, "ap_dbm1", i).value_or("0");
    info.mode = entry(map, "ap_mode", i);
    info.channel = entry(map, "ap_channel", i);
    list.push_back(std::move(info));
  }
  return list;
}

std::vector<FeederDndPlan> dndPlansOf(const ReplyMap& map) {
  const int count = keptCount(map, "dnd_num", kMaxFeederDndPlans, "feeder do-not-disturb periods");
  std::vector<FeederDndPlan> plans;
  for (int i = 0; i < count; ++i) {
    const std::string prefix = "dnd" + std::to_string(i);
    const auto days = listText(map, prefix + "_days");
    const auto status = listText(map, prefix + "_status");
    if (!days && !status) continue;
    plans.push_back({std::to_string(i), days.value_or(""), status.value_or("")});
  }
  return plans;
}

}  // namespace device
