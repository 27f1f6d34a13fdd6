// Fuzz target: any bytes as an alarm message detail from the cloud, read as a JSON
// text and as the text of a detail entry. Every reader answers without crashing, the
// texts it gives are trimmed and never empty, and positive integers are above 0.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "pages/app_cloud_play/cloud_message_detail.h"

namespace {

void checkText(const std::optional<std::string>& text) {
  if (!text) return;
  if (text->empty() || *text == "null") std::abort();
  const char first = text->front(), last = text->back();
  if (first == ' ' || first == '\n' || first == '\t' || last == ' ' || last == '\n' || last == '\t') std::abort();
}

void readAll(const pages::cloud_play::DetailJson& value) {
  using namespace pages::cloud_play;
  const DetailJson decoded = decodeMessageDetailValue(value);
  if (const auto map = messageDetailMapFrom(decoded)) {
    checkText(readMessageDetailMapCover(*map, true));
    checkText(readMessageDetailMapCover(*map, false));
    checkText(readMessageDetailMapFileId(*map));
    (void)messageDetailMapHasImageSource(*map);
  }
  if (const auto image = findFirstMessageDetailImageMap(decoded)) {
    if (!image->is_object() || !messageDetailMapHasImageSource(*image)) std::abort();
  }
  checkText(readMessageDetailImageCollectionFirstUrl(decoded));
  if (const auto number = readPositiveInt(decoded); number && *number <= 0) std::abort();
}

}  // namespace

int cloud_message_detail_fuzz_input(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  readAll(pages::cloud_play::DetailJson(text));
  readAll(pages::cloud_play::DetailJson{{"payload", text}, {"images", text}});
  return 0;
}

std::vector<std::string> cloud_message_detail_fuzz_seeds() {
  return {R"({"details":[{"cover":" https://a.jpg "}]})", R"({"imgUrl":"x","FileID":"F9"})",
          R"({"payload":"{\"list\":[{\"d009_id\":\"X1\"}]}"})", R"(["null", "https://c.jpg"])",
          R"([[[[[[[[[[{"url":"u"}]]]]]]]]]])", "{not json", " 12 ", "[" + std::string(100, '[')};
}

FuzzSmokePlan pagesSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(cloud_message_detail_fuzz, pagesSmokePlan(cloud_message_detail_fuzz_seeds()))
