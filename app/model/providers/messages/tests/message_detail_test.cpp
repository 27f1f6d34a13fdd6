// The alarm record parser, the type table and the confirm normaliser.
#include <gtest/gtest.h>

#include "model/providers/messages/message_detail.h"
#include "model/providers/messages/message_type_normalizer.h"
#include "model/providers/messages/message_type_table.h"

namespace model {
namespace message_detail_test {

using Json = MessageJson;

// Uses EXPECT because ASSERT needs a function returning void. A refused record gives a null
// pointer after the failure has been noted with the parser's message and the record's text.
std::shared_ptr<MessageDetail> parse(const Json& record) {
  auto detail = MessageDetail::form(record);
  EXPECT_TRUE(detail.ok()) << detail.errorMessage << " " << record.dump();
  return detail.ok() ? *detail.value : nullptr;
}

// The table's own helper sits in an unnamed namespace and cannot be reached from here.
constexpr int64_t bit(int n) { return int64_t{1} << n; }

TEST(MessageTypeTable, EveryRuleInItsOrder) {
  struct Case {
    const char* type;
    const char* dz;
    int64_t value;
    const char* key;
  };
  // Pairs with one dz and different types pin down the order: bK/101 gives 1 but IPC/101 gives 4,
  // and GS1/127 gives bit 51 but IPC/127 bit 52. BK/18 shows a BK record falling through to the
  // rows for any type, and IPC/156 shows a code that exists only for another type.
  const Case cases[] = {
      {"bK", "101", 1, "移动侦测报警"},
      {"BK", "102", 4, "低电报警"},
      {"IPC", "101", 4, "低电报警"},
      {"BK", "18", 1, "移动侦测报警"},
      {"", "23", 4, "低电报警"},
      {"", "100", 2, "运动侦测报警"},
      {"", "138", 2, "运动侦测报警"},
      {"", "105", 16, "有人在门口逗留"},
      {"", "108", 32, "有人经过门口"},
      {"", "6", 64, "强拆报警"},
      {"", "1x", 8, "有访客按门铃"},
      {"", "44", 128, "识别到陌生人脸"},
      {"", "37", 256, "人形侦测"},
      {"", "40", 2052, "哭声侦测"},
      {"", "25", 512, "进入物理遮挡"},
      {"", "32", 1024, "退出物理遮挡"},
      {"", "48", 2048, "一键呼叫(未接听)"},
      {"", "49", bit(32), "一键呼叫(已接听)"},
      {"", "109", 8192, "发生火灾报警"},
      {"", "110", 16384, "发生烟雾报警"},
      {"", "traffic_expired", bit(26), "流量提醒"},
      {"", "traffic_near_expiry", bit(27), "流量提醒"},
      {"", "111", bit(15), "发生区域入侵报警"},
      {"", "117", bit(21), "发现有人员离开岗位"},
      {"", "121", bit(25), "有包裹滞留"},
      {"", "122", bit(28), "发生区域入侵报警"},
      {"", "125", bit(35), "发现电动车进入"},
      {"", "126", bit(42), "SOS紧急呼叫(未接听)"},
      {"", "130", bit(44), "训鸟计划已开始"},
      {"", "161", bit(31), "一键呼叫(已挂断)"},
      {"", "AI-bird", bit(33), "鸟类识别"},
      {"server", "traffic_percent", bit(36), "流量提醒"},
      {"server", "traffic_package_expired", bit(39), "流量提醒"},
      {"IPC", "traffic_percent", -1, "未知"},
      {"", "200", bit(46), "普通人脸检测"},
      {"", "170", bit(50), "NVR硬盘异常"},
      {"GS1", "127", bit(51), "火灾报警"},
      {"GS1", "", bit(51), "火灾报警"},
      {"IPC", "127", bit(52), "烟火输入告警"},
      {"", "129", 2050, "温度异常"},
      {"", "134", 1034, "车辆检测"},
      {"", "139", bit(54), "车辆检测"},
      {"10", "156", 2054, "定时提醒"},
      {"IPC", "156", -1, "未知"},
      {"10", "137", -1, "未知"},
      {"10", "145", -1, "未知"},
      {"", "", -1, "未知"},
  };
  for (const Case& c : cases) {
    const auto match = messageTypeOf(c.type, c.dz);
    EXPECT_EQ(match.type.value, c.value) << c.type << "/" << c.dz;
    EXPECT_EQ(match.displayKey, c.key) << c.type << "/" << c.dz;
    // The display keys live in two places, the rows and MessageType::typeNameKey, so a changed
    // name has to be changed in both. Unknown results are left out of this comparison.
    if (c.value != -1) {
      EXPECT_EQ(MessageType::typeNameKey(c.value), c.key) << "the names table agrees: " << c.dz;
    }
  }
}

TEST(MessageTypeTable, ConfirmNormaliserAnswersOnlyAnsweredCalls) {
  EXPECT_EQ(normalizeMessageTypeForConfirm(MessageType(2048), true).value, bit(32));
  // No row of the type table gives bit 43, so a record's dz code alone never leads to this type.
  EXPECT_EQ(normalizeMessageTypeForConfirm(MessageType(bit(42)), true).value, bit(43));
  EXPECT_EQ(normalizeMessageTypeForConfirm(MessageType(2048), false).value, 2048);
  EXPECT_EQ(normalizeMessageTypeForConfirm(MessageType(8), true).value, 8) << "a ring keeps its type";
}

TEST(MessageDetailForm, OlderRecords) {
  // The code "1" has no row in the type table; the parser turns it into "1x", which gives type 8.
  const auto ring = parse(Json{{"uid", "D1"}, {"dz", "1"}, {"date", 1700000000}});
  EXPECT_EQ(ring->dz, "1x");
  EXPECT_EQ(ring->messageType().value, 8);
  EXPECT_EQ(ring->call_id, "") << "no payload: the empty call id";
  EXPECT_FALSE(ring->chn()) << "no payload, no channel";

  // The action replaces the dz code, so 48 is not seen as a call here. Without a date the time is
  // 0.
  const auto confirm = parse(Json{{"uid", "D1"}, {"action", "confirm"}, {"dz", "48"}, {"uniqueId", "u-1"}});
  EXPECT_EQ(confirm->dz, "confirm");
  EXPECT_EQ(confirm->timeMs, 0);

  // One instant written twice, as a number in seconds and as text in milliseconds. 1700000000 is
  // multiplied by 1000, while 1700000000000 is taken as it is.
  const auto seconds = parse(Json{{"uid", "D1"}, {"date", 1700000000}});
  const auto millis = parse(Json{{"uid", "D1"}, {"date", "1700000000000"}});
  EXPECT_EQ(seconds->timeMs, 1700000000000);
  EXPECT_EQ(seconds->dateTime, millis->dateTime);
  EXPECT_TRUE(*seconds == *millis);
  // Details that compare equal must hash alike, or an unordered container would keep both.
  EXPECT_EQ(std::hash<MessageDetail>{}(*seconds), std::hash<MessageDetail>{}(*millis));

  const Json inner = Json{{"ch", 2}, {"duration", "12"}, {"fileid", "f-9"}, {"call_id", "c-1"}};
  // The inner text is wrapped in a JSON string and dumped again, so the first decoding gives only
  // a string and the second gives the object. The duration arrives as text and comes out as the
  // number 12.
  const auto twice = parse(Json{{"uid", "N1"}, {"type", "nvr"}, {"payload", Json(inner.dump()).dump()}, {"date", 1}});
  EXPECT_EQ(twice->chn(), 2) << "payload decoded twice";
  EXPECT_EQ(twice->duration, 12);
  EXPECT_EQ(twice->fileid(), "f-9");
  EXPECT_EQ(twice->call_id, "c-1");
  // A payload without a channel gives -1, unlike a record without any payload, which gives no
  // channel at all.
  const auto noChannel = parse(Json{{"uid", "N1"}, {"payload", Json::object()}});
  EXPECT_EQ(noChannel->chn(), -1);

  // The token arrives as JSON text here and is parsed into an object; the newer record below
  // carries it as an object already.
  const auto token = parse(Json{{"uid", "D"}, {"alarmToken", R"({"k":1})"}, {"d009_id", "d9"}, {"file_type", "mp4"}});
  ASSERT_TRUE(token->alarmToken);
  EXPECT_EQ((*token->alarmToken)["k"], 1);
  EXPECT_EQ(token->d009Id(), "d9");
  EXPECT_EQ(token->fileType, "mp4");
}

TEST(MessageDetailForm, NewerRecords) {
  // The version "4.0" selects the other set of names: did, PM_id, eventId and timestamp. Numbers
  // in groupId and startTime turn into text. The action, the fileid and the channel inside the
  // payload are there to show that this format does not read them.
  const auto detail = parse(Json{{"v", "4.0"},
                                 {"did", "D4"},
                                 {"PM_id", "10"},
                                 {"eventId", "137"},
                                 {"timestamp", "1700000000"},
                                 {"groupId", 77},
                                 {"startTime", 5},
                                 {"endTime", "9"},
                                 {"alarmToken", {{"a", 1}}},
                                 {"payload", R"({"ch":3})"},
                                 {"action", "confirm"},
                                 {"fileid", "ignored"}});
  EXPECT_EQ(detail->timeMs, 1700000000000);
  EXPECT_EQ(detail->groupId, "77");
  EXPECT_EQ(detail->startTime, "5");
  EXPECT_EQ(detail->endTime, "9");
  EXPECT_EQ(detail->type, "10");
  EXPECT_FALSE(detail->action) << "the newer format has no action";
  EXPECT_FALSE(detail->fileid());
  EXPECT_FALSE(detail->chn());
  EXPECT_TRUE(detail->payload);
  // Without a timestamp the time comes from startTime, which is in milliseconds already and so is
  // not multiplied.
  const auto fromStart = parse(Json{{"v", "4.0"}, {"did", "D4"}, {"startTime", "1700000000123"}});
  EXPECT_EQ(fromStart->timeMs, 1700000000123);
}

TEST(MessageDetailForm, BirdBlockListsEachTypeOnce) {
  // The sparrow appears in both frames but must be listed once, and the types keep the order of
  // first sight. The second frame lacks a time and two elements lack a score, which must not fail
  // the record.
  const Json bird = {{"width", 640},
                     {"heigt", 480},
                     {"frames", Json::array({Json{{"time", 1},
                                                  {"elements", Json::array({Json{{"type", "sparrow"}, {"score", 0.9}},
                                                                            Json{{"type", "crow"}}})}},
                                             Json{{"elements", Json::array({Json{{"type", "sparrow"}, {"x", 3}}})}}})}};
  const auto detail = parse(Json{{"uid", "B"}, {"dz", "AI-detecd"}, {"payload", Json{{"AI-detecd", bird}}}});
  ASSERT_TRUE(detail->birdDetecd);
  EXPECT_EQ(detail->birdDetecd->frames.size(), 2u);
  EXPECT_EQ(detail->birdDetecd->types, (std::vector<std::string>{"sparrow", "crow"}));
  EXPECT_EQ(detail->messageType().value, bit(33));
}

TEST(MessageDetailForm, FieldsOfAnotherKindFailTheRecord) {
  // Each record has one field of the wrong kind, and that alone refuses the whole record. The
  // limits are narrow: a channel must be a number although a duration may be text, a duration of
  // 1.5 is refused, an alarm token must hold an object and not an array, and eventId must be text
  // although groupId may be a number. The last case is a record that is no object at all.
  const Json bad[] = {
      Json{{"uid", 7}},
      Json{{"uid", "D"}, {"date", "soon"}},
      Json{{"uid", "D"}, {"payload", "not json"}},
      Json{{"uid", "D"}, {"payload", 5}},
      Json{{"uid", "D"}, {"payload", Json{{"ch", "2"}}}},
      Json{{"uid", "D"}, {"payload", Json{{"duration", 1.5}}}},
      Json{{"uid", "D"}, {"alarmToken", "[1]"}},
      Json{{"v", "4.0"}, {"eventId", 137}},
      Json{{"uid", "D"}, {"payload", Json{{"AI-detecd", Json{{"frames", Json::array({Json{{"elements", 1}}})}}}}}},
      Json::array(),
  };
  for (const Json& record : bad) EXPECT_FALSE(MessageDetail::form(record).ok()) << record.dump();
}

TEST(MessageDetailForm, TextForm) {
  auto detail = parse(Json{{"uid", "D"}, {"type", "BK"}, {"dz", "100"}, {"cover", "c"}, {"date", 0}});
  detail->setConfirm(true);
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // text begins this way. The date that follows is left unchecked.
  EXPECT_EQ(detail->toString().rfind("did:D,type:BK,fileId:null,d009Id:null,dz:100,dateTime:", 0), 0u);
  // The cover is given only as "not null" and its text does not appear, while absent fields such
  // as fileId print as null.
  EXPECT_NE(detail->toString().find(",cover:not null,confirm:true"), std::string::npos);
}

}  // namespace message_detail_test
}  // namespace model
