/*
 * Pins down how the operation, push and AI agent configurations read JSON and write it back. Each
 * test feeds objects with absent, null or wrongly typed fields to fromJson, which returns none on
 * a type error, and compares the dumped text of what was accepted. Because whole strings are
 * compared, a changed default, key name or key order fails here.
 */
#include <gtest/gtest.h>

#include "model/records/ai_agent_model.h"
#include "model/records/device_configs.h"

namespace model::testing {
namespace {

using nlohmann::json;

TEST(OperationConfigTest, DefaultsRoundTripAndTypeRule) {
  // An empty object is valid input and leaves the defaults in place, which are not uniformly zero:
  // speeds are 12, free days -2 and some lengths -1.
  const auto defaults = DeviceOperationConfig::fromJson(json::object());
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->toJson().dump(),
            R"({"deviceConfig":0,"cellBanner":0,"bottomBanner":0,"alarmPictureShow":-1,"alarmVideoSeconds":-1,)"
            R"("alarmVideoSpeed":12,"cloudVideoSeconds":-1,"cloudVideoSpeed":12,"cloudFreeDaysOutside":-2,)"
            R"("cloudFreeDaysInside":-2,"cloudMessageTips":0,"tfListShow":1,"tfBanner":0,"tfVideoSpeed":12,)"
            R"("logPopUp":0,"localPlaybackActGuide":0})");
  // A null counts as absent, so tfBanner falls back to its default 0 instead of failing the read.
  const auto set = DeviceOperationConfig::fromJson(json{{"deviceConfig", 1}, {"cloudFreeDaysInside", 7}, {"tfBanner", nullptr}});
  EXPECT_EQ(set->deviceConfig, 1);
  EXPECT_EQ(set->cloudFreeDaysInside, 7);
  EXPECT_EQ(set->tfBanner, 0);
  EXPECT_EQ(DeviceOperationConfig::fromJson(json::parse(set->toJson().dump())), set);
  std::string error;
  EXPECT_FALSE(DeviceOperationConfig::fromJson(json{{"alarmVideoSpeed", "12"}}, &error));
  EXPECT_EQ(error, "wrong type: alarmVideoSpeed");
  EXPECT_FALSE(DeviceOperationConfig::fromJson(json{{"logPopUp", 1.5}}));
  // 2^63 is one more than the largest int64_t; it is refused rather than wrapped to a negative
  // number. The fraction 1.5 above is likewise not truncated.
  EXPECT_FALSE(DeviceOperationConfig::fromJson(json{{"logPopUp", uint64_t{1} << 63}}));
  EXPECT_FALSE(DeviceOperationConfig::fromJson(json("x")));
}

TEST(PushConfigTest, WritesPresentKeysAndAppAlways) {
  // Two keys are written even when nothing was read: key as null and app as true. The others
  // appear only if they had a value.
  EXPECT_EQ(PushConfigModel::fromJson(json::object())->toJson().dump(), R"({"key":null,"app":true})");
  EXPECT_EQ(PushConfigModel::fromJson(json{{"key", "k1"}})->toJson().dump(), R"({"key":"k1","app":true})");
  // The expected order is the writer's own. A plain json object sorts its keys alphabetically, so
  // the input order can't leak into the output.
  const json full{{"plname", "p"}, {"sms", false}, {"voice", true}, {"email", false}, {"app", false},
                  {"wechat", true}, {"channelId", "c"}, {"app_beep", "b.wav"}, {"key", "k"}};
  EXPECT_EQ(PushConfigModel::fromJson(full)->toJson().dump(),
            R"({"key":"k","app_beep":"b.wav","channelId":"c","wechat":true,"app":false,"email":false,)"
            R"("voice":true,"sms":false,"plname":"p"})");
  EXPECT_FALSE(PushConfigModel::fromJson(json{{"app", "true"}}));
  EXPECT_FALSE(PushConfigModel::fromJson(json{{"key", 1}}));
  SoundConfigModel sound("D1");
  EXPECT_EQ(sound.id, "D1");
  EXPECT_FALSE(sound.deviceSoundName.value());
}

TEST(AiAgentModelTest, ReadWriteAndTypeRules) {
  const auto onlyDevice = AiAgentModel::fromJson(json{{"DeviceID", "D1"}});
  ASSERT_TRUE(onlyDevice);
  EXPECT_FALSE(onlyDevice->currentAiRole());
  EXPECT_EQ(onlyDevice->toJson().dump(), R"({"DeviceID":"D1"})");
  // The device id is written as null when absent, whereas an absent role or timbre is left out of
  // the output.
  EXPECT_EQ(AiAgentModel::fromJson(json::object())->toJson().dump(), R"({"DeviceID":null})");

  const auto nullRole = AiAgentModel::fromJson(json{{"DeviceID", "D1"}, {"CurrentAiRole", nullptr}});
  EXPECT_FALSE(nullRole->currentAiRole());
  // An empty object is still a role, with six null fields; null or a missing key means no role at
  // all.
  const auto emptyRole = AiAgentModel::fromJson(json{{"CurrentAiRole", json::object()}});
  ASSERT_TRUE(emptyRole->currentAiRole());
  EXPECT_EQ(emptyRole->currentAiRole()->toJson().dump(),
            R"({"ID":null,"Title":null,"RoleDesc":null,"Content":null,"AvatarUrl":null,"Status":null})");

  // Status takes whole and fractional numbers and keeps their form: 2 is written as 2, not 2.0. A
  // text such as "2" is refused below.
  for (const json& status : {json(2), json(2.5)}) {
    const auto agent = AiAgentModel::fromJson(json{{"CurrentAiRole", {{"Status", status}}}});
    ASSERT_TRUE(agent) << status;
    EXPECT_EQ(agent->currentAiRole()->toJson()["Status"].dump(), status.dump());
  }
  // One wrong type inside a nested role or timbre makes the whole agent unreadable, not just that
  // part.
  EXPECT_FALSE(AiAgentModel::fromJson(json{{"CurrentAiRole", {{"Status", "2"}}}}));
  EXPECT_FALSE(AiAgentModel::fromJson(json{{"CurrentAiRole", "role"}}));
  EXPECT_FALSE(AiAgentModel::fromJson(json{{"CurrentTimbre", {{"TimbreName", 3}}}}));
  EXPECT_FALSE(AiAgentModel::fromJson(json{{"DeviceID", 3}}));

  const json full{{"DeviceID", "D9"},
                  {"CurrentAiRole", {{"ID", "r"}, {"Title", "t"}, {"RoleDesc", "d"}, {"Content", "c"}, {"AvatarUrl", "u"}, {"Status", 1}}},
                  {"CurrentTimbre", {{"ID", "v"}, {"TimbreDesc", "warm"}, {"TimbreName", "Ann"}}}};
  const auto agent = AiAgentModel::fromJson(full);
  ASSERT_TRUE(agent);
  EXPECT_EQ(agent->currentTimbre()->timbreName(), "Ann");
  EXPECT_EQ(AiAgentModel::fromJsonText(agent->toJson().dump()), agent);  // written and read back
  // Broken JSON text must give none; an exception escaping from the parser would fail the test.
  EXPECT_FALSE(AiAgentModel::fromJsonText("{"));
}

}  // namespace
}  // namespace model::testing
