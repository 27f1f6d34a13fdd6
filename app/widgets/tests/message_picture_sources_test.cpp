// The message picture readers over the shapes a message's detail comes in: JSON texts,
// nested lists and maps, keys in other capitals, the depth limit of the search, the
// bounds on decoded texts, and the unified-storage readers.
#include <gtest/gtest.h>

#include "model/providers/messages/message_detail.h"
#include "model/records/aov_time_line_model.h"
#include "model/records/message_model.h"
#include "widgets/timeline/message_picture_sources.h"

namespace widgets {
namespace {

using Json = MessagePreviewJson;

// Builds messages from short descriptions of their detail and checks what the picture readers find
// in them. Each table row fills a Detail by position, messageOf turns it into a message, and the
// cover, file id and snapshot readers all run on that same message, so their answers must agree.
// The value readers are then tried on bare JSON values. The unified-storage test changes one
// message step by step, so its later checks depend on what was set before them.
struct Detail {
  Json dataSource;
  std::optional<Json> payload;
  std::optional<Json> alarmToken;
  std::optional<std::string> cover;
};

// The detail's cover and ownCover are separate sources: the first is stored in the detail, the
// second goes to the message itself as the last constructor argument.
std::shared_ptr<model::MessageModel> messageOf(const Detail& shape, std::optional<std::string> ownCover = {}) {
  auto detail = std::make_shared<model::MessageDetail>();
  detail->dataSource = shape.dataSource;
  detail->payload = shape.payload;
  detail->alarmToken = shape.alarmToken;
  detail->cover = shape.cover;
  return std::make_shared<model::MessageModel>(std::nullopt, QDateTime(QDate(2024, 3, 5), QTime(10, 0)),
                                               model::MessageType(1), "CAM1", true, false, detail, std::nullopt,
                                               std::nullopt, ownCover);
}

// Wraps inner in that many one-element lists; 0 gives inner unchanged. With an inner value that is
// already a list, the total is levels + 1.
Json nestedLists(int levels, const Json& inner) {
  Json value = inner;
  for (int i = 0; i < levels; ++i) value = Json::array({value});
  return value;
}

TEST(MessagePictureSources, FindTheCoverAndFileIdInEveryShape) {
  const Json eventMap = {{"imgUrl", "http://pic/1.jpg"}};
  const std::string deepText = nestedLists(40, Json::object({{"imgUrl", "http://deep"}})).dump();
  struct Row {
    const char* what;
    Detail detail;
    std::optional<std::string> cover;
    std::optional<std::string> fileId;
  };
  // The braces decide the shape: a brace list whose items are all pairs starting with a text
  // becomes a map, any other a list, so {eventMap} is a list holding one map. One brace more or
  // less shifts the depth a row is meant to test. The list limit is met by nestedLists(2, list),
  // which makes three lists, and passed by nestedLists(3, list), which makes four. The oversized
  // text passes its bound because the padding alone is kMaxDecodedText long.
  const Row rows[] = {
      {"a JSON text data with payload.events", {Json(Json{{"payload", {{"events", {eventMap}}}}}.dump())},
       "http://pic/1.jpg", std::nullopt},
      {"keys in other capitals, null and blank values",
       {Json{{"details", {{{"COVER", " null "}, {"PIC", "  "}, {"FILEID", " F9 "}}}}}},
       std::nullopt, "F9"},
      {"only url at the top gives no cover", {Json{{"url", "http://plain"}}}, std::nullopt, std::nullopt},
      {"the imageUrls list skips an empty text", {Json{{"imageUrls", {"", "http://a/b.png"}}}}, "http://a/b.png",
       std::nullopt},
      {"url counts inside a detail map", {Json{{"list", {{{"url", "http://inner"}}}}}}, "http://inner", std::nullopt},
      {"three list levels are searched", {Json{{"items", nestedLists(2, Json::array({eventMap}))}}},
       "http://pic/1.jpg", std::nullopt},
      {"four list levels are beyond the limit", {Json{{"items", nestedLists(3, Json::array({eventMap}))}}},
       std::nullopt, std::nullopt},
      {"five map levels are searched",
       {Json{{"data", {{"data", {{"data", {{"data", {{"data", {eventMap}}}}}}}}}}}}, "http://pic/1.jpg",
       std::nullopt},
      {"six map levels are beyond the limit",
       {Json{{"data", {{"data", {{"data", {{"data", {{"data", {{"data", {eventMap}}}}}}}}}}}}}}, std::nullopt,
       std::nullopt},
      {"the payload after the record", {Json::object(), Json{{"eventList", {{{"d009_id", 77}}}}}}, std::nullopt,
       "77"},
      {"the alarm token as a JSON text list",
       {Json::object(), std::nullopt, Json{{"contents", Json(Json::array({{{"thumb", "http://t"}}}).dump())}}},
       "http://t", std::nullopt},
      {"the detail's own cover after the search", {Json::object(), std::nullopt, std::nullopt, "http://own"},
       "http://own", std::nullopt},
      {"a text nested past the decoding bound stays a text", {Json{{"records", deepText}}}, std::nullopt,
       std::nullopt},
      {"a text past the size bound stays a text",
       {Json{{"records", "[{\"imgUrl\":\"http://big\",\"pad\":\"" + std::string(kMaxDecodedText, 'x') + "\"}]"}}},
       std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    const auto message = messageOf(row.detail);
    EXPECT_EQ(_readMessagePreviewCover(*message), row.cover) << row.what;
    EXPECT_EQ(_readMessagePreviewFileId(*message), row.fileId) << row.what;
    // No column of its own: a snapshot source is expected exactly when the row names a cover or a
    // file id.
    EXPECT_EQ(_hasMessagePreviewSnapshotSource(*message), row.cover || row.fileId) << row.what;
  }
  // With nothing in the detail the message's own cover is used, trimmed of the blanks around it.
  EXPECT_EQ(_readMessagePreviewCover(*messageOf({Json::object()}, " http://message ")), "http://message");
}

TEST(MessagePictureSources, ValueReadersDecodeMatchAndSkipWhatIsNoText) {
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(_decodeMessagePreviewValue(Json("  {\"a\":1}  ")), (Json{{"a", 1}}));
  // Text that looks like JSON but does not parse comes back unchanged instead of failing.
  EXPECT_EQ(_decodeMessagePreviewValue(Json("{broken}")), Json("{broken}"));
  EXPECT_EQ(_decodeMessagePreviewValue(Json("plain")), Json("plain"));
  const Json map = {{"Cover", "x"}, {"cover", "y"}, {"list", {1}}, {"n", 5}};
  EXPECT_EQ(_readMessagePreviewMapEntry(map, "cover"), Json("y"));
  // No key is spelled COVER, so capitals are ignored and the first match, "Cover", is taken; the
  // lookup above finds its exact spelling although "Cover" comes first.
  EXPECT_EQ(_readMessagePreviewMapEntry(map, "COVER"), Json("x"));
  // Names are tried in order: the list is passed over as no text, and the number 5 is returned as
  // the text "5".
  EXPECT_EQ(_readMessagePreviewStringField(map, {"list", "n"}), "5");
  EXPECT_FALSE(_messagePreviewStringValue(Json(nullptr)));
  // A map is returned whole, without stepping into its dataSource entry.
  EXPECT_EQ(_messagePreviewMapFrom(Json(Json{{"dataSource", {{"k", 1}}}}.dump())), (Json{{"dataSource", {{"k", 1}}}}));
  EXPECT_EQ(_messagePreviewMapFrom(Json::array()), std::nullopt);
}

TEST(MessagePictureSources, UniteCandidatesTheirParametersAndListedAddresses) {
  const auto message = messageOf({Json::object()});
  EXPECT_FALSE(_hasMessagePreviewUniteCandidate(*message));
  EXPECT_TRUE(_canUseMessagePreviewModelImage(*message));
  auto item = std::make_shared<model::AovTimeLineModel>();
  item->channel = "0";
  item->startMilliseconds = 1000;
  item->recordNameKey = "main-key";
  item->channel2 = "2";
  item->startSub2Milliseconds = 5000;
  item->endSub2Milliseconds = 6000;
  item->recordSub2NameKey = "sub2-key";
  message->aovTimeLineModel = item;
  EXPECT_TRUE(_hasMessagePreviewUniteCandidate(*message));
  // The timeline item makes the message a unified-storage candidate, and with no cover in its
  // detail the model image is ruled out; the same item on a message with a cover allows it again
  // below.
  EXPECT_FALSE(_canUseMessagePreviewModelImage(*message));
  const auto sub2 = _messagePreviewUniteImageParams(*item, 2);
  ASSERT_TRUE(sub2);
  EXPECT_EQ(sub2->channel, "2");
  EXPECT_EQ(sub2->name, "sub2-key");
  EXPECT_EQ(sub2->start, 5000);
  EXPECT_EQ(sub2->end, 6000);
  EXPECT_FALSE(_messagePreviewUniteImageParams(*item, 0));

  const auto withCover = messageOf({Json{{"imgurl", "http://c"}}});
  withCover->aovTimeLineModel = item;
  EXPECT_TRUE(_canUseMessagePreviewModelImage(*withCover));

  message->imageUrls.set(model::MessageModel::TextList{"http://main/0.jpg"});
  // Index 7 has no list of its own and falls back to imageUrls. Index 2 leaves that fallback once
  // sub2ImageUrls is set, while index 1 stays on it.
  EXPECT_EQ(_firstMessagePreviewUniteImageUrl(*message, 7), "http://main/0.jpg");
  message->sub2ImageUrls.set(model::MessageModel::TextList{"http://sub2/0.jpg"});
  EXPECT_EQ(_firstMessagePreviewUniteImageUrl(*message, 2), "http://sub2/0.jpg");
  EXPECT_EQ(_firstMessagePreviewUniteImageUrl(*message, 1), "http://main/0.jpg");
}

}  // namespace
}  // namespace widgets
