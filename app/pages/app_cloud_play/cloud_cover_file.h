// Where the cloud tab keeps a device's cover: "cloud_<id>.jpg" for channel 0 of a
// device, "cloud_<NVR id>_<n>.jpg" for channel n of an NVR, in the entry's cover folder.
// No folder or an id that is no plain file name gives no cover. And the channel a set of
// replay addresses shows, for the cover of an NVR channel.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "pages/app_cloud_play/cloud_replay_channel.h"

namespace model {
class DeviceDesktop;
}

namespace pages::cloud_play {

// The cover of `channel`: none without a cover folder, for an unusable id, or for a
// channel other than 0 of a device that is not an NVR.
std::optional<QString> cloudCoverFile(const std::string& folder, const std::string& deviceId, bool isNvr, int channel);
std::optional<QString> cloudCoverFileOf(const model::DeviceDesktop& entry, int channel);

// 0 for a device that is not an NVR; else the channel of the first address that names
// one, else 0.
int cloudCoverChannelForPlaybackUrls(bool isNvr, const std::vector<std::string>& urls);

}  // namespace pages::cloud_play
