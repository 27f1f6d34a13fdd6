/*
 * Reduces whatever a message carries to one MessageDetailView and answers from it what the
 * timeline asks: playable or picture-only, merge key, length, category, picture cover and file id.
 * Each reader builds its own view through detailViewOf, so nothing is cached between calls.
 * Picture lookups try the nested picture map first and plainer fields after it. Classification
 * rests on those lookups, so a place added to or dropped from the search can turn a message
 * picture-only and change its key and category.
 */
#include "pages/app_cloud_play/cloud_message_detail.h"

#include "model/providers/messages/message_detail.h"
#include "model/providers/video/recording_payload.h"
#include "model/records/aov_time_line_model.h"
#include "model/records/message_model.h"

namespace pages::cloud_play {
std::optional<std::string> nonEmptyText(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  return text;
}

namespace {

// The detail's property by name, for the duration and its times: a map's entry, or
// the detail object's own property.
std::optional<DetailJson> detailProperty(const MessageDetailView& detail, const std::string& name) {
  // A map settles the answer even when the entry is missing: the named properties are not tried
  // after it.
  if (detail.map) return readMessageDetailMapEntry(*detail.map, name);
  if (name == "duration" && detail.duration) return DetailJson(*detail.duration);
  if (name == "startTime" && detail.startTime) return DetailJson(*detail.startTime);
  if (name == "endTime" && detail.endTime) return DetailJson(*detail.endTime);
  return std::nullopt;
}

}  // namespace

MessageDetailView detailViewOf(const model::MessageModel& message) {
  MessageDetailView view;
  // A recording item returns early, so map and named fields are never both filled. An item that
  // decodes to something other than an object leaves the view empty.
  if (const auto* recording = dynamic_cast<const model::RecordingPayload*>(message.data.get())) {
    view.map = decodeMessageDetailValue(recording->item);
    if (!view.map->is_object()) view.map.reset();
    return view;
  }
  // The cast also gives null for a message without data; the view then stays empty and the readers
  // fall through to their last resort.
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
  // An AOV record counts as video by itself, before any address is known.
  if (message.aovTimeLineModel) return true;
  const auto& urls = message.videoUrls.value();
  return urls && !urls->empty();
}

bool messageCanAttemptVideoPlayback(const model::MessageModel& message) {
  // Without an address or AOV record both flags must hold; hasVideo alone is not enough.
  return messageHasConfirmedPlayableVideo(message) || (message.hasVideo && message.hasHuamnVideo.value());
}

bool messageHasImageSource(const model::MessageModel& message) {
  // The flag comes first because each call after it decodes the detail again.
  return message.hasImage || nonEmptyText(readMessageImageCover(message)) || nonEmptyText(readMessageImageFileId(message));
}

bool isPreviewOnlyTimelineMessage(const model::MessageModel& message) {
  return !messageCanAttemptVideoPlayback(message) && messageHasImageSource(message);
}

std::string messageTimelineMergeKey(const model::MessageModel& message) {
  // A message with neither video nor picture also ends in "#playable". The suffix follows the
  // current state: once addresses arrive, "k1#preview" becomes "k1#playable", so a key kept from
  // before no longer matches.
  return message.key + (isPreviewOnlyTimelineMessage(message) ? "#preview" : "#playable");
}

std::optional<DetailJson> readMessageDetailObjectField(const MessageDetailView& detail, const std::string& name) {
  if (detail.map) return readMessageDetailMapEntry(*detail.map, name);
  if (name == "dataSource") return detail.dataSource;
  if (name == "payload") return detail.payload;
  if (name == "alarmToken") return detail.alarmToken;
  return std::nullopt;
}

std::optional<DetailJson> messageDetailMapFrom(const MessageDetailView& detail) {
  if (detail.map) return detail.map;
  // Only dataSource can stand in for the map here; payload and alarmToken are left to
  // firstMessageDetailImageMap.
  if (auto source = readMessageDetailObjectField(detail, "dataSource")) return messageDetailMapFrom(*source);
  return std::nullopt;
}

std::optional<DetailJson> firstMessageDetailImageMap(const MessageDetailView& detail) {
  const auto source = readMessageDetailObjectField(detail, "dataSource");
  // A dataSource inside a map is searched instead of the whole map, so a picture elsewhere in that
  // map is found only under payload or alarmToken.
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
  // A picture map without an id does not end the search, so the id and the cover of one message
  // can come from different maps.
  if (auto map = firstMessageDetailImageMap(detail)) {
    if (auto id = readMessageDetailMapFileId(*map)) return id;
  }
  if (auto map = messageDetailMapFrom(detail)) {
    if (auto id = readMessageDetailMapFileId(*map)) return id;
  }
  return nonEmptyText(detail.fileid);
}

std::optional<std::string> readMessageImageCover(const model::MessageModel& message) {
  const MessageDetailView detail = detailViewOf(message);
  if (auto map = firstMessageDetailImageMap(detail)) {
    // The flag is set only for the map the picture search picked; the outer map below is read with
    // its default, false.
    if (auto cover = readMessageDetailMapCover(*map, true)) return cover;
  }
  if (auto map = messageDetailMapFrom(detail)) {
    if (auto cover = readMessageDetailMapCover(*map)) return cover;
  }
  if (auto cover = nonEmptyText(detail.cover)) return cover;
  return nonEmptyText(message.cover);
}

int64_t messageTimelineDuration(const model::MessageModel& message) {
  // A record duration of 0 or less is ignored and the detail is asked instead.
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
  // Each end is filled on its own, so a start from the detail can pair with an end from the AI
  // result: 100 and 130 give 30.
  if (!start && ai && ai->startTime) start = ai->startTime;
  auto end = positive("endTime");
  if (!end && ai && ai->endTime) end = ai->endTime;
  // AI times have not passed readPositiveInt, hence the checks above 0. Equal or reversed times,
  // such as 130 and 100, give the default 10.
  if (start && end && *start > 0 && *end > 0 && *start < *end) return *end - *start;
  return 10;
}

int cloudReplayCategoryForMessage(const model::MessageModel& message) {
  // The order decides: a picture-only message with an AI result is 4, not 3, and an AI message
  // with an AOV record is 3, not 1.
  if (isPreviewOnlyTimelineMessage(message)) return kCategoryImageOnly;
  if (message.isAI.value() && message.aIResult.value()) return kCategoryAi;
  // An AOV record alone does not make the category AOV: without alarm 13 or isAovFile it falls to
  // other.
  if ((message.aovTimeLineModel && message.aovTimeLineModel->recordAlarm == 13) || message.isAovFile)
    return kCategoryAov;
  return kCategoryOther;
}

}  // namespace pages::cloud_play
