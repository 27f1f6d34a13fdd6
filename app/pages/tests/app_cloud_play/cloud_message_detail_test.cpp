/*
 * Checks how a cloud message is read for the timelines: whether it can be played or only
 * previewed, its category and merge key, its cover and file id, and its duration. The helpers
 * build a bare message, wrap JSON as its payload or make an AOV record, and the tests then shape
 * that message and ask the functions under test about it. Most tests are tables that build a fresh
 * message for each row, so no row sees another's changes. The last two tests check the parsing
 * beneath: positive integers, and JSON held in text.
 */
#include <gtest/gtest.h>

#include "model/providers/messages/message_detail.h"
#include "model/providers/video/recording_payload.h"
#include "model/records/aov_time_line_model.h"
#include "model/records/message_model.h"
#include "pages/app_cloud_play/cloud_message_detail.h"

namespace pages::cloud_play {
namespace {

using Json = nlohmann::ordered_json;

// With no arguments the message has no payload, picture or video, so whatever a test reads from it
// comes from what the test added. The key carries the same instant as the date, in milliseconds
// instead of seconds.
std::shared_ptr<model::MessageModel> message(std::shared_ptr<const model::MessagePayload> payload = nullptr,
                                             bool hasImage = false, bool hasVideo = false) {
  auto made = std::make_shared<model::MessageModel>(std::nullopt, QDateTime::fromSecsSinceEpoch(1709600000),
                                                    model::MessageType(2), "D1", hasImage, hasVideo,
                                                    std::move(payload), std::nullopt, std::nullopt, std::nullopt);
  made->key = "D1-1709600000000";
  return made;
}

// The JSON becomes the payload as it stands, without the checks of MessageDetail::form(), so a
// test can pass odd shapes, even a plain text.
std::shared_ptr<const model::MessagePayload> mapDetail(Json item) {
  return std::make_shared<model::RecordingPayload>(std::move(item));
}

std::shared_ptr<model::AovTimeLineModel> aovRecord(int64_t alarm, int64_t duration) {
  auto record = std::make_shared<model::AovTimeLineModel>();
  record->recordAlarm = alarm;
  record->recordDuration = duration;
  return record;
}

// Kind, merge key and category of one message, as the timelines use them.
TEST(CloudMessageClassification, KindsAndCategories) {
  struct Case {
    const char* name;
    std::function<void(model::MessageModel&)> shape;
    bool playable, imageOnly;
    int category;
  };
  // Several rows pin precedence between signs. A video flag alone is playable, but not once
  // hasHuamnVideo is false; an AOV record makes a message playable whatever its alarm, while the
  // AOV category here needs alarm 13 or the file flag.
  const std::vector<Case> cases = {
      {"aov record without addresses", [](auto& m) { m.aovTimeLineModel = aovRecord(13, 30); }, true, false, kCategoryAov},
      {"addresses", [](auto& m) { m.videoUrls.set(std::vector<std::string>{"https://v"}); }, true, false, kCategoryOther},
      {"video without human video", [](auto& m) { m.hasVideo = true; m.hasHuamnVideo.set(false); }, false, false,
       kCategoryOther},
      {"video with human video", [](auto& m) { m.hasVideo = true; }, true, false, kCategoryOther},
      {"picture flag", [](auto& m) { m.hasImage = true; }, false, true, kCategoryImageOnly},
      {"own cover", [](auto& m) { m.cover = "https://c.jpg"; }, false, true, kCategoryImageOnly},
      {"nothing", [](auto&) {}, false, false, kCategoryOther},
      {"ai message with aov record",
       [](auto& m) {
         // AI wins over AOV: the same record without the AI result, in the first row, is
         // kCategoryAov.
         m.aovTimeLineModel = aovRecord(13, 30);
         m.isAI.set(true);
         m.aIResult.set(model::AIRecognizeResult{});
       },
       true, false, kCategoryAi},
      {"ai message with picture only",
       [](auto& m) {
         // Picture-only wins over AI: with nothing to play, the AI result does not change the
         // category.
         m.hasImage = true;
         m.isAI.set(true);
         m.aIResult.set(model::AIRecognizeResult{});
       },
       false, true, kCategoryImageOnly},
      {"aov file flag", [](auto& m) { m.isAovFile = true; m.videoUrls.set(std::vector<std::string>{"u"}); }, true,
       false, kCategoryAov},
      {"record of another alarm", [](auto& m) { m.aovTimeLineModel = aovRecord(2, 30); }, true, false, kCategoryOther},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = message();
    c.shape(*m);
    EXPECT_EQ(messageCanAttemptVideoPlayback(*m), c.playable);
    EXPECT_EQ(isPreviewOnlyTimelineMessage(*m), c.imageOnly);
    EXPECT_EQ(cloudReplayCategoryForMessage(*m), c.category);
    // The suffix follows imageOnly, not playable, so the "nothing" row, which is neither, still
    // ends in "#playable". A picture gives "D1-1709600000000#preview".
    EXPECT_EQ(messageTimelineMergeKey(*m), m->key + (c.imageOnly ? "#preview" : "#playable"));
  }
}

// Where the cover and file id of a message come from, whatever shape the detail has.
TEST(CloudMessageDetail, CoverAndFileIdReadFromEveryShape) {
  struct Case {
    const char* name;
    Json detail;
    // Set on the message itself rather than in its detail; the row with broken text shows it is
    // still found when the detail yields nothing.
    std::optional<std::string> ownCover;
    std::optional<std::string> cover, fileId;
  };
  // The rows fix the reading rules: texts are trimmed, the first image map of a list wins, "null"
  // and blank texts count as missing, and JSON inside a text is opened. The last row puts its list
  // under six nested "data" keys, which is beyond the search.
  const std::vector<Case> cases = {
      {"image map inside a list", Json::parse(R"({"details":[{"cover":" https://a.jpg "},{"cover":"https://b.jpg"}]})"),
       std::nullopt, "https://a.jpg", std::nullopt},
      {"top-level cover", Json::parse(R"({"imgUrl":"https://top.jpg","FileID":"F9"})"), std::nullopt, "https://top.jpg", "F9"},
      {"plain url only counts inside an image map", Json::parse(R"({"url":"https://plain"})"), std::nullopt, std::nullopt,
       std::nullopt},
      {"url of an image map", Json::parse(R"({"items":[{"url":"https://in-list.jpg"}]})"), std::nullopt,
       "https://in-list.jpg", std::nullopt},
      {"collection in a JSON text", Json::parse(R"({"images":"[\"null\", \"https://coll.jpg\"]"})"), std::nullopt,
       "https://coll.jpg", std::nullopt},
      {"file id of an image map in the payload text",
       Json::parse(R"({"payload":"{\"list\":[{\"d009_id\":\"X1\"}]}"})"), std::nullopt, std::nullopt, "X1"},
      {"text that is not JSON", Json("{not json"), "https://own.jpg", "https://own.jpg", std::nullopt},
      {"null texts are none", Json::parse(R"({"cover":"null","fileid":"  "})"), std::nullopt, std::nullopt, std::nullopt},
      {"key case is ignored", Json::parse(R"({"COVER":"https://upper.jpg"})"), std::nullopt, "https://upper.jpg",
       std::nullopt},
      {"image map deeper than the search", Json::parse(R"({"data":{"data":{"data":{"data":{"data":{"data":[{"cover":"x"}]}}}}}})"),
       std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = message(mapDetail(c.detail));
    m->cover = c.ownCover;
    EXPECT_EQ(readMessageImageCover(*m), c.cover);
    EXPECT_EQ(readMessageImageFileId(*m), c.fileId);
    // These messages have nothing to play, so either a cover or a file id alone is enough for
    // preview-only; the "X1" row has just the id.
    EXPECT_EQ(isPreviewOnlyTimelineMessage(*m), c.cover.has_value() || c.fileId.has_value());
  }
}

// A detail object from the cloud's day answer: its record, payload and alarm token.
TEST(CloudMessageDetail, DetailObjectRootsAreSearchedInOrder) {
  const auto record = Json::parse(R"({"did":"D1","type":"2","date":1709600000,"fileid":"FID",
      "payload":{"events":[{"thumb":"https://payload.jpg"}]}})");
  auto detail = model::MessageDetail::form(record);
  ASSERT_TRUE(detail.ok()) << detail.errorMessage;
  auto m = message(*detail.value);
  // The record has no cover of its own; this one lies in a list inside its payload, under "thumb".
  EXPECT_EQ(readMessageImageCover(*m), "https://payload.jpg");
  EXPECT_EQ(readMessageImageFileId(*m), "FID");  // the record's own id: no image map names one
  EXPECT_TRUE(isPreviewOnlyTimelineMessage(*m));
}

TEST(CloudMessageDetail, DurationFromRecordDetailAiSpanOrTen) {
  auto withRecord = message(mapDetail(Json{{"duration", 99}}));
  // The record's 42 must win over the 99 in the detail.
  withRecord->aovTimeLineModel = aovRecord(13, 42);
  EXPECT_EQ(messageTimelineDuration(*withRecord), 42);
  EXPECT_EQ(messageTimelineDuration(*message(mapDetail(Json{{"duration", "17"}}))), 17);
  // Fractions are cut off, not rounded: 7.9 gives 7.
  EXPECT_EQ(messageTimelineDuration(*message(mapDetail(Json{{"duration", 7.9}}))), 7);
  // Without a duration the span counts, 130 - 100 = 30, and its ends may mix text and number.
  EXPECT_EQ(messageTimelineDuration(*message(mapDetail(Json{{"startTime", "100"}, {"endTime", 130}}))), 30);
  auto ai = message(mapDetail(Json{{"duration", "x"}}));
  // The third and fourth members are the start and end, so the span is 215 - 200 = 15. It is
  // reached because "x" is no number.
  ai->aIResult.set(model::AIRecognizeResult{std::nullopt, std::nullopt, 200, 215, std::nullopt, std::nullopt});
  EXPECT_EQ(messageTimelineDuration(*ai), 15);
  // A span of 200 - 300 = -100 is not positive, so the default of 10 applies, as it does for a
  // message without any detail.
  auto backwards = message(mapDetail(Json{{"startTime", 300}, {"endTime", 200}}));
  EXPECT_EQ(messageTimelineDuration(*backwards), 10);
  EXPECT_EQ(messageTimelineDuration(*message()), 10);
}

TEST(CloudMessageDetail, PositiveIntegers) {
  // A fraction is cut first and then tested, so 2.7 gives 2 while 0.5 becomes 0 and is refused.
  // "9999990999999109999" has 19 digits, as many as the largest int64_t, 9223372036854775807, yet
  // exceeds it, so counting digits would not catch the overflow. 1e300 must be refused before
  // conversion, since casting it to an integer is undefined. One leading plus is allowed, but not
  // a second sign.
  const std::vector<std::pair<Json, std::optional<int64_t>>> cases = {
      {Json(5), 5},       {Json(0), std::nullopt},    {Json(-3), std::nullopt},        {Json(2.7), 2},
      {Json(0.5), std::nullopt}, {Json(" 12 "), 12}, {Json("12a"), std::nullopt},      {Json("-4"), std::nullopt},
      {Json(nullptr), std::nullopt}, {Json(true), std::nullopt}, {Json("99999999999999999999"), std::nullopt},
      {Json("9999990999999109999"), std::nullopt}, {Json("9223372036854775807"), 9223372036854775807LL},
      {Json("+7"), 7}, {Json("+-7"), std::nullopt},
      {Json(1e300), std::nullopt}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(readPositiveInt(value), expected) << value.dump();
}

// Text from the cloud is parsed only when it is small and shallow enough.
TEST(CloudMessageDetail, DecodeKeepsDeepOrBrokenTextAsText) {
  // Json built from a string holds that string unparsed, so an object here proves that the
  // function did the parsing, blanks around it included.
  EXPECT_TRUE(decodeMessageDetailValue(Json(" {\"a\":1} ")).is_object());
  EXPECT_TRUE(decodeMessageDetailValue(Json("[1,2]")).is_array());
  EXPECT_TRUE(decodeMessageDetailValue(Json("{broken")).is_string());
  // Well-formed JSON of only 10,000 characters, so its 5000 levels of nesting are what keeps it a
  // text.
  EXPECT_TRUE(decodeMessageDetailValue(Json(std::string(5000, '[') + std::string(5000, ']'))).is_string());
  // The opposite case: one flat array of 307,204 characters, kept as text for its size alone.
  const std::string huge = "[\"" + std::string(300 * 1024, 'a') + "\"]";
  EXPECT_TRUE(decodeMessageDetailValue(Json(huge)).is_string());
}

}  // namespace
}  // namespace pages::cloud_play
