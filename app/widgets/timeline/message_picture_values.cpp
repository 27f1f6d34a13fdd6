/*
 * Looks through loosely shaped JSON for a picture's address or file id, and for the record that
 * carries one. Nested values pass through the text decoder first, so a map or list stored as a
 * JSON text is walked like a real one. Key lookup and scalar reading form the base; the cover and
 * file id readers try lists of names on top of them, and the record search uses those readers to
 * judge list items. Separate depth limits for address collections and for the record search stop
 * the recursion.
 */
#include "widgets/timeline/message_picture_values.h"

#include <QString>

#include "core/json_util.h"

namespace widgets {

namespace {

std::string valueLowered(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size())).toLower().toStdString();
}

// Trimmed, and neither empty nor "null".
std::optional<std::string> valuePlainText(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  const std::string trimmed = QString::fromStdString(*value).trimmed().toStdString();
  if (trimmed.empty() || trimmed == "null") return std::nullopt;
  return trimmed;
}

// The text form of a scalar: a text as it is, a number or bool as written.
std::optional<std::string> valueTextForm(const MessagePreviewJson& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return std::string("null");
  return value.dump(-1, ' ', false, MessagePreviewJson::error_handler_t::replace);
}

}  // namespace

MessagePreviewJson _decodeMessagePreviewValue(const MessagePreviewJson& value) {
  if (!value.is_string()) return value;
  const std::string& raw = value.get_ref<const std::string&>();
  // A cheap first cut before the text is copied and trimmed. The 64 extra bytes leave room for
  // surrounding white space; the exact limit is tested on the trimmed text below.
  if (raw.size() > kMaxDecodedText + 64) return value;
  const std::string text = QString::fromStdString(raw).trimmed().toStdString();
  const bool shaped = text.size() >= 2 && ((text.front() == '{' && text.back() == '}') ||
                                           (text.front() == '[' && text.back() == ']'));
  // The depth is checked before parsing, so a text nested too deeply never reaches the parser. The
  // parse runs with exceptions off and gives a discarded value on bad input, in which case the
  // original text is returned.
  if (!shaped || text.size() > kMaxDecodedText || !core::json::depthWithin(text, kMaxDecodedDepth)) return value;
  auto decoded = MessagePreviewJson::parse(text, nullptr, false);
  return decoded.is_discarded() ? value : decoded;
}

std::optional<MessagePreviewJson> _readMessagePreviewMapEntry(const MessagePreviewJson& map, std::string_view name) {
  if (!map.is_object()) return std::nullopt;
  // An exact key wins even when its value is null; the lower-case pass is then not reached. That
  // pass follows insertion order, so of "Cover" and "COVER" the earlier one is taken.
  if (auto exact = map.find(name); exact != map.end()) return *exact;
  const std::string lower = valueLowered(name);
  for (auto it = map.begin(); it != map.end(); ++it) {
    if (valueLowered(it.key()) == lower) return it.value();
  }
  return std::nullopt;
}

std::optional<std::string> _messagePreviewStringValue(const MessagePreviewJson& value) {
  if (value.is_object() || value.is_array() || value.is_discarded()) return std::nullopt;
  return valuePlainText(valueTextForm(value));
}

std::optional<std::string> _readMessagePreviewStringField(const MessagePreviewJson& map,
                                                          std::initializer_list<std::string_view> names) {
  // The order of the names decides, not that of the map, and an unusable entry is passed over:
  // {"thumb":"b","cover":" "} asked for cover, then thumb gives "b".
  for (std::string_view name : names) {
    if (auto entry = _readMessagePreviewMapEntry(map, name)) {
      if (auto text = _messagePreviewStringValue(*entry)) return text;
    }
  }
  return std::nullopt;
}

std::optional<MessagePreviewJson> _readMessagePreviewObjectField(const MessagePreviewJson& value,
                                                                 std::string_view name) {
  const MessagePreviewJson decoded = _decodeMessagePreviewValue(value);
  if (decoded.is_object()) return _readMessagePreviewMapEntry(decoded, name);
  return std::nullopt;
}

std::optional<MessagePreviewJson> _messagePreviewMapFrom(const MessagePreviewJson& value) {
  MessagePreviewJson decoded = _decodeMessagePreviewValue(value);
  if (decoded.is_object()) return decoded;
  if (auto source = _readMessagePreviewObjectField(decoded, "dataSource"); source && source->is_object()) return source;
  return std::nullopt;
}

namespace message_picture_values {

// Collections nest lists in lists; past this many levels an address is not looked for.
constexpr int kMaxCollectionDepth = 8;

// Declared ahead because mapCover and collectionFirstUrl call each other.
std::optional<std::string> collectionFirstUrl(const MessagePreviewJson& value, int depth);

std::optional<std::string> mapCover(const MessagePreviewJson& map, bool allowPlainUrl, int depth) {
  auto cover = allowPlainUrl ? _readMessagePreviewStringField(map, {"cover", "imgurl", "imgUrl", "imageUrl",
                                                                    "image_url", "thumbnail", "thumb", "snapshot",
                                                                    "picture", "pic", "url"})
                             : _readMessagePreviewStringField(map, {"cover", "imgurl", "imgUrl", "imageUrl",
                                                                    "image_url", "thumbnail", "thumb", "snapshot",
                                                                    "picture", "pic"});
  if (cover) return cover;
  for (std::string_view name : {"imageUrls", "image_urls", "images", "pictures", "covers", "coverUrls", "imgurls"}) {
    if (auto entry = _readMessagePreviewMapEntry(map, name)) {
      if (auto first = collectionFirstUrl(*entry, depth + 1)) return first;
    }
  }
  return std::nullopt;
}

std::optional<std::string> collectionFirstUrl(const MessagePreviewJson& value, int depth) {
  // Depth 8 is still read and 9 is not. From a map at 0, its "images" list is at 1 and the items
  // of that list at 2; an item that is a map stays at 2, and its own lists are at 3.
  if (depth > kMaxCollectionDepth) return std::nullopt;
  const MessagePreviewJson decoded = _decodeMessagePreviewValue(value);
  if (decoded.is_array()) {
    for (const auto& item : decoded) {
      if (auto first = collectionFirstUrl(item, depth + 1)) return first;
    }
    return std::nullopt;
  }
  // Inside a collection a bare "url" counts even if the outer map did not allow it, so
  // {"images":[{"url":"a"}]} gives "a" either way.
  if (decoded.is_object()) return mapCover(decoded, true, depth);
  return _messagePreviewStringValue(decoded);
}

}  // namespace message_picture_values

using namespace message_picture_values;

std::optional<std::string> _readMessagePreviewMapCover(const MessagePreviewJson& map, bool allowPlainUrl) {
  return mapCover(map, allowPlainUrl, 0);
}

std::optional<std::string> _readMessagePreviewImageCollectionFirstUrl(const MessagePreviewJson& value) {
  return collectionFirstUrl(value, 0);
}

std::optional<std::string> _readMessagePreviewMapFileId(const MessagePreviewJson& map) {
  return _readMessagePreviewStringField(map, {"fileid", "fileId", "fileID", "FileID", "d009_id", "d009Id", "d009ID"});
}

bool _messagePreviewMapHasImageSource(const MessagePreviewJson& map) {
  return _readMessagePreviewMapCover(map, true) || _readMessagePreviewMapFileId(map);
}

// Only maps that are items of a list are returned: {"cover":"a"} alone gives none, while
// {"details":[{"cover":"a"}]} gives the inner map.
std::optional<MessagePreviewJson> _findFirstMessagePreviewDetailImageMap(const MessagePreviewJson& value, int depth) {
  if (value.is_null() || value.is_discarded() || depth >= kMaxDetailSearchDepth) return std::nullopt;
  const MessagePreviewJson decoded = _decodeMessagePreviewValue(value);
  if (decoded.is_array()) {
    for (const auto& raw : decoded) {
      const MessagePreviewJson item = _decodeMessagePreviewValue(raw);
      // An item is tested before its contents, and its contents before the next item. From a map
      // at depth 0, its list is at 1, the contents of an item at 3, a list in there at 4, and the
      // contents of that list's items at 6, where the search ends.
      if (auto map = _messagePreviewMapFrom(item); map && _messagePreviewMapHasImageSource(*map)) return map;
      if (auto found = _findFirstMessagePreviewDetailImageMap(item, depth + 2)) return found;
    }
    return std::nullopt;
  }
  const auto map = _messagePreviewMapFrom(decoded);
  if (!map) return std::nullopt;
  // The names are tried in this order, whatever the order of the map; entries under other names
  // are not searched.
  for (std::string_view name : {"details", "detailList", "detail_list", "items", "itemList", "records", "events",
                                "eventList", "alarmList", "messages", "contents", "list", "payload", "data", "detail",
                                "content", "alarmToken", "extra"}) {
    if (auto entry = _readMessagePreviewMapEntry(*map, name)) {
      if (auto found = _findFirstMessagePreviewDetailImageMap(*entry, depth + 1)) return found;
    }
  }
  return std::nullopt;
}

std::optional<MessagePreviewJson> _firstMessagePreviewDetailImageMapIn(
    std::initializer_list<const std::optional<MessagePreviewJson>*> candidates) {
  for (const auto* candidate : candidates) {
    // Null pointers and empty optionals are passed over, and each candidate is searched from depth
    // 0 with the full limit.
    if (!candidate || !*candidate) continue;
    if (auto found = _findFirstMessagePreviewDetailImageMap(**candidate, 0)) return found;
  }
  return std::nullopt;
}

}  // namespace widgets
