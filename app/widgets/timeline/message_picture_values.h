// The readers of the values inside an alarm message's detail: maps, lists, texts holding
// JSON, keys in other capitals, and the search for the first detail record that carries
// a picture. A JSON text is decoded only when it is at most kMaxDecodedText bytes and
// nests at most kMaxDecodedDepth deep; otherwise it stays a text, as a text that fails
// to decode does. Pure functions of the value; never throw.
#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace widgets {

using MessagePreviewJson = nlohmann::ordered_json;

inline constexpr size_t kMaxDecodedText = 256 * 1024;
inline constexpr int kMaxDecodedDepth = 32;
// The detail search gives up at this depth (a list level counts 2, a map level 1).
inline constexpr int kMaxDetailSearchDepth = 6;

// ---- values ----
// A text trimmed and shaped as a JSON object or array, decoded; anything else as given.
MessagePreviewJson _decodeMessagePreviewValue(const MessagePreviewJson& value);
// The entry named so, else the first whose key matches it in lower case.
std::optional<MessagePreviewJson> _readMessagePreviewMapEntry(const MessagePreviewJson& map, std::string_view name);
// A present value that is no map or list, its text trimmed, neither empty nor "null".
std::optional<std::string> _messagePreviewStringValue(const MessagePreviewJson& value);
// The first of the names whose entry is such a plain text.
std::optional<std::string> _readMessagePreviewStringField(const MessagePreviewJson& map,
                                                          std::initializer_list<std::string_view> names);
// The decoded value's entry; of the typed detail, its "dataSource", "payload" or
// "alarmToken".
std::optional<MessagePreviewJson> _readMessagePreviewObjectField(const MessagePreviewJson& value,
                                                                 std::string_view name);
// The decoded value when it is a map, else its "dataSource" when that is one.
std::optional<MessagePreviewJson> _messagePreviewMapFrom(const MessagePreviewJson& value);

// ---- maps ----
std::optional<std::string> _readMessagePreviewMapCover(const MessagePreviewJson& map, bool allowPlainUrl = false);
std::optional<std::string> _readMessagePreviewImageCollectionFirstUrl(const MessagePreviewJson& value);
std::optional<std::string> _readMessagePreviewMapFileId(const MessagePreviewJson& map);
bool _messagePreviewMapHasImageSource(const MessagePreviewJson& map);

// ---- the detail search ----
std::optional<MessagePreviewJson> _findFirstMessagePreviewDetailImageMap(const MessagePreviewJson& value, int depth);
// The first of the candidates in which the search finds a detail picture map.
std::optional<MessagePreviewJson> _firstMessagePreviewDetailImageMapIn(
    std::initializer_list<const std::optional<MessagePreviewJson>*> candidates);

}  // namespace widgets
