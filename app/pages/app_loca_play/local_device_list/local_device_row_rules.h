// What the rows of the device-recording device list show (the recording-state texts
// themselves are the list role's getItemSubTitle), from what the list knows of a
// camera, an NVR host or one NVR channel. Pure, so the rules are tested apart from the
// widgets. Recording states: 0 off line, 1 none on the day, 2 on the device, 3 only
// cached here; rows below 2 cannot be picked.
#pragma once

#include <QString>
#include <array>
#include <optional>
#include <string>

#include "pages/common/replay_device_list_rules.h"

namespace model {
enum class DeviceConnectState;
enum class DeviceOnLineState;
}  // namespace model

namespace pages::local_play {

enum class RowTone { green, grey };

// A camera's or an NVR host's card.
struct DeviceRowInputs {
  bool isNvrHost = false;
  bool selected = false;  // a camera's key is selected (never an NVR host)
  int recordingState = 1;
  model::DeviceConnectState connect{};
  model::DeviceOnLineState online{};
};

struct DeviceRowFacts {
  bool selected = false;
  bool online = false;
  bool connecting = false;
  bool enabled = false;  // the row, the tick and the menu button
  RowTone tone = RowTone::grey;
  bool showsMenu = false;  // else a ring: on line but not yet connected, or connecting
  bool operator==(const DeviceRowFacts&) const = default;
};

DeviceRowFacts deviceRowFacts(const DeviceRowInputs& in);

using RowMenuItem = replay_list::RowMenuItem;
// "文件列表" (cameras), "停止播放", "刷新录像列表".
std::array<RowMenuItem, 3> deviceRowMenu(const DeviceRowFacts& facts, bool isNvrHost);

// One NVR channel's row.
struct ChannelRowInputs {
  std::string channelId;  // the channel model's id
  std::string hostId;
  model::DeviceOnLineState online{};
  std::string offlineTime;  // devOfflineTime
  bool hostConnected = false;
  std::optional<int64_t> protocol;  // the NVR's record of the channel, when it has one
  int recordingState = 1;
  bool selected = false;
  bool playing = false;  // the channel's bit in the host's replay mask
};

struct ChannelRowFacts {
  QString statusText;
  bool offline = false;  // also hides the network and battery icons
  QString idText;        // empty: no id, and "复制ID" disabled
  bool pickable = false;  // recording state 2 or more: play button, tick, "文件列表"
  bool playing = false;
  QString playTooltip;  // "停止" / "播放" while selected, else empty
  RowTone tone = RowTone::grey;  // of the recording-state text
  bool operator==(const ChannelRowFacts&) const = default;
};

ChannelRowFacts channelRowFacts(const ChannelRowInputs& in);

// The channel index of a channel model's nvrId ("<NVR>_<n>"): n, 0 when unreadable.
int channelIndexOf(const std::string& nvrId);

// The cover of a camera's card, "local_<id>.jpg" in the entry's cover folder; none
// without a folder or for an id that is no plain file name.
std::optional<QString> localRowCoverFile(const std::optional<std::string>& coverFolder, const std::string& deviceId);

}  // namespace pages::local_play
