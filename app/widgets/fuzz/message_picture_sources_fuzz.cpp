// Fuzz target of the message picture readers: any bytes as a message's data, given as
// the JSON text the cloud may send and, when it decodes, as the value itself, through
// every value reader and the detail search. A found detail map always carries a
// picture source; every text read is trimmed and never "null".
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "widgets/timeline/message_picture_values.h"

// The seeds cover JSON packed inside strings, keys in odd letter case, arrays within arrays, a
// blank first address, a padded "null", a numeric id and a plain address beside a nested one.
std::vector<std::string> message_picture_sources_fuzz_seeds() {
  return {
      R"({"payload":{"events":[{"imgUrl":"http://pic/1.jpg","fileId":"F1"}]}})",
      R"({"data":"{\"details\":[{\"Cover\":\"https://a/b.png\"}]}","FILEID":"x"})",
      R"([[{"dataSource":{"imageUrls":["", "http://x/y.jpg"]}}]])",
      R"({"list":[{"items":[{"records":[{"pic":" null "}]}]}],"extra":{"content":{"d009_id":42}}})",
      R"({"alarmToken":"{\"images\":[[{\"url\":\"http://deep\"}]]}","url":"http://plain"})",
  };
}

namespace {
// Finding no text is a valid result. The empty check has to come first, because front() and back()
// are undefined on an empty string.
void checkText(const std::optional<std::string>& text) {
  if (!text) return;
  if (text->empty() || *text == "null") std::abort();
  if (text->front() == ' ' || text->back() == ' ') std::abort();
}

void readAll(const widgets::MessagePreviewJson& value) {
  using namespace widgets;
  // The text reader gets the decoded value, while the collection, map and detail readers below
  // take the value as it came.
  const MessagePreviewJson decoded = _decodeMessagePreviewValue(value);
  checkText(_messagePreviewStringValue(decoded));
  checkText(_readMessagePreviewImageCollectionFirstUrl(value));
  if (auto map = _messagePreviewMapFrom(value)) {
    if (!map->is_object()) std::abort();
    checkText(_readMessagePreviewMapCover(*map));
    checkText(_readMessagePreviewMapCover(*map, true));
    checkText(_readMessagePreviewMapFileId(*map));
    // The names differ in letter case from those in the seeds, to exercise the field lookup with
    // varied spellings.
    checkText(_readMessagePreviewStringField(*map, {"cover", "URL", "fileid"}));
    (void)_readMessagePreviewMapEntry(*map, "PayLoad");
    (void)_readMessagePreviewObjectField(*map, "dataSource");
  }
  // Starts the search at depths 0, 3, 6 and so on up to the limit, so it also runs with little or
  // no depth left.
  for (int depth = 0; depth <= kMaxDetailSearchDepth; depth += 3) {
    if (auto found = _findFirstMessagePreviewDetailImageMap(value, depth)) {
      if (!_messagePreviewMapHasImageSource(*found)) std::abort();
    }
  }
  // Kept in named variables because the search below takes their addresses; empty ones are passed
  // along too.
  const std::optional<MessagePreviewJson> source = _readMessagePreviewObjectField(value, "dataSource");
  const std::optional<MessagePreviewJson> payload = _readMessagePreviewObjectField(value, "payload");
  const std::optional<MessagePreviewJson> token = _readMessagePreviewObjectField(value, "alarmToken");
  // Tries several candidates in one call, and a hit must meet the same picture rule as above.
  if (auto found = _firstMessagePreviewDetailImageMapIn({&source, &payload, &token})) {
    if (!_messagePreviewMapHasImageSource(*found)) std::abort();
  }
}
}  // namespace

int message_picture_sources_fuzz_input(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  readAll(widgets::MessagePreviewJson(text));
  const widgets::MessagePreviewJson decoded = widgets::_decodeMessagePreviewValue(widgets::MessagePreviewJson(text));
  // A text such as {"url":"x"} is read twice, first as a string and then as an object; one that
  // stays a string had its pass already.
  if (!decoded.is_string()) readAll(decoded);
  return 0;
}

FuzzSmokePlan messagePictureSourcesSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(message_picture_sources_fuzz, messagePictureSourcesSmokePlan(message_picture_sources_fuzz_seeds()))
