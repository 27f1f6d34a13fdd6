// The rules of the operations configuration that need no store and no network: the
// per-device option map and the settings-page choice.
#include "model/providers/services/config_json.h"
#include "model/providers/services/operations_config.h"

namespace model::services {

namespace operations_config_rules {

using OJson = config_json::Json;

// 1 when the member is 1 (or "1"), else 0.
int64_t onFlag(const OJson& object, const char* key) { return config_json::integerOf(object, key) == 1 ? 1 : 0; }
// The fallback stands in only when integerOf finds no integer under the key. A stored 0 is a value
// and is kept, so logPopUp 0 stays 0 whatever the fallback is.
int64_t numberOr(const OJson& object, const char* key, int64_t fallback) {
  return config_json::integerOf(object, key).value_or(fallback);
}

}  // namespace operations_config_rules

// Fills the device options from one section only: cd_device is looked at first, ipc_device only
// without it. With neither, the ten device keys are absent from the map rather than 0, while
// deviceConfig and the local playback keys are there in every case. For example, cd_device
// {"cellBanner":1} with localPlaybackSpeed 4 gives cellBanner 1, alarmVideoSeconds 0,
// alarmVideoSpeed 4 and tfVideoSpeed 4.
OperationsConfig::Json OperationsConfig::operationConfigMap(const Json& entryIn) {
  // The text round trip turns the header's Json into the type config_json works on. This local
  // owns the tree that localValue, cd and ipc point into, so it has to live until the map is
  // filled.
  const operations_config_rules::OJson entry = operations_config_rules::OJson::parse(entryIn.dump());
  // Stands in for a section that is missing or is no object, so each read below falls to its
  // default. It is a named object because the references below bind to it.
  const operations_config_rules::OJson empty = operations_config_rules::OJson::object();
  const operations_config_rules::OJson* localValue = config_json::member(entry, "local_playback");
  const operations_config_rules::OJson& local = localValue && localValue->is_object() ? *localValue : empty;
  const int64_t speed = operations_config_rules::numberOr(local, "localPlaybackSpeed", 0);
  Json map{{"deviceConfig", 1}};
  const operations_config_rules::OJson* cd = config_json::member(entry, "cd_device");
  const operations_config_rules::OJson* ipc = config_json::member(entry, "ipc_device");
  // The presence of cd_device decides, not its content: a cd_device that is no object still takes
  // this branch and gives flags of 0.
  if (cd) {
    const operations_config_rules::OJson& device = cd->is_object() ? *cd : empty;
    map["cellBanner"] = operations_config_rules::onFlag(device, "cellBanner");
    map["bottomBanner"] = operations_config_rules::onFlag(device, "bottomBanner");
    map["alarmPictureShow"] = operations_config_rules::onFlag(device, "alarmPictureShow");
    map["alarmVideoSeconds"] = operations_config_rules::numberOr(device, "alarmVideoSeconds", 0);
    // There is no separate alarm speed in the entry; the local playback speed serves here and
    // again as tfVideoSpeed.
    map["alarmVideoSpeed"] = speed;
    map["cloudVideoSeconds"] = 0;
    map["cloudVideoSpeed"] = 0;
    // The same -2 that the ipc branch falls back to when cloudFreeDays is missing, so a reader of
    // the map sees one value for both cases.
    map["cloudFreeDaysOutside"] = -2;
    map["cloudFreeDaysInside"] = -2;
    map["cloudMessageTips"] = 0;
  } else if (ipc) {
    const operations_config_rules::OJson& device = ipc->is_object() ? *ipc : empty;
    map["cellBanner"] = operations_config_rules::onFlag(device, "cellBanner");
    map["bottomBanner"] = operations_config_rules::onFlag(device, "bottomBanner");
    map["alarmPictureShow"] = 0;
    map["alarmVideoSeconds"] = 0;
    map["alarmVideoSpeed"] = 0;
    map["cloudVideoSeconds"] = operations_config_rules::numberOr(device, "cloudVideoSeconds", 0);
    map["cloudVideoSpeed"] = operations_config_rules::numberOr(device, "cloudVideoSpeed", 0);
    // One member feeds both the outside and the inside count: cloudFreeDays 7 gives 7 twice.
    map["cloudFreeDaysOutside"] = operations_config_rules::numberOr(device, "cloudFreeDays", -2);
    map["cloudFreeDaysInside"] = operations_config_rules::numberOr(device, "cloudFreeDays", -2);
    map["cloudMessageTips"] = operations_config_rules::numberOr(device, "cloudMessageTips", 0);
  }
  map["tfListShow"] = operations_config_rules::onFlag(local, "localPlaybackEventList");
  map["tfBanner"] = operations_config_rules::onFlag(local, "localPlaybackBanner");
  map["tfVideoSpeed"] = speed;
  map["logPopUp"] = operations_config_rules::numberOr(local, "logPopUp", 0);
  map["localPlaybackActGuide"] = operations_config_rules::numberOr(local, "localPlaybackActGuide", 0);
  return map;
}

// Asks three places in order and takes the first that gives 0 or 1: settings, the top level, then
// the layout of device_setting. An unusable value does not end the search: system_setting_page 2
// in settings with layout "new" still gives 1.
std::optional<int64_t> OperationsConfig::_systemSettingPageFromUserCustomConfig(const Json& config) {
  if (!config.is_object()) return std::nullopt;
  // 0 or 1 as a JSON integer; anything else names no page.
  const auto zeroOrOne = [](const Json& object, const char* key) -> std::optional<int64_t> {
    if (!object.is_object()) return std::nullopt;
    const auto found = object.find(key);
    // Lets neither "1", true nor 1.0 through, since none of them is an integer to the JSON
    // library.
    if (found == object.end() || !found->is_number_integer()) return std::nullopt;
    const int64_t value = found->get<int64_t>();
    return value == 0 || value == 1 ? std::optional<int64_t>(value) : std::nullopt;
  };
  // The test is on the optional, not on its value, so a page of 0 returns here too.
  if (const auto settings = config.find("settings"); settings != config.end())
    if (const auto page = zeroOrOne(*settings, "system_setting_page")) return page;
  if (const auto page = zeroOrOne(config, "system_setting_page")) return page;
  const auto deviceSetting = config.find("device_setting");
  if (deviceSetting == config.end() || !deviceSetting->is_object()) return std::nullopt;
  const auto layout = deviceSetting->find("layout");
  if (layout == deviceSetting->end()) return std::nullopt;
  // The type check comes first because the library compares numbers by value, and 1.0 would
  // otherwise equal 1. The strings have to match exactly, case included.
  if ((layout->is_number_integer() && *layout == 1) || (layout->is_string() && *layout == "new")) return 1;
  if ((layout->is_number_integer() && *layout == 0) || (layout->is_string() && *layout == "legacy")) return 0;
  return std::nullopt;
}

// Looks only inside settings, with no second place to try. The result is 0 or 1, so a caller
// cannot tell a missing setting from a stored 0.
int64_t OperationsConfig::_systemSettingUiFromUserCustomConfig(const Json& config) {
  if (!config.is_object()) return 0;
  const auto settings = config.find("settings");
  if (settings == config.end() || !settings->is_object()) return 0;
  const auto ui = settings->find("system_setting_ui");
  return ui != settings->end() && ui->is_number_integer() && ui->get<int64_t>() == 1 ? 1 : 0;
}

}  // namespace model::services
