/*
 * Finds where a message's picture can come from by trying places in a fixed order and taking the
 * first usable one. Covers and file ids are read first from a record found inside the typed
 * detail, then from the detail's own fields, and covers last from the message itself. A second
 * group serves unified storage: it tells whether such a source may exist, picks a listed address,
 * or builds parameters from one AOV stream. Nothing is kept between calls, and a missing piece
 * comes back as an empty optional.
 */
#include "widgets/timeline/message_picture_sources.h"

#include <QString>
#include <array>


#include "model/providers/messages/message_detail.h"
#include "model/records/aov_time_line_model.h"
#include "model/records/message_model.h"

namespace widgets {

namespace message_picture_sources {

// Trimmed, and neither empty nor "null".
std::optional<std::string> plainText(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  const std::string trimmed = QString::fromStdString(*value).trimmed().toStdString();
  if (trimmed.empty() || trimmed == "null") return std::nullopt;
  return trimmed;
}

const model::MessageDetail* pictureDetailOf(const model::MessageModel& message) {
  return dynamic_cast<const model::MessageDetail*>(message.data.get());
}

// Holds references into the AovTimeLineModel it was built from, so a Stream must not outlive that
// item.
struct Stream {
  const std::optional<std::string>& channel;
  const std::optional<int64_t>& start;
  const std::optional<int64_t>& end;
  const std::optional<std::string>& name;
};

// Index 0 and every index outside 1 to 3 give the main stream.
Stream streamOf(const model::AovTimeLineModel& item, int index) {
  switch (index) {
    case 1:
      return {item.channel1, item.startSubMilliseconds, item.endSubMilliseconds, item.recordSubNameKey};
    case 2:
      return {item.channel2, item.startSub2Milliseconds, item.endSub2Milliseconds, item.recordSub2NameKey};
    case 3:
      return {item.channel3, item.startSub3Milliseconds, item.endSub3Milliseconds, item.recordSub3NameKey};
    default:
      return {item.channel, item.startMilliseconds, item.endMilliseconds, item.recordNameKey};
  }
}

// Times need only be present, so a start of 0 counts. The channel is not tested here, so a
// complete stream can still yield no parameters in _messagePreviewUniteImageParams.
bool complete(const Stream& stream) { return stream.start && stream.end && stream.name && !stream.name->empty(); }

}  // namespace message_picture_sources

using namespace message_picture_sources;

std::optional<MessagePreviewJson> _readMessagePreviewObjectField(const model::MessageDetail& detail,
                                                                 std::string_view name) {
  if (name == "dataSource") return detail.dataSource.is_null() ? std::nullopt : std::optional(detail.dataSource);
  if (name == "payload") return detail.payload;
  if (name == "alarmToken") return detail.alarmToken;
  return std::nullopt;
}

std::optional<MessagePreviewJson> _firstMessagePreviewDetailImageMap(const model::MessageModel& message) {
  const auto* detail = pictureDetailOf(message);
  if (!detail) return std::nullopt;
  // The three values are kept in locals because the list passed below holds only pointers to them.
  // Its order is the priority: a match in dataSource hides one in payload or alarmToken.
  const auto source = _readMessagePreviewObjectField(*detail, "dataSource");
  const auto payload = _readMessagePreviewObjectField(*detail, "payload");
  const auto token = _readMessagePreviewObjectField(*detail, "alarmToken");
  return _firstMessagePreviewDetailImageMapIn({&source, &payload, &token});
}

std::optional<std::string> _readFirstMessagePreviewDetailCover(const model::MessageModel& message) {
  // The record found may hold only a file id. The result is then none, no later record is looked
  // for, and _readMessagePreviewCover goes on to its next place.
  const auto map = _firstMessagePreviewDetailImageMap(message);
  return map ? _readMessagePreviewMapCover(*map, true) : std::nullopt;
}

std::optional<std::string> _readFirstMessagePreviewDetailFileId(const model::MessageModel& message) {
  const auto map = _firstMessagePreviewDetailImageMap(message);
  return map ? _readMessagePreviewMapFileId(*map) : std::nullopt;
}

// The message's data is the typed detail; its map form is the record as received (a
// text there is not decoded for these steps).
std::optional<std::string> _readMessagePreviewCover(const model::MessageModel& message) {
  if (auto cover = _readFirstMessagePreviewDetailCover(message)) return cover;
  if (const auto* detail = pictureDetailOf(message)) {
    if (detail->dataSource.is_object()) {
      // A bare "url" directly in dataSource is not taken as a cover here, unlike in a record found
      // by the search.
      if (auto cover = _readMessagePreviewMapCover(detail->dataSource)) return cover;
    }
    if (auto cover = plainText(detail->cover)) return cover;
  }
  return plainText(message.cover);
}

std::optional<std::string> _readMessagePreviewFileId(const model::MessageModel& message) {
  if (auto fileId = _readFirstMessagePreviewDetailFileId(message)) return fileId;
  const auto* detail = pictureDetailOf(message);
  if (!detail) return std::nullopt;
  if (detail->dataSource.is_object()) {
    if (auto fileId = _readMessagePreviewMapFileId(detail->dataSource)) return fileId;
  }
  // There is no further fallback to the message, so a file id comes only from the typed detail.
  return plainText(detail->fileid());
}

bool _hasMessagePreviewSnapshotSource(const model::MessageModel& message) {
  return _readMessagePreviewCover(message) || _readMessagePreviewFileId(message);
}

bool _hasMessagePreviewUniteCandidate(const model::MessageModel& message) {
  if (message.isUniteFile) return true;
  if (!message.aovTimeLineModel) return false;
  for (int index = 0; index < 4; ++index)
    if (complete(streamOf(*message.aovTimeLineModel, index))) return true;
  return false;
}

bool _canUseMessagePreviewModelImage(const model::MessageModel& message) {
  // False only for a unified-storage candidate with neither cover nor file id; a message with no
  // source of either kind still gets true.
  return _hasMessagePreviewSnapshotSource(message) || !_hasMessagePreviewUniteCandidate(message);
}

std::optional<std::string> _firstMessagePreviewUniteImageUrl(const model::MessageModel& message, int channel) {
  const std::array<const core::Rx<std::optional<model::MessageModel::TextList>>*, 5> lists = {
      &message.imageUrls, &message.subImageUrls, &message.sub2ImageUrls, &message.sub3ImageUrls,
      &message.sub4ImageUrls};
  const auto firstOf = [](const auto* list) -> std::optional<std::string> {
    const auto& value = list->value();
    if (!value || value->empty()) return std::nullopt;
    return value->front();
  };
  // A channel outside 0 to 4 goes straight to the search below. So does one whose own list is
  // empty, which then gets the first entry of imageUrls or of the next filled list.
  if (channel >= 0 && channel < 5)
    if (auto first = firstOf(lists[size_t(channel)])) return first;
  for (const auto* list : lists)
    if (auto first = firstOf(list)) return first;
  return std::nullopt;
}

std::optional<MessagePreviewUniteParams> _messagePreviewUniteImageParams(const model::AovTimeLineModel& item,
                                                                         int channel) {
  const Stream main = streamOf(item, 0);
  // Each field falls back on its own, so times can mix: with a main stream of 1000 to 9000 and a
  // sub-stream 2 that has only a start of 4000, channel 2 gives 4000 to 9000. Channel 4 or a
  // negative one uses the main stream throughout.
  const bool sub = channel >= 1 && channel <= 3;
  const auto textOr = [&](const std::optional<std::string>& own, const std::optional<std::string>& fallback) {
    if (sub && own && !own->empty()) return *own;
    return fallback && !fallback->empty() ? *fallback : std::string();
  };
  const auto numberOr = [&](const std::optional<int64_t>& own, const std::optional<int64_t>& fallback) {
    return sub && own ? own : fallback;
  };
  const Stream own = streamOf(item, sub ? channel : 0);
  MessagePreviewUniteParams params;
  params.channel = textOr(own.channel, main.channel);
  params.name = textOr(own.name, main.name);
  const auto start = numberOr(own.start, main.start);
  const auto end = numberOr(own.end, main.end);
  if (params.channel.empty() || params.name.empty() || !start || !end) return std::nullopt;
  params.start = *start;
  params.end = *end;
  return params;
}

}  // namespace widgets
