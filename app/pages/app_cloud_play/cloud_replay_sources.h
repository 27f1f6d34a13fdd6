// The parts of choosing what the player gets for a cloud recording that need no
// network: the segment key of a message in the cloud index, the extra channels of
// AOV recordings, the one-address choice of the desktop player, the merge of
// sequential local AOV playlists into one, and the number of video streams a device
// interleaves into one file.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "pages/app_cloud_play/cloud_replay_channel.h"

namespace model {
class DeviceModel;
}

namespace pages::cloud_play {

using TextList = std::vector<std::string>;

// The key of a message's recording in a day of the cloud index (a list of items whose
// "original" lists hold the segments): the first segment whose "eventMark" contains one
// of `ids` (in their order), else the first whose start..end holds `secondOfDay`, else
// the first that starts at or after it. Segments without a key are passed over.
std::optional<std::string> findMessageCloudVideoKey(const TextList& ids, const nlohmann::ordered_json& index,
                                                    int64_t secondOfDay);

// `urls` followed by the first address (trimmed) of each non-empty channel list that
// it does not hold yet.
TextList appendChannelUrls(TextList urls, const std::vector<std::optional<TextList>>& channelLists);

// The desktop player reads the other channels of a standard media file from the
// first address: a non-AOV entry played through the demuxer keeps that one address.
TextList selectCloudReplayUrlsForDesktop(TextList urls, bool isAov, bool useFfmpeg);

bool isMergedHlsHeaderLine(const std::string& line);
// More than one path, each an existing ".m3u8" file, all of one channel.
bool shouldMergeSequentialAovM3u8(const TextList& paths);
// Writes "<first name>_merged_<count>.m3u8" beside the first playlist (replaced as a
// whole, never left half written). None when no segment address is remote; an error
// when a playlist cannot be read (or is larger than a playlist can be) or the file
// cannot be written.
core::Result<std::optional<std::string>> mergeSequentialAovM3u8(const TextList& paths);
// The merged playlist in place of the list when a merge applies and gives a file.
core::Result<TextList> prepareAovPlaybackUrls(const TextList& paths);

// What the AOV address lookup of `model` asks for with it: the day list from the model
// on, at most four entries, so that the next entries get their addresses from the same
// answer; none (the model alone) when the day does not hold it.
template <typename T>
std::optional<std::vector<std::shared_ptr<T>>> aovLookupWindow(const std::vector<std::shared_ptr<T>>& day,
                                                               const std::shared_ptr<T>& model) {
  constexpr size_t kWindow = 4;
  const auto at = std::find_if(day.begin(), day.end(), [&](const std::shared_ptr<T>& entry) {
    if constexpr (std::equality_comparable<T>)
      return entry && model && *entry == *model;
    else
      return entry == model;
  });
  if (at == day.end()) return std::nullopt;
  const size_t from = static_cast<size_t>(at - day.begin());
  return std::vector<std::shared_ptr<T>>(at, day.begin() + static_cast<std::ptrdiff_t>(std::min(from + kWindow, day.size())));
}

// The device's reactive fields that decide its interleaved stream count.
struct StreamShape {
  int64_t supportMutilSensorStream = 0;
  int64_t splitScreen = 0;
  int64_t devSensorNum = 0;
  std::optional<bool> supportBinocularMutil;
  bool supportThreeSensorBinocular = false;
  int64_t supportVirtualOne = 0;
};
StreamShape streamShapeOf(const model::DeviceModel& device);
int cloudInterleavedVideoStreamCount(const StreamShape& shape, bool interleaved);

}  // namespace pages::cloud_play
