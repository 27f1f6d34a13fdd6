// Login verdicts of cameras and NVRs, and password changes through set_users.cgi.
#include "simulator_fixture.h"

namespace camsim::test {
namespace {

constexpr const char* kLoginFixture = R"({"devices": [
  {"id": "CAM1", "password": "pw1", "max_users": 4, "status": {"alias": "cam"}},
  {"id": "FULL1", "password": "pw1", "max_users": 4, "current_users": 5},
  {"id": "FACT1", "password": "730592", "factory_password": true},
  {"id": "ILL1", "password": "pw1", "login_result": "-4"},
  {"id": "NVR1", "kind": "nvr", "password": "npw", "max_users": 1,
   "status": {"maxdev": 16}, "channels": [{}, {}]}
]})";

class LoginTest : public SimulatorTest {
 protected:
  void SetUp() override { startWith(kLoginFixture); }

  std::string login(const std::string& deviceId, const std::string& password) {
    auto& client = connect(deviceId, false);
    client.sendLogin("admin&userId=7", password);
    return replyText(client, 0x6001);
  }
};

TEST_F(LoginTest, CameraVerdicts) {
  struct Case {
    const char* device;
    const char* password;
    const char* result;
    const char* currentUsers;
    const char* pwdfactory;
  } cases[] = {
      {"CAM1", "pw1", "0", "1", "0"},
      {"CAM1", "wrong", "-1", "<absent>", "0"},
      {"FULL1", "pw1", "0", "5", "0"},  // more users than allowed: the app decides "too many"
      {"FACT1", "730592", "0", "1", "1"},
      {"ILL1", "pw1", "-4", "<absent>", "0"},
  };
  for (const auto& c : cases) {
    const auto reply = login(c.device, c.password);
    EXPECT_EQ(valueOf(reply, "result"), c.result) << c.device;
    EXPECT_EQ(valueOf(reply, "current_users"), c.currentUsers) << c.device;
    EXPECT_EQ(valueOf(reply, "pwdfactory"), c.pwdfactory) << c.device;
    EXPECT_EQ(valueOf(reply, "realdeviceid"), c.device);
  }
  // A successful login also carries the status values.
  EXPECT_EQ(valueOf(login("CAM1", "pw1"), "alias"), "cam");
  // The password never reaches the log.
  const auto log = logText();
  EXPECT_NE(log.find("login user=admin&userId=7"), std::string::npos);
  EXPECT_EQ(log.find("pw1"), std::string::npos);
  EXPECT_EQ(log.find("wrong"), std::string::npos);
}

TEST_F(LoginTest, UsersCountLoggedInSessions) {
  EXPECT_EQ(valueOf(login("CAM1", "pw1"), "current_users"), "1");
  EXPECT_EQ(valueOf(login("CAM1", "pw1"), "current_users"), "2");
  EXPECT_EQ(valueOf(login("CAM1", "pw1"), "max_support_users"), "4");
}

TEST_F(LoginTest, FactoryPasswordReplacedBySetUsers) {
  auto& client = connect("FACT1");
  client.sendCgi("set_users.cgi?pwd_change_realtime=1&user3=admin&pwd3=n3wpass&app_id=7&");
  EXPECT_EQ(valueOf(replyText(client, 0x600E), "result"), "0");
  EXPECT_EQ(valueOf(login("FACT1", "730592"), "result"), "-1");
  const auto reply = login("FACT1", "n3wpass");
  EXPECT_EQ(valueOf(reply, "result"), "0");
  EXPECT_EQ(valueOf(reply, "pwdfactory"), "0");
  EXPECT_EQ(logText().find("n3wpass"), std::string::npos);
}

TEST_F(LoginTest, NvrVerdicts) {
  EXPECT_EQ(valueOf(login("NVR1", "bad"), "result"), "-10000");
  const auto accepted = login("NVR1", "npw");
  EXPECT_EQ(valueOf(accepted, "result"), "0");
  EXPECT_EQ(valueOf(accepted, "devtype"), "nvr");
  EXPECT_EQ(valueOf(accepted, "vuid"), "NVR1");
  EXPECT_EQ(valueOf(accepted, "maxchn"), "2");
  EXPECT_EQ(valueOf(accepted, "maxdev"), "16");
  // One user allowed: a second session while the first is logged in is refused.
  EXPECT_EQ(valueOf(login("NVR1", "npw"), "result"), "-20004");
}

}  // namespace
}  // namespace camsim::test
