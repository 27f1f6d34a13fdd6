// The readers of detail values alone, without a message: what the cloud sent, read
// without trust.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "core/json_util.h"
#include "pages/app_cloud_play/cloud_message_detail.h"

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
  // The cast to unsigned char below matters: tolower is undefined for a negative char, which bytes
  // above 127 can be.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

const std::vector<std::string> kFileIdNames = {"fileid", "fileId", "fileID", "FileID", "d009_id", "d009Id", "d009ID"};
const std::vector<std::string> kCoverNames = {"cover", "imgurl", "imgUrl",   "imageUrl", "image_url",
                                              "thumbnail", "thumb", "snapshot", "picture", "pic"};
// Must stay below kCoverNames, since statics of one file are initialised in the order they are
// written. The plain url comes last, so a named cover wins over it.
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

// Walks lists depth first until a usable address turns up, so [[""], ["a.jpg"]] gives a.jpg. The
// limit counts lists directly inside one another; a map is handed to readMessageDetailMapCover,
// whose collections start again at 0.
std::optional<std::string> collectionFirstUrl(const DetailJson& value, int depth) {
  if (depth > kMaxCollectionDepth) return std::nullopt;
  const DetailJson decoded = decodeMessageDetailValue(value);
  if (decoded.is_array()) {
    for (const auto& element : decoded) {
      if (auto url = collectionFirstUrl(element, depth + 1)) return url;
    }
    return std::nullopt;
  }
  // Inside a collection a plain url is taken as a picture address: [{"url": "b.jpg"}] gives b.jpg.
  if (decoded.is_object()) return readMessageDetailMapCover(decoded, true);
  return messageDetailStringValue(decoded);
}

}  // namespace

// Opens a text that holds a JSON map or list; whatever cannot be opened comes back unchanged, so
// callers need no error path. One layer is opened per call, and texts nested inside are opened
// when a reader reaches them.
DetailJson decodeMessageDetailValue(const DetailJson& value) {
  if (!value.is_string()) return value;
  const std::string& text = value.get_ref<const std::string&>();
  if (text.size() > kMaxDecodedTextBytes) return value;
  const std::string inner = trimmed(text);
  if (inner.size() < 2) return value;
  const bool object = inner.front() == '{' && inner.back() == '}';
  const bool array = inner.front() == '[' && inner.back() == ']';
  if (!object && !array) return value;
  // The depth is measured on the text, before the parser builds nested values from it.
  if (!core::json::depthWithin(inner, kMaxDecodedDepth)) return value;
  auto parsed = core::json::parseOrdered(inner);
  return parsed ? *parsed : value;
}

// An exact name wins over one that differs in case, even when its value is null; otherwise the
// first match in the map's own order is taken.
std::optional<DetailJson> readMessageDetailMapEntry(const DetailJson& map, const std::string& name) {
  if (!map.is_object()) return std::nullopt;
  if (auto it = map.find(name); it != map.end()) return *it;
  const std::string wanted = lowered(name);
  for (auto it = map.begin(); it != map.end(); ++it) {
    if (lowered(it.key()) == wanted) return it.value();
  }
  return std::nullopt;
}

std::optional<DetailJson> messageDetailMapFrom(const DetailJson& value) {
  DetailJson decoded = decodeMessageDetailValue(value);
  if (decoded.is_object()) return decoded;
  return std::nullopt;
}

// Maps, lists, blank texts and the word null count as no value, which lets a search go on to the
// next name.
std::optional<std::string> messageDetailStringValue(const DetailJson& value) {
  if (value.is_null() || value.is_object() || value.is_array() || value.is_discarded()) return std::nullopt;
  const auto text = core::json::toString(value);
  if (!text) return std::nullopt;
  std::string result = trimmed(*text);
  if (result.empty() || result == "null") return std::nullopt;
  return result;
}

// An unusable value does not end the search: {"cover": "", "thumb": "t.jpg"} asked for both names
// gives t.jpg.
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

// Single fields go before collections: with both cover and images present, images is read only if
// no single field holds a text.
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
  // The readers never give an empty text.
  return readMessageDetailMapCover(map, true).has_value() || readMessageDetailMapFileId(map).has_value();
}

// Returns a map that stands in a list and holds a cover or file id; a map reached by name is only
// searched further. In {"details": [{"x": 1}, {"cover": "a.jpg"}]} the list is at depth 1, its
// first element has no picture and is searched at depth 3, and the second is returned.
std::optional<DetailJson> findFirstMessageDetailImageMap(const DetailJson& value, int depth) {
  if (value.is_null() || depth > kMaxImageSearchDepth) return std::nullopt;
  const DetailJson decoded = decodeMessageDetailValue(value);
  if (decoded.is_array()) {
    for (const auto& raw : decoded) {
      const DetailJson element = decodeMessageDetailValue(raw);
      if (auto map = messageDetailMapFrom(element); map && messageDetailMapHasImageSource(*map)) return map;
      // Elements of a list at depth 4 are still tested above, but searching below them would be
      // depth 6 and gives nothing.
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

std::optional<int64_t> readPositiveInt(const DetailJson& value) {
  if (value.is_number_integer()) {
    if (value.is_number_unsigned()) {
      const auto unsignedValue = value.get<uint64_t>();
      // A value above the int64_t range would turn negative in the cast.
      if (unsignedValue == 0 || unsignedValue > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return std::nullopt;
      return static_cast<int64_t>(unsignedValue);
    }
    const auto number = value.get<int64_t>();
    return number > 0 ? std::optional<int64_t>(number) : std::nullopt;
  }
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // 9.2e18 lies just under 2^63; converting a double beyond int64_t is undefined, so the bound
    // comes before the cast. 7.9 then gives 7, and 0.7 truncates to 0 and is refused.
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
  // from_chars takes no leading plus, so it is stepped over: +12 reads as 12. The test after it
  // refuses -5, +-5 and a lone plus.
  const char* first = digits.data() + (!digits.empty() && digits.front() == '+' ? 1 : 0);
  const char* last = digits.data() + digits.size();
  if (first == last || *first < '0' || *first > '9') return std::nullopt;
  int64_t number = 0;
  // A number out of range or followed by anything is no integer.
  const auto [end, error] = std::from_chars(first, last, number);
  if (error != std::errc() || end != last || number <= 0) return std::nullopt;
  return number;
}

}  // namespace pages::cloud_play
