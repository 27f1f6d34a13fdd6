// What kind of cloud playback timeline entry an alarm message gives, how long it lasts,
// its replay category, and the picture cover and file id dug out of its detail,
// whatever shape the cloud gave that detail. Pure functions: a read that fails gives
// none, nothing throws. The detail comes from the cloud: texts are decoded only up to
// a size and a nesting depth, and every search is bounded.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace model {
class MessageModel;
}

namespace pages::cloud_play {

using DetailJson = nlohmann::ordered_json;

// Replay categories of the timelines: 0 a memory-card-like cloud group of type 4,
// 1 AOV, 2 other, 3 AI, 4 picture only.
inline constexpr int kCategoryAov = 1;
inline constexpr int kCategoryOther = 2;
inline constexpr int kCategoryAi = 3;
inline constexpr int kCategoryImageOnly = 4;

// The message's detail seen the one way the readers need: either a map (a recording
// item) or a detail object with its named properties.
struct MessageDetailView {
  std::optional<DetailJson> map;  // the detail is itself a map
  std::optional<DetailJson> dataSource, payload, alarmToken;
  std::optional<std::string> fileid, cover, startTime, endTime;
  std::optional<int64_t> duration;
};
MessageDetailView detailViewOf(const model::MessageModel& message);

// Classification.
bool messageHasConfirmedPlayableVideo(const model::MessageModel& message);
bool messageCanAttemptVideoPlayback(const model::MessageModel& message);
bool messageHasImageSource(const model::MessageModel& message);
bool isPreviewOnlyTimelineMessage(const model::MessageModel& message);
// key + "#preview" for picture-only messages, key + "#playable" otherwise.
std::string messageTimelineMergeKey(const model::MessageModel& message);

// Detail readers.
// A text that looks like a JSON object or array (trimmed) is parsed; a text too long
// or nested too deep, or one that does not parse, stays the text.
DetailJson decodeMessageDetailValue(const DetailJson& value);
std::optional<DetailJson> readMessageDetailMapEntry(const DetailJson& map, const std::string& name);
std::optional<DetailJson> readMessageDetailObjectField(const MessageDetailView& detail, const std::string& name);
std::optional<DetailJson> messageDetailMapFrom(const MessageDetailView& detail);
std::optional<DetailJson> messageDetailMapFrom(const DetailJson& value);
std::optional<std::string> messageDetailStringValue(const DetailJson& value);
std::optional<std::string> readMessageDetailStringField(const DetailJson& map, const std::vector<std::string>& names);
std::optional<std::string> readMessageDetailMapFileId(const DetailJson& map);
std::optional<std::string> readMessageDetailMapCover(const DetailJson& map, bool allowPlainUrl = false);
std::optional<std::string> readMessageDetailImageCollectionFirstUrl(const DetailJson& value);
bool messageDetailMapHasImageSource(const DetailJson& map);
std::optional<DetailJson> findFirstMessageDetailImageMap(const DetailJson& value, int depth = 0);
std::optional<DetailJson> firstMessageDetailImageMap(const MessageDetailView& detail);
std::optional<std::string> readFirstMessageDetailImageFileId(const model::MessageModel& message);
std::optional<std::string> readFirstMessageDetailImageCover(const model::MessageModel& message);
std::optional<std::string> readMessageImageFileId(const model::MessageModel& message);
std::optional<std::string> readMessageImageCover(const model::MessageModel& message);

// The text when there is one and it is not empty; none otherwise.
std::optional<std::string> nonEmptyText(const std::optional<std::string>& text);
// Seconds the message lasts on the timeline (10 when nothing says).
int64_t messageTimelineDuration(const model::MessageModel& message);
// An integer above 0, a number above 0 truncated, or a text that parses as an integer
// above 0; anything else none.
std::optional<int64_t> readPositiveInt(const DetailJson& value);
std::optional<int64_t> readPositiveInt(const std::optional<std::string>& text);
// 1..4 as the constants above.
int cloudReplayCategoryForMessage(const model::MessageModel& message);

}  // namespace pages::cloud_play
