// The pure rules of the connection and the camera command layer: connect modes, the
// random password, the creation pass, free texts in commands, log masking and the
// date format by language.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTest>
#include <regex>
#include <set>

#include "core/fake_clock.h"
#include "device/camera_device/camera_device.h"
#include "device/camera_device/connect_mode.h"
#include "device/camera_device/lifecycle_observer.h"
#include "device/commands/wakeup_command.h"
#include "device/cgi_builder.h"
#include "device/commands/camera_command.h"
#include "device/commands/light_commands.h"
#include "device/p2p_device/command_text.h"
#include "device/p2p_device/p2p_command.h"
#include "device/p2p_device/p2p_connect.h"
#include "device/records/status_result.h"
#include "device/scoped_device_state.h"
#include "fake_p2p_plugin.h"
#include "scripted_session.h"
#include "platform/platform_messenger.h"

namespace device {
namespace camera_command_test {

TEST(ConnectModeTest, RulesInOrder) {
  struct Case {
    const char* name;
    ConnectModeFacts facts;
    std::array<int, 4> modes;  // rounds 0..3
  };
  auto virt = [](std::optional<std::string> clientId) {
    ConnectModeFacts f;
    f.isVirtualId = true;
    f.clientId = std::move(clientId);
    return f;
  };
  ConnectModeFacts plainId;
  plainId.clientId = "QXME0001";
  ConnectModeFacts lowPower = virt("ABCD0001");
  lowPower.lowPowerFlag = 1;
  ConnectModeFacts asleep = virt("ABCD0001");
  asleep.asleep = true;
  ConnectModeFacts model = virt("ABCD0001");
  model.model = "QRT8";
  const Case cases[] = {
      {"not a virtual id", plainId, {126, 126, 126, 126}},
      {"no client id", virt(std::nullopt), {126, 126, 126, 126}},
      {"QXME", virt("QXME0001"), {123, 123, 123, 123}},
      {"KQTK", virt("KQTK0001"), {122, 122, 122, 122}},
      {"QXTL", virt("QXTL0001"), {126, 126, 123, 123}},
      {"QXLL", virt("QXLL0001"), {126, 126, 123, 123}},
      {"QXIA", virt("QXIA0001"), {126, 126, 123, 123}},
      {"QXGG", virt("QXGG0001"), {123, 123, 123, 123}},
      {"QXGS", virt("QXGS0001"), {123, 123, 123, 123}},
      {"KQGG", virt("KQGG0001"), {123, 123, 123, 123}},
      {"model", model, {123, 123, 123, 123}},
      {"low power", lowPower, {123, 123, 123, 123}},
      {"asleep", asleep, {123, 123, 123, 123}},
      {"no rule", virt("ABCD0001"), {126, 126, 123, 0}},
  };
  for (const Case& c : cases)
    for (int round = 0; round < 4; ++round)
      EXPECT_EQ(connectModeFor(round, c.facts), c.modes[static_cast<size_t>(round)]) << c.name << " round " << round;
  EXPECT_TRUE(takesLastOwnFamilyTry("QXTL0001"));
  EXPECT_TRUE(takesLastOwnFamilyTry("QXLL0001"));
  EXPECT_FALSE(takesLastOwnFamilyTry("QXIA0001"));
  EXPECT_FALSE(takesLastOwnFamilyTry(std::nullopt));
}

TEST(RandomPasswordTest, LowerCaseHexOfEightToSeventeenDigits) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string password = CameraDevice::getRandomPassword();
    EXPECT_TRUE(std::regex_match(password, std::regex("[0-9a-f]{8,17}"))) << password;
    seen.insert(password);
  }
  EXPECT_GT(seen.size(), 190u);
}

TEST(VerbatimTextTest, FreeTextGoesInUnchangedOrTheCommandIsNotBuilt) {
  EXPECT_EQ(CgiBuilder("set_alias.cgi").verbatim("alias", "front door/ü").build(), "set_alias.cgi?alias=front door/ü&");
  for (const std::string& bad : std::vector<std::string>{"a&b", "a#1", "a\rb", "a\nb", std::string("a\0b", 3)})
    EXPECT_FALSE(CgiBuilder("set_alias.cgi").verbatim("alias", bad).build()) << bad;
}

TEST(RedactTest, BindingBodyAndSecretsNeverReachALog) {
  const std::string body = R"({"authkey":"AK","security":"v1.abc","A":"1","D":"-1","U":"7","name":"nvr"})";
  const std::string masked = redactForLog("set_ipc_binding_info.cgi?binding_body=" + body + "&");
  EXPECT_EQ(masked, "set_ipc_binding_info.cgi?binding_body=****&");
  const std::string users = redactForLog("set_users.cgi?pwd_change_realtime=1&user3=admin&pwd3=9f3a2&app_id=7&");
  EXPECT_EQ(users.find("9f3a2"), std::string::npos);
  EXPECT_EQ(redactForLog("tam9_authentication.cgi?loginAccount=7&loginToken=tok-7&").find("tok-7"), std::string::npos);
}

TEST(DateFormatTest, ByLanguage) {
  const std::pair<const char*, int> cases[] = {{"zh", 0}, {"ko", 0}, {"en", 1}, {"it", 2},
                                               {"pl", 2}, {"pt", 0}, {"", 0}};
  for (const auto& [language, format] : cases) EXPECT_EQ(dateFormatForLanguage(language), format) << language;
}

StatusResult record(const std::string& text) {
  const std::string reply = "var result=0;\r\n" + text;
  return StatusResult::fromReply(CommandResult{true, 0x6001, std::vector<uint8_t>(reply.begin(), reply.end()), -1});
}

class CreationPassTest : public ::testing::Test {
 protected:
  testsupport::ScopedSessionTable sessionTable_;  // declared first: ends after the device
  std::shared_ptr<CameraDevice> device_ = CameraDevice::create("PASS1", "PASS1", "pw", "C1", "1.0");
  CameraCommand& admin() { return *device_->layer<CameraCommand>(); }
  bool has(FeatureSlot slot) { return admin().slot(slot) != nullptr; }
};

TEST_F(CreationPassTest, RowsByStatusValues) {
  using F = FeatureSlot;
  struct Case {
    const char* status;
    std::vector<F> present;
    std::vector<F> absent;
  };
  const Case cases[] = {
      {"", {F::motorCommand, F::passwordCommand, F::replyCommand, F::multipleZoomCommand, F::checkIntervalCommand,
            F::temperatureControlCommand, F::vehicleDetectionCommand, F::humidityControlCommand,
            F::recordModeCommand, F::videoAdjustCommand},
       {F::lightCommand, F::sirenCommand, F::powerCommand, F::debounceCommand}},
      {"var haveMotor=0;", {}, {F::motorCommand}},
      {"var hardwareTestFunc=44;", {F::lightCommand, F::sirenCommand, F::laserCommand}, {F::redBlueLightCommand}},
      {"var support_low_power=3;", {F::powerCommand, F::dvrCommand, F::workModeV2Command}, {}},
      {"var support_low_power=1;", {F::powerCommand, F::workModeV2Command}, {F::dvrCommand}},
      {"var support_low_power=1;var support_mode_switch=1;", {F::dvrCommand}, {}},
      {"var support_fix_sensor=2;", {}, {F::fixedSensorCommand}},
      {"var support_fix_sensor=1;", {F::fixedSensorCommand}, {}},
      {"var support_WhiteLed_Ctrl=0;var nightlight=1;", {F::whiteLedCommand}, {}},
      {"var support_pininpic=0;var support_mutil_sensor_stream=2;", {F::qiangQiuCommand}, {}},
      {"var support_led_hidden_mode=1;var lamp_remind=0;", {F::ledCommand, F::lampCommand}, {}},
      {"var debounce_support=1;var support_4G_module=1;", {F::debounceCommand, F::mobileCommand}, {}},
      // A flag that is not a number: its row does not match, later rows still run.
      {"var support_privacy_pos=abc;var support_fire_smoke=1;var support_rgb_led=1;",
       {F::fireSmokeCommand, F::ledRgbCommand, F::videoAdjustCommand}, {F::privacyPositionCommand}},
  };
  for (const Case& c : cases) {
    CameraDevice::clearSessionTable();
    device_ = CameraDevice::create("PASS1", "PASS1", "pw", "C1", "1.0");
    admin().cameraCommand(record(c.status));
    for (F slot : c.present) EXPECT_TRUE(has(slot)) << c.status << " slot " << static_cast<int>(slot);
    for (F slot : c.absent) EXPECT_FALSE(has(slot)) << c.status << " slot " << static_cast<int>(slot);
  }
}

TEST_F(CreationPassTest, ASecondPassNeverReplacesAnObject) {
  admin().cameraCommand(record("var hardwareTestFunc=8;"));
  SirenCommand* first = admin().sirenCommand();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->className(), "SirenCommand");
  EXPECT_EQ(admin().slot(FeatureSlot::laserCommand), nullptr);
  admin().cameraCommand(record("var hardwareTestFunc=40;"));
  EXPECT_EQ(admin().sirenCommand(), first);
  ASSERT_TRUE(admin().slot(FeatureSlot::laserCommand));
  EXPECT_EQ(admin().slot(FeatureSlot::laserCommand)->className(), "LaserCommand");
}

}  // namespace camera_command_test
}  // namespace device

namespace device {
namespace camera_command_test {

class LifecycleTest : public ::testing::Test {
 protected:
  testsupport::ScopedSessionTable sessionTable_;
};

TEST_F(LifecycleTest, ANewerSessionOfTheIdStopsTheOlderOnesTimerAndReactions) {
  auto first = CameraDevice::create("LIFE1", "LIFE1", "pw", "C1", "1.0");
  EXPECT_TRUE(first->wakeupTimer.isActive());
  EXPECT_EQ(first->statusPeriod(), std::chrono::seconds(3));
  EXPECT_TRUE(first->layer<AppLifecycleObserver>()->observing());
  auto second = CameraDevice::create("LIFE1", "LIFE1", "pw", "C1", "1.0");
  EXPECT_FALSE(first->wakeupTimer.isActive());
  EXPECT_FALSE(first->layer<AppLifecycleObserver>()->observing());
  EXPECT_TRUE(second->wakeupTimer.isActive());
  EXPECT_EQ(CameraDevice::sessionInTable("LIFE1"), second);
  // The older session's pause reaches it no more.
  first->layer<AppLifecycleObserver>()->report(AppLifecycleState::paused);
  EXPECT_FALSE(first->isBack);
}

TEST_F(LifecycleTest, WakeReportsSetTheStatusPeriod) {
  auto device = CameraDevice::create("LIFE2", "LIFE2", "pw", "C1", "1.0");
  device->setConnectState(CameraConnectState::connected);
  device->_wakeupStateListener(*device, DeviceWakeupState::online);
  EXPECT_EQ(device->statusPeriod(), std::chrono::seconds(45));
  EXPECT_EQ(device->connectState(), CameraConnectState::connected);  // nothing else for a connected session
  device->_wakeupStateListener(*device, DeviceWakeupState::sleep);
  EXPECT_EQ(device->statusPeriod(), std::chrono::seconds(45));
  device->_wakeupStateListener(*device, DeviceWakeupState::offline);
  EXPECT_EQ(device->statusPeriod(), std::chrono::seconds(3));
  device->_wakeupStateListener(*device, std::nullopt);
  EXPECT_EQ(device->statusPeriod(), std::chrono::seconds(3));
}

}  // namespace camera_command_test
}  // namespace device

namespace device {
namespace camera_command_test {

// Replies the device might give, from a scripted plugin.
class FeatureReplyTest : public testing::ScriptedSession {};

TEST_F(FeatureReplyTest, FieldsChangeOnlyOnAcceptedReadableReplies) {
  LightCommand* light = device_->layer<CameraCommand>()->lightCommand();
  SirenCommand* siren = device_->layer<CameraCommand>()->sirenCommand();
  ASSERT_TRUE(light && siren);
  light->lightMode = 1;
  // "result" 0 with a mode that is not a number: false, the field kept, nothing thrown.
  EXPECT_FALSE(answered(light->controlLightMode(2), "var cmd=2108;\r\nvar command=1;\r\nvar result=0;\r\nvar lightMode=abc;\r\n"));
  EXPECT_EQ(light->lightMode, 1);
  EXPECT_TRUE(answered(light->getLightSirenMode(), "var cmd=2108;\r\nvar command=0;\r\nvar result=0;\r\nvar lightMode=2;\r\n"));
  EXPECT_EQ(light->lightMode, 2);
  // The device reports the mode after the change, which need not be the one asked for.
  EXPECT_TRUE(answered(siren->controlSirenMode(true), "var cmd=2108;\r\nvar command=1;\r\nvar result=0;\r\nvar sirenMode=0;\r\n"));
  EXPECT_FALSE(siren->sirenMode);
  siren->sirenMode = true;
  EXPECT_FALSE(answered(siren->controlSirenMode(false), "var cmd=2108;\r\nvar command=1;\r\nvar result=-1;\r\nvar sirenMode=0;\r\n"));
  EXPECT_TRUE(siren->sirenMode);
  // Without its name in the reply the flag reads false.
  EXPECT_TRUE(answered(siren->getLightSirenMode(), "var cmd=2108;\r\nvar command=0;\r\nvar result=0;\r\n"));
  EXPECT_FALSE(siren->sirenMode);
}

}  // namespace camera_command_test
}  // namespace device
