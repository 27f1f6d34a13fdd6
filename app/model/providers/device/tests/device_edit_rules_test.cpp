// The fixed rules of adding, deleting and NVR relay operations.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/providers/device/add_device_rules.h"
#include "model/providers/device/local_device_rules.h"
#include "model/providers/device/nvr_relay_rules.h"

namespace model {
namespace {

// The result is 720 minus the seconds west divided by 60: -28800 gives 720 + 480 = 1200 and 3600
// gives 720 - 60 = 660. The edge lies between 1500, kept as a zone code, and 1501, which is 25
// minutes west after rounding and becomes 695.
TEST(NvrRelayRulesTest, TimeZonesAreMinutesEastPlus720) {
  struct Case {
    int64_t value;
    int64_t zone;
  };
  // Seconds west of UTC outside 0..1500; zone codes inside stay.
  for (const Case& c : {Case{-28800, 1200}, Case{0, 0}, Case{720, 720}, Case{1500, 1500}, Case{3600, 660},
                        Case{1501, 695}, Case{-19800, 1050}})
    EXPECT_EQ(nvr_relay::normalisedTimeZone(c.value), c.zone) << c.value;
  EXPECT_EQ(nvr_relay::timeZoneOfOffset(28800), 1200);   // UTC+8
  EXPECT_EQ(nvr_relay::timeZoneOfOffset(-18000), 420);   // UTC-5
  // This function takes seconds east, the opposite sign of the one above. Here 90 / 60 = 1.5
  // rounds to 2, giving 722, and -1.5 rounds to -2, giving 718; cutting off the fraction would
  // give 721 and 719.
  EXPECT_EQ(nvr_relay::timeZoneOfOffset(90), 722);       // halves away from zero
  EXPECT_EQ(nvr_relay::timeZoneOfOffset(-90), 718);
}

// By the position of MotorDirection (defined with the pan-tilt provider).
MotorDirection direction(int position) { return static_cast<MotorDirection>(position); }

TEST(NvrRelayRulesTest, MotorTable) {
  using nvr_relay::PtzMove;
  const PtzMove stop{0, 0};
  // startUp, startDown, stopUp, stopDown, vertical, stopVertical, startLeft, startRight,
  // stopLeft, stopRight, horizontal, stopHorizontal, startCircleLoop, startUpAndDownLoop,
  // startPolylineLoop, startPresetCruise, stopPresetCruise
  const std::vector<std::optional<PtzMove>> rows = {
      PtzMove{1, 0}, PtzMove{2, 0}, stop,          stop,         PtzMove{7, 2}, stop,
      PtzMove{3, 0}, PtzMove{4, 0}, stop,          stop,         PtzMove{7, 1}, stop,
      PtzMove{13, 0}, std::nullopt, std::nullopt,  PtzMove{7, 3}, stop};
  // The row index is the direction's position in the enum, so the rows must keep the enum's order.
  // An empty row is a direction for which there is no NVR move.
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto move = nvr_relay::ptzMoveOf(direction(static_cast<int>(i)));
    // Presence is compared first and stops the test on a mismatch, because the block below reads
    // rows[i] whenever a move was returned.
    ASSERT_EQ(move.has_value(), rows[i].has_value()) << i;
    if (move) {
      EXPECT_EQ(move->command, rows[i]->command) << i;
      EXPECT_EQ(move->param, rows[i]->param) << i;
    }
  }
  EXPECT_EQ(nvr_relay::directionText(direction(14)), "MotorDirection.startPolylineLoop");
  // The table ends at position 16, so 17 is the first value past it and must give no move.
  EXPECT_FALSE(nvr_relay::ptzMoveOf(direction(17)).has_value());
}

NvrListInfoModel camera(const std::string& vuid, int64_t sensors, std::string ip = "192.168.8.100") {
  return NvrListInfoModel{std::move(ip), vuid, vuid + " cam", sensors, 0};
}

TEST(NvrRelayRulesTest, MultiSensorCamerasShareAGroup) {
  const std::map<std::string, NvrListInfoModel> infos = {
      {"0", camera("A", 2)}, {"1", camera("A", 1)}, {"2", camera("B", 1)}, {"3", camera("C", 1)}};
  // Channel 0 announces two sensors, so channel 1 with the same vuid joins it as sensor 1. A group
  // is numbered by its first channel, hence 0, 0, 2, 3, and groupHeads keeps each number once.
  const auto plan = nvr_relay::planChannels(infos, 4);
  EXPECT_EQ(plan.sensor, (std::vector<int64_t>{0, 1, 0, 0}));
  EXPECT_EQ(plan.groups, (std::vector<int64_t>{0, 0, 2, 3}));
  EXPECT_EQ(nvr_relay::groupHeads(plan.groups), (std::vector<int64_t>{0, 2, 3}));
  std::vector<std::string> ids;
  for (const auto& id : plan.id) ids.push_back(id.value_or("<none>"));
  // The id is built from the vuid without the channel number, so the two channels of camera A
  // share one id. It cannot tell sensors of one camera apart.
  EXPECT_EQ(ids, (std::vector<std::string>{"A_", "A_", "B_", "C_"}));
  EXPECT_EQ(plan.noCamera, (std::vector<bool>{false, false, false, false}));
}

TEST(NvrRelayRulesTest, ChannelsWithoutCameraHaveNoStateAndKeepTheirId) {
  const std::map<std::string, NvrListInfoModel> infos = {{"0", camera("A", 1)}, {"1", camera("", 0, "")}};
  // Channel 1 has an entry with empty fields and channel 2 has no entry at all; both count as
  // having no camera. They get no id or name, which leaves the model's own in place, and both fall
  // into group 1.
  const auto plan = nvr_relay::planChannels(infos, 3);
  EXPECT_EQ(plan.noCamera, (std::vector<bool>{false, true, true}));
  EXPECT_FALSE(plan.id[1].has_value());
  EXPECT_FALSE(plan.name[2].has_value());
  EXPECT_EQ(plan.groups, (std::vector<int64_t>{0, 1, 1}));
  EXPECT_EQ(plan.sensor, (std::vector<int64_t>{0, 0, 0}));
}

TEST(AddDeviceRulesTest, FailuresMapToTheAddPageStates) {
  const std::vector<std::pair<int64_t, AddDeviceState>> rows = {
      {401, AddDeviceState::loginInfoError}, {601, AddDeviceState::loginInfoError},
      {403, AddDeviceState::deviceExists},   {404, AddDeviceState::noAction},
      {550, AddDeviceState::hasUserError},   {500, AddDeviceState::networkError},
      {-1, AddDeviceState::networkError},    {0, AddDeviceState::networkError}};
  // Codes without a row of their own, such as -1 and 0 here, end as networkError, so a failure
  // still gives the page a state.
  for (const auto& [status, state] : rows) EXPECT_EQ(add_device::stateOfFailure(status), state) << status;
}

TEST(AddDeviceRulesTest, HolderNameFallsBackFromRealNameToNameToId) {
  using nlohmann::json;
  EXPECT_EQ(add_device::holderName(json{{"realname", "Olive"}, {"name", "owner01"}}, "7"), "Olive");
  // A name of blanks counts as missing, just like null. An answer that is not an object falls
  // through to the id.
  EXPECT_EQ(add_device::holderName(json{{"realname", "  "}, {"name", "owner01"}}, "7"), "owner01");
  EXPECT_EQ(add_device::holderName(json{{"realname", nullptr}, {"name", "owner01"}}, "7"), "owner01");
  EXPECT_EQ(add_device::holderName(json{{"realname", nullptr}, {"name", nullptr}}, "7"), "7");
  EXPECT_EQ(add_device::holderName(json("not a map"), "7"), "7");
}

TEST(LocalDeviceRulesTest, ModelCodesPasswordsAndRecords) {
  EXPECT_EQ(local_device::modelCodeOf({{"sys_ver", "29.724.518.12"}}), "ZLM7");
  // The doorbell key decides by being there, even with an empty value. Without it, a version
  // starting with 29 gives the same code and 48.1.2 gives the other one.
  EXPECT_EQ(local_device::modelCodeOf({{"haveDoorBell", ""}}), "ZLM7");
  EXPECT_EQ(local_device::modelCodeOf({{"sys_ver", "48.1.2"}}), "QRT3");

  const std::string factory = "730592";
  // The cases differ from the accepted text by one property each: a letter outside the hex digits,
  // no letter at all, or too few characters.
  EXPECT_TRUE(local_device::looksEncrypted("0A1B2C3D4E5F6A7B8C9D", factory));   // 20 upper-case hex
  EXPECT_FALSE(local_device::looksEncrypted("0A1B2C3D4E5F6A7B8C9m", factory));  // holds "m"
  EXPECT_TRUE(local_device::looksEncrypted("0A1B2C3D4E5F6A7B8C9a", factory));   // "a" itself does not count
  EXPECT_FALSE(local_device::looksEncrypted("12345678901234567890", factory));   // digits only
  EXPECT_FALSE(local_device::looksEncrypted("0A1B2C3D4E5F6A7B", factory));       // 16 characters
  EXPECT_FALSE(local_device::looksEncrypted(factory, factory));

  EXPECT_TRUE(local_device::isRecordOf({{"realdeviceid", "AB1"}}, "AB1"));
  EXPECT_TRUE(local_device::isRecordOf({{"deviceid", "AB1"}}, "AB1"));
  // Ids are compared whole. AB12 and XAB1 both contain AB1 and still belong to other devices.
  EXPECT_FALSE(local_device::isRecordOf({{"realdeviceid", "AB12"}, {"deviceid", "XAB1"}}, "AB1"));

  EXPECT_FALSE(local_device::defaultAutoWakeup("ZLM7"));
  EXPECT_TRUE(local_device::defaultAutoWakeup("KX47"));
}

}  // namespace
}  // namespace model
