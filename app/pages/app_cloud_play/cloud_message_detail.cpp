#include "pages/app_cloud_play/cloud_message_detail.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "core/json_util.h"
#include "model/providers/messages/message_detail.h"
#include "model/providers/video/recording_payload.h"
#include "model/records/aov_time_line_model.h"
#include "model/records/message_model.h"

namespace pages::cloud_play {
namespace {

// Detail texts arrive from the cloud: bigger or deeper ones stay texts.
constexpr size_t kMaxDecodedTextBytes = 256 * 1024;
constexpr int kMaxDecodedDepth = 32;
// The image search goes no deeper (a list step costs 2, a map entry 1).
constexpr int kMaxImageSearchDepth = 5;
// Collections of cover addresses are read this many lists deep.
constexpr int kMaxCollectionDepth = 8;

std::string trimmed(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::optional<std::string> nonEmpty(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  return text;
}

const std::vector<std::string> kFileIdNames = {"fileid", "fileId", "fileID", "FileID", "d009_id", "d009Id", "d009ID"};
const std::vector<std::string> kCoverNames = {"cover", "imgurl", "imgUrl",   "imageUrl", "image_url",
                                              "thumbnail", "thumb", "snapshot", "picture", "pic"};
const std::vector<std::string> kCoverNamesWithUrl = [] {
  auto names = kCoverNames;
  names.push_back("url");
  return names;
}();
constexpr std::array<std::string_view, 7> kCollectionNames = {"imageUrls", "image_urls", "images",  "pictures",
                                                             "covers",    "coverUrls",  "imgurls"};
constexpr std::array<std::string_view, 18> kSearchNames = {
    "details",  "detailList", "detail_list", "items",    "itemList", "records", "events", "eventList", "alarmList",
    "messages", "contents",   "list",        "payload",  "data",     "detail",  "content", "alarmToken", "extra"};

std::optional<std::string> collectionFirstUrl(const DetailJson& value, int depth) {
  if (depth > kMaxCollectionDepth) return std::nullopt;
  const DetailJson decoded = decodeMessageDetailValue(value);
  if (decoded.is_array()) {
    for (const auto& element : decoded) {
      if (auto url = collectionFirstUrl(element, depth + 1)) return url;
    }
    return std::nullopt;
  }
  if (decoded.is_object()) return readMessageDetailMapCover(decoded, true);
  return messageDetailStringValue(decoded);
}

// The detail's property by name, for the duration and its times: a map's entry, or
// the detail object's own property.
std::optional<DetailJson> detailProperty(const MessageDetailView& detail, const std::string& name) {
  if (detail.map) return readMessageDetailMapEntry(*detail.map, name);
  if (name == "duration" && detail.duration) return DetailJson(*detail.duration);
  if (name == "startTime" && detail.startTime) return DetailJson(*detail.startTime);
  if (name == "endTime" && detail.endTime) return DetailJson(*detail.endTime);
  return std::nullopt;
}

}  // namespace

MessageDetailView detailViewOf(const model::MessageModel& message) {
  MessageDetailView view;
  if (const auto* recording = dynamic_cast<const model::RecordingPayload*>(message.data.get())) {
    view.map = decodeMessageDetailValue(recording->item);
    if (!view.map->is_object()) view.map.reset();
    return view;
  }
  if (const auto* detail = dynamic_cast<const model::MessageDetail*>(message.data.get())) {
    view.dataSource = detail->dataSource;
    view.payload = detail->payload;
    view.alarmToken = detail->alarmToken;
    view.fileid = detail->fileid();
    view.cover = detail->cover;
    view.startTime = detail->startTime;
    view.endTime = detail->endTime;
    view.duration = detail->duration;
  }
  return view;
}

bool messageHasConfirmedPlayableVideo(const model::MessageModel& message) {
  if (message.aovTimeLineModel) return true;
  const auto& urls = message.videoUrls.value();
  return urls && !urls->empty();
}

bool messageCanAttemptVideoPlayback(const model::MessageModel& message) {
  return messageHasConfirmedPlayableVideo(message) || (message.hasVideo && message.hasHuamnVideo.value());
}

bool messageHasImageSource(const model::MessageModel& message) {
  return message.hasImage || nonEmpty(readMessageImageCover(message)) || nonEmpty(readMessageImageFileId(message));
}

bool isPreviewOnlyTimelineMessage(const model::MessageModel& message) {
  return !messageCanAttemptVideoPlayback(message) && messageHasImageSource(message);
}

std::string messageTimelineMergeKey(const model::MessageModel& message) {
  return message.key + (isPreviewOnlyTimelineMessage(message) ? "#preview" : "#playable");
}

DetailJson decodeMessageDetailValue(const DetailJson& value) {
  if (!value.is_string()) return value;
  const std::string& text = value.get_ref<const std::string&>();
  if (text.size() > kMaxDecodedTextBytes) return value;
  const std::string inner = trimmed(text);
  if (inner.size() < 2) return value;
  const bool object = inner.front() == '{' && inner.back() == '}';
  const bool array = inner.front() == '[' && inner.back() == ']';
  if (!object && !array) return value;
  if (!core::json::depthWithin(inner, kMaxDecodedDepth)) return value;
  auto parsed = core::json::parseOrdered(inner);
  return parsed ? *parsed : value;
}

std::optional<DetailJson> readMessageDetailMapEntry(const DetailJson& map, const std::string& name) {
  if (!map.is_object()) return std::nullopt;
  if (auto it = map.find(name); it != map.end()) return *it;
  const std::string wanted = lowered(name);
  for (auto it = map.begin(); it != map.end(); ++it) {
    if (lowered(it.key()) == wanted) return it.value();
  }
  return std::nullopt;
}

std::optional<DetailJson> readMessageDetailObjectField(const MessageDetailView& detail, const std::string& name) {
  if (detail.map) return readMessageDetailMapEntry(*detail.map, name);
  if (name == "dataSource") return detail.dataSource;
  if (name == "payload") return detail.payload;
  if (name == "alarmToken") return detail.alarmToken;
  return std::nullopt;
}

std::optional<DetailJson> messageDetailMapFrom(const DetailJson& value) {
  DetailJson decoded = decodeMessageDetailValue(value);
  if (decoded.is_object()) return decoded;
  return std::nullopt;
}

std::optional<DetailJson> messageDetailMapFrom(const MessageDetailView& detail) {
  if (detail.map) return detail.map;
  if (auto source = readMessageDetailObjectField(detail, "dataSource")) return messageDetailMapFrom(*source);
  return std::nullopt;
}

std::optional<std::string> messageDetailStringValue(const DetailJson& value) {
  if (value.is_null() || value.is_object() || value.is_array() || value.is_discarded()) return std::nullopt;
  const auto text = core::json::toString(value);
  if (!text) return std::nullopt;
  std::string result = trimmed(*text);
  if (result.empty() || result == "null") return std::nullopt;
  return result;
}

std::optional<std::string> readMessageDetailStringField(const DetailJson& map, const std::vector<std::string>& names) {
  for (const auto& name : names) {
    if (auto entry = readMessageDetailMapEntry(map, name)) {
      if (auto text = messageDetailStringValue(*entry)) return text;
    }
  }
  return std::nullopt;
}

std::optional<std::string> readMessageDetailMapFileId(const DetailJson& map) {
  return readMessageDetailStringField(map, kFileIdNames);
}

std::optional<std::string> readMessageDetailMapCover(const DetailJson& map, bool allowPlainUrl) {
  if (auto cover = readMessageDetailStringField(map, allowPlainUrl ? kCoverNamesWithUrl : kCoverNames)) return cover;
  for (const auto name : kCollectionNames) {
    if (auto entry = readMessageDetailMapEntry(map, std::string(name))) {
      if (auto url = collectionFirstUrl(*entry, 0)) return url;
    }
  }
  return std::nullopt;
}

std::optional<std::string> readMessageDetailImageCollectionFirstUrl(const DetailJson& value) {
  return collectionFirstUrl(value, 0);
}

bool messageDetailMapHasImageSource(const DetailJson& map) {
  return nonEmpty(readMessageDetailMapCover(map, true)) || nonEmpty(readMessageDetailMapFileId(map));
}

std::optional<DetailJson> findFirstMessageDetailImageMap(const DetailJson& value, int depth) {
  if (value.is_null() || depth > kMaxImageSearchDepth) return std::nullopt;
  const DetailJson decoded = decodeMessageDetailValue(value);
  if (decoded.is_array()) {
    for (const auto& raw : decoded) {
      const DetailJson element = decodeMessageDetailValue(raw);
      if (auto map = messageDetailMapFrom(element); map && messageDetailMapHasImageSource(*map)) return map;
      if (auto found = findFirstMessageDetailImageMap(element, depth + 2)) return found;
    }
    return std::nullopt;
  }
  const auto map = messageDetailMapFrom(decoded);
  if (!map) return std::nullopt;
  for (const auto name : kSearchNames) {
    if (auto entry = readMessageDetailMapEntry(*map, std::string(name))) {
      if (auto found = findFirstMessageDetailImageMap(*entry, depth + 1)) return found;
    }
  }
  return std::nullopt;
}

std::optional<DetailJson> firstMessageDetailImageMap(const MessageDetailView& detail) {
  const auto source = readMessageDetailObjectField(detail, "dataSource");
  if (source) {
    if (auto found = findFirstMessageDetailImageMap(*source)) return found;
  } else if (detail.map) {
    if (auto found = findFirstMessageDetailImageMap(*detail.map)) return found;
  }
  for (const char* name : {"payload", "alarmToken"}) {
    if (auto root = readMessageDetailObjectField(detail, name)) {
      if (auto found = findFirstMessageDetailImageMap(*root)) return found;
    }
  }
  return std::nullopt;
}

std::optional<std::string> readFirstMessageDetailImageFileId(const model::MessageModel& message) {
  const auto map = firstMessageDetailImageMap(detailViewOf(message));
  return map ? readMessageDetailMapFileId(*map) : std::nullopt;
}

std::optional<std::string> readFirstMessageDetailImageCover(const model::MessageModel& message) {
  const auto map = firstMessageDetailImageMap(detailViewOf(message));
  return map ? readMessageDetailMapCover(*map, true) : std::nullopt;
}

std::optional<std::string> readMessageImageFileId(const model::MessageModel& message) {
  const MessageDetailView detail = detailViewOf(message);
  if (auto map = firstMessageDetailImageMap(detail)) {
    if (auto id = readMessageDetailMapFileId(*map)) return id;
  }
  if (auto map = messageDetailMapFrom(detail)) {
    if (auto id = readMessageDetailMapFileId(*map)) return id;
  }
  return nonEmpty(detail.fileid);
}

std::optional<std::string> readMessageImageCover(const model::MessageModel& message) {
  const MessageDetailView detail = detailViewOf(message);
  if (auto map = firstMessageDetailImageMap(detail)) {
    if (auto cover = readMessageDetailMapCover(*map, true)) return cover;
  }
  if (auto map = messageDetailMapFrom(detail)) {
    if (auto cover = readMessageDetailMapCover(*map)) return cover;
  }
  if (auto cover = nonEmpty(detail.cover)) return cover;
  return nonEmpty(message.cover);
}

std::optional<int64_t> readPositiveInt(const DetailJson& value) {
  if (value.is_number_integer()) {
    if (value.is_number_unsigned()) {
      const auto unsignedValue = value.get<uint64_t>();
      if (unsignedValue == 0 || unsignedValue > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return std::nullopt;
      return static_cast<int64_t>(unsignedValue);
    }
    const auto number = value.get<int64_t>();
    return number > 0 ? std::optional<int64_t>(number) : std::nullopt;
  }
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (!std::isfinite(number) || number <= 0 || number >= 9.2e18) return std::nullopt;
    const auto truncated = static_cast<int64_t>(number);
    return truncated > 0 ? std::optional<int64_t>(truncated) : std::nullopt;
  }
  if (value.is_string()) return readPositiveInt(std::optional<std::string>(value.get<std::string>()));
  return std::nullopt;
}

std::optional<int64_t> readPositiveInt(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string digits = trimmed(*text);
  if (digits.empty() || digits.size() > 19) return std::nullopt;
  size_t start = (digits.front() == '+' || digits.front() == '-') ? 1 : 0;
  if (start == digits.size()) return std::nullopt;
  if (!std::all_of(digits.begin() + static_cast<std::ptrdiff_t>(start), digits.end(),
                   [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  if (digits.front() == '-') return std::nullopt;
  const auto number = std::stoll(digits.substr(start));
  return number > 0 ? std::optional<int64_t>(number) : std::nullopt;
}

int64_t messageTimelineDuration(const model::MessageModel& message) {
  if (message.aovTimeLineModel && message.aovTimeLineModel->recordDuration > 0)
    return message.aovTimeLineModel->recordDuration;
  const MessageDetailView detail = detailViewOf(message);
  const auto positive = [&](const char* name) -> std::optional<int64_t> {
    const auto property = detailProperty(detail, name);
    return property ? readPositiveInt(*property) : std::nullopt;
  };
  if (auto duration = positive("duration")) return *duration;
  const auto& ai = message.aIResult.value();
  auto start = positive("startTime");
  if (!start && ai && ai->startTime) start = ai->startTime;
  auto end = positive("endTime");
  if (!end && ai && ai->endTime) end = ai->endTime;
  if (start && end && *start > 0 && *end > 0 && *start < *end) return *end - *start;
  return 10;
}

int cloudReplayCategoryForMessage(const model::MessageModel& message) {
  if (isPreviewOnlyTimelineMessage(message)) return kCategoryImageOnly;
  if (message.isAI.value() && message.aIResult.value()) return kCategoryAi;
  if ((message.aovTimeLineModel && message.aovTimeLineModel->recordAlarm == 13) || message.isAovFile)
    return kCategoryAov;
  return kCategoryOther;
}

}  // namespace pages::cloud_play
