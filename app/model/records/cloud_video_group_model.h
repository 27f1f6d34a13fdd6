// A cloud recording group of one day (one entry of the cloud playback timeline) and its
// segments. Groups are shared through std::shared_ptr: the day caches of the cloud
// indexes hand out the very objects whose address lists are filled later.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/rx.h"
#include "model/records/channel_times.h"

namespace model {

class VideoSegment : public ChannelTimes {
 public:
  using TextList = std::vector<std::string>;
  VideoSegment() = default;

  core::Rx<std::string> segmenKey{std::string()};
  core::Rx<int64_t> hour{0};
  core::Rx<std::string> type{std::string()};
  core::Rx<std::string> eventMark{std::string()};
  core::Rx<int64_t> start_index{0};
  core::Rx<int64_t> end_index{0};
  std::optional<int64_t> start, end;  // seconds since the epoch
};

class CloudVideoGroupModel : public ChannelTimes {
 public:
  using TextList = std::vector<std::string>;
  CloudVideoGroupModel(std::string deviceId, nlohmann::ordered_json data)
      : deviceId(std::move(deviceId)), data(std::move(data)) {}

  std::string deviceId;
  nlohmann::ordered_json data;  // the answer item, as delivered
  core::Rx<std::string> cameraName{std::string()};
  core::Rx<int64_t> startTime{0};
  core::Rx<int64_t> endTime{0};
  core::Rx<int64_t> duration{0};
  core::RxList<std::shared_ptr<VideoSegment>> original;
  core::Rx<std::optional<TextList>> videoUrls, subVideoUrls, sub2VideoUrls, sub3VideoUrls;
  core::Rx<std::optional<TextList>> imageUrls, subImageUrls, sub2ImageUrls, sub3ImageUrls;
  std::optional<int64_t> cycle;
  std::optional<std::string> url, start, end, durationRT, format, snap, file, type;
  std::optional<bool> isAovFile;
  std::optional<int64_t> videoType;
  std::optional<bool> isUniteFile;
  std::optional<std::string> channel, channel1, channel2, channel3;

  // "start", "end" and "isRealTimeCloud" (isAovFile), each only when set.
  nlohmann::ordered_json toJson() const;
};

}  // namespace model
