// Loading fixtures: defaults, NVR channel cameras, and the errors a bad file gives.
#include <gtest/gtest.h>

#include "fixture.h"
#include "p2p/p2p_types.h"

namespace camsim {
namespace {

using nlohmann::ordered_json;

// Checks how fixture JSON becomes devices: which defaults fill the gaps, how an NVR's channel
// cameras are named and found, and which message a bad file gives. The tests call loadFixture on
// JSON text and look at the devices directly, with no simulator or session running. Parsing into
// ordered_json matters, because the order of the status keys is part of what is checked.
TEST(FixtureTest, DevicesWithDefaultsAndChannels) {
  const auto fixture = loadFixture(ordered_json::parse(R"({"devices": [
    {"id": "CAM1", "password": "pw", "status": {"zeta": "1", "alpha": 2}},
    {"id": "BAT1", "kind": "battery", "wake_state": "deepsleep", "encoding": "gbk", "current_users": 3},
    {"id": "NVR1", "kind": "nvr", "channels": [{"status": {"alias": "door"}}, {"chn": 5, "id": "CUSTOM"}]}
  ]})"));
  ASSERT_EQ(fixture.devices.size(), 3u);
  const auto cam = fixture.find("CAM1");
  ASSERT_TRUE(cam);
  EXPECT_EQ(cam->config().kind, DeviceKind::Camera);
  EXPECT_EQ(cam->password(), "pw");
  EXPECT_EQ(cam->config().maxUsers, 4);
  EXPECT_EQ(cam->config().wakeState, P2P_WAKE_ONLINE);
  EXPECT_FALSE(cam->config().gbk);
  // Status values keep the fixture's order; numbers become decimal text.
  const ValueList expected{{"zeta", "1"}, {"alpha", "2"}};
  EXPECT_EQ(cam->statusValues(), expected);

  const auto battery = fixture.find("BAT1");
  EXPECT_EQ(battery->config().wakeState, P2P_WAKE_DEEPSLEEP);
  EXPECT_TRUE(battery->config().gbk);
  EXPECT_EQ(battery->config().currentUsers, 3);

  const auto nvr = fixture.find("NVR1");
  ASSERT_TRUE(nvr->isNvr());
  ASSERT_EQ(nvr->channels().size(), 2u);
  // A channel without "chn" or "id" takes its position as its number and the NVR's id plus "_0" as
  // its name. The second entry sets both itself, so it is found under 5 and not under 1.
  EXPECT_EQ(nvr->channel(0)->id(), "NVR1_0");
  EXPECT_EQ(nvr->channel(5)->id(), "CUSTOM");
  EXPECT_EQ(fixture.find("NVR1_0"), nvr->channel(0));  // channel cameras are found by id too
}

// The fixture's "durations" are every device's, NVR channels included; the others keep
// their real lengths.
TEST(FixtureTest, DurationsOfTheFixtureAreEveryDevicesOwn) {
  // The channel list has one entry but channel_count is 2, so the loader adds the second camera,
  // NVR1_1. Generated channels must get the durations like listed ones.
  const auto fixture = loadFixture(ordered_json::parse(R"({"devices": [
    {"id": "CAM1"}, {"id": "NVR1", "kind": "nvr", "channels": [{}], "channel_count": 2}
  ], "durations": {"calibrationMs": 300, "wakeDelayMs": 50}})"));
  for (const char* id : {"CAM1", "NVR1", "NVR1_0", "NVR1_1"}) {
    ASSERT_TRUE(fixture.find(id)) << id;
    EXPECT_EQ(fixture.find(id)->duration("calibrationMs"), std::chrono::milliseconds(300)) << id;
    EXPECT_EQ(fixture.find(id)->duration("wakeDelayMs"), std::chrono::milliseconds(50)) << id;
    // The fixture does not mention diskFormatMs, so its 1500 ms shows that an override of some
    // durations leaves the others at their defaults.
    EXPECT_EQ(fixture.find(id)->duration("diskFormatMs"), std::chrono::milliseconds(1500)) << id;
  }
}

TEST(FixtureTest, BadFixturesNameTheProblem) {
  struct Case {
    const char* json;
    // A fragment expected somewhere in the error, so the wording around it may change. It names
    // the key or the kind of mistake that a fixture's writer has to find.
    const char* message;
  } cases[] = {
      {R"({})", "\"devices\""},
      {R"({"devices": [{"kind": "camera"}]})", "\"id\" is missing"},
      {R"({"devices": [{"id": "A"}, {"id": "A"}]})", "twice"},
      {R"({"devices": [{"id": "A", "kind": "toaster"}]})", "unknown kind"},
      {R"({"devices": [{"id": "A", "encoding": "latin1"}]})", "encoding"},
      {R"({"devices": [{"id": "A", "channels": []}]})", "only an nvr"},
      {R"({"devices": [{"id": "A", "max_users": "four"}]})", "wrong type"},
      {R"({"devices": [{"id": "A", "wake_state": "dozing"}]})", "wake_state"},
      {R"({"devices": [{"id": "N", "kind": "nvr", "channels": [{"chn": 1}, {"chn": 1}]}]})", "twice"},
      {R"({"devices": [], "durations": [300]})", "\"durations\" is not an object"},
      {R"({"devices": [], "durations": {"rebootMs": 300}})", "no duration named \"rebootMs\""},
      {R"({"devices": [], "durations": {"calibrationMs": -1}})", "\"calibrationMs\" needs a whole number"},
  };
  for (const auto& c : cases) {
    try {
      loadFixture(ordered_json::parse(c.json));
      // Reached when loadFixture did not throw. ADD_FAILURE records the failure without leaving
      // the loop, so the remaining cases still run.
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace camsim
