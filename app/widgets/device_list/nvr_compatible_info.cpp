/*
 * Derives the address of a device or NVR channel by splitting ids at underscores; exactly two
 * parts are needed for a channel.
 */
#include "widgets/device_list/nvr_compatible_info.h"

#include <QString>

#include "model/view_model/device_model.h"

namespace widgets {
namespace nvr_compatible_info {

// The result has at least one part, and empty parts are kept: "a_" gives "a" and "", and "a__1"
// gives three parts, so it is not taken for a channel.
std::vector<std::string> splitAtUnderscore(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find('_', start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return parts;
}

std::optional<int> parseDecimal(const std::string& text) {
  bool ok = false;
  const int value = QString::fromStdString(text).toInt(&ok, 10);
  return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace nvr_compatible_info

ChannelIdParts splitChannelId(const std::string& id) {
  const auto parts = nvr_compatible_info::splitAtUnderscore(id);
  if (parts.size() != 2) return {id, std::nullopt, false};
  // "abc_x" still counts as a channel id, but without a number, so callers must check the channel
  // before using it.
  return {parts[0], nvr_compatible_info::parseDecimal(parts[1]), true};
}

NvrCompatibleInfo nvrCompatibleInfoOf(const model::DeviceModel& model) {
  NvrCompatibleInfo info;
  const std::string& name = model.name.value();
  if (!model.nvrId.empty()) {
    const auto parts = nvr_compatible_info::splitAtUnderscore(model.nvrId);
    const auto channel = parts.size() == 2 ? nvr_compatible_info::parseDecimal(parts[1]) : std::nullopt;
    if (parts.size() == 2 && parts[0] != model.id && channel) {
      info.mainId = parts[0];
      info.nvrIndex = *channel;
      info.deviceId = model.nvrId;
      info.isNvr = true;
      // The index counts from 0 and the label from 1: channel 0 gets the prefix "01-".
      info.deviceName = QString::asprintf("%02d-", *channel + 1).toStdString() + name;
      return info;
    }
  }
  info.mainId = info.deviceId = model.id;
  info.deviceName = name;
  return info;
}

}  // namespace widgets
