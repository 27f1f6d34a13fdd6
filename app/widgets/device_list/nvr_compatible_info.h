// The address of a device or of one NVR channel that the replay pages, timelines and
// cell commands use, and how it is read from a model or an id.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace model {
class DeviceModel;
class DeviceDesktop;
}  // namespace model

namespace widgets {

struct NvrCompatibleInfo {
  std::string deviceId;  // the device id, or for a channel the channel id
  std::string deviceName;
  bool isNvr = false;    // true only for an NVR channel
  std::string mainId;    // the device id, or the NVR's id for a channel
  std::optional<int> nvrIndex;
  std::shared_ptr<model::DeviceDesktop> dskmodel;  // set only by the lookup by id
};

// The address of a model: a channel when its nvrId is "<nvr>_<n>" with <nvr> not its
// own id, else the device itself.
NvrCompatibleInfo nvrCompatibleInfoOf(const model::DeviceModel& model);

// Splits "<nvr>_<n>" into the NVR id and the channel (none when <n> is no decimal
// number); any other id is the main id with no channel. isChannel tells the two apart.
struct ChannelIdParts {
  std::string mainId;
  std::optional<int> channel;
  bool isChannel = false;
};
ChannelIdParts splitChannelId(const std::string& id);

}  // namespace widgets
