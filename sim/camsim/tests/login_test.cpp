// Login verdicts of cameras and NVRs, an NVR awaiting its binding, and password
// changes through set_users.cgi.
#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "device_key_cipher.h"
#include "simulator_fixture.h"

namespace camsim::test {
namespace {

// Logs in over new sessions and compares the verdict and the values that come with it, then
// changes passwords and logs in again to see which one counts. Sessions opened by a test are not
// closed in between, so the order of logins matters wherever users are counted or limited. Each
// device stands for one situation, such as a factory password or a forced verdict. The log is also
// searched for passwords, so the ones used must not occur in any other logged text.
constexpr const char* kLoginFixture = R"({"devices": [
  {"id": "CAM1", "password": "pw1", "max_users": 4, "status": {"alias": "cam"}},
  {"id": "FULL1", "password": "pw1", "max_users": 4, "current_users": 5},
  {"id": "FACT1", "password": "730592", "factory_password": true},
  {"id": "ILL1", "password": "pw1", "login_result": "-4"},
  {"id": "NVR1", "kind": "nvr", "password": "npw", "max_users": 1,
   "status": {"maxdev": 16}, "channels": [{}, {}]},
  {"id": "NVRB1", "kind": "nvr", "password": "factory-pw", "awaiting_binding": true, "max_sessions": 16}
]})";

class LoginTest : public SimulatorTest {
 protected:
  void SetUp() override { startWith(kLoginFixture); }

  // Opens a new session on each call. A successful one goes on counting as a logged-in user, so a
  // second call for the same device sees one user more.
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
  // The first row expects one user, so it has to be the first successful login on CAM1. "<absent>"
  // stands for a value the reply does not have. FULL1 reports the fixture's 5 instead of a count,
  // and ILL1's fixed verdict overrides its correct password.
  for (const auto& c : cases) {
    const auto reply = login(c.device, c.password);
    EXPECT_EQ(valueOf(reply, "result"), c.result) << c.device;
    EXPECT_EQ(valueOf(reply, "current_users"), c.currentUsers) << c.device;
    EXPECT_EQ(valueOf(reply, "pwdfactory"), c.pwdfactory) << c.device;
    // Holds for refused logins too: the reply names the device whatever the verdict.
    EXPECT_EQ(valueOf(reply, "realdeviceid"), c.device);
  }
  // A successful login also carries the status values.
  EXPECT_EQ(valueOf(login("CAM1", "pw1"), "alias"), "cam");
  // The password never reaches the log.
  const auto log = logText();
  // Shows that logins do reach the log; without this, the two searches below would also succeed on
  // an empty one.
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
  // The change counts for the next login, with no restart in between.
  EXPECT_EQ(valueOf(login("FACT1", "730592"), "result"), "-1");
  const auto reply = login("FACT1", "n3wpass");
  EXPECT_EQ(valueOf(reply, "result"), "0");
  // Was "1" with the factory password; replacing the password clears it.
  EXPECT_EQ(valueOf(reply, "pwdfactory"), "0");
  EXPECT_EQ(logText().find("n3wpass"), std::string::npos);
}

TEST_F(LoginTest, NvrVerdicts) {
  // An NVR refuses with another code than a camera's "-1". The refused session takes no user
  // place: the next login succeeds although only one user is allowed.
  EXPECT_EQ(valueOf(login("NVR1", "bad"), "result"), "-10000");
  const auto accepted = login("NVR1", "npw");
  EXPECT_EQ(valueOf(accepted, "result"), "0");
  EXPECT_EQ(valueOf(accepted, "devtype"), "nvr");
  EXPECT_EQ(valueOf(accepted, "vuid"), "NVR1");
  // The number of entries in the fixture's `channels`, while `maxdev` is taken from its `status`.
  EXPECT_EQ(valueOf(accepted, "maxchn"), "2");
  EXPECT_EQ(valueOf(accepted, "maxdev"), "16");
  // One user allowed: a second session while the first is logged in is refused.
  EXPECT_EQ(valueOf(login("NVR1", "npw"), "result"), "-20004");
}

TEST_F(LoginTest, AnNvrAwaitingItsBindingTakesItsPasswordFromTheBinding) {
  constexpr const char* kSecret = "camsim-login-test-secret";
  // The cipher's secret for this test only.
  struct ScopedSecret {
    // Stays empty when the variable was not set, so that the destructor can remove it again
    // instead of leaving an empty one. The value is copied because setenv may invalidate the
    // pointer getenv returned.
    std::optional<std::string> saved;
    ScopedSecret() {
      if (const char* value = std::getenv("CORVANE_DEVICE_KEY_SECRET")) saved = value;
      ::setenv("CORVANE_DEVICE_KEY_SECRET", kSecret, 1);
    }
    // Runs also when an assertion leaves the test early, so later tests in the process find the
    // environment as it was.
    ~ScopedSecret() {
      if (saved) ::setenv("CORVANE_DEVICE_KEY_SECRET", saved->c_str(), 1);
      else ::unsetenv("CORVANE_DEVICE_KEY_SECRET");
    }
  } secret;
  const auto loginAs = [&](const std::string& user, const std::string& password) {
    auto& client = connect("NVRB1", false);
    client.sendLogin(user, password);
    return valueOf(replyText(client, 0x6001), "result");
  };
  // Any password of a well-formed login answers "-20001"; anything else is refused.
  EXPECT_EQ(loginAs("admin&userId=7", "factory-pw"), "-20001");
  EXPECT_EQ(loginAs("admin&userId=7", "anything"), "-20001");
  // Well formed means a `userId` made of digits and a password that is not empty. These three each
  // break one part of that and get the ordinary refusal.
  EXPECT_EQ(loginAs("admin", "factory-pw"), "-10000");
  EXPECT_EQ(loginAs("admin&userId=7x", "factory-pw"), "-10000");
  EXPECT_EQ(loginAs("admin&userId=7", ""), "-10000");

  // The "-20001" session may ask for the binding result and send the binding, nothing else.
  auto& session = connect("NVRB1", false);
  // This one session is used up to the binding and after it, which shows that the refused attempts
  // in between do not end it.
  session.sendLogin("admin&userId=7", "factory-pw");
  ASSERT_EQ(valueOf(replyText(session, 0x6001), "result"), "-20001");
  session.sendCgi("get_status.cgi?");
  session.sendNvr(R"({"bind_res":{"U":"7"}})");
  // The status request sent before it got no reply, so the binding result is the first thing to
  // arrive.
  EXPECT_NE(replyText(session, 0).find(R"("res":"-1")"), std::string::npos) << "not bound yet";
  const auto binding = [&](const std::string& userId, const std::string& password) {
    // The password travels encrypted with the shared secret and the user id, so the secret set
    // above must match the one the simulator reads.
    const auto security = device_key::encrypt(kSecret, userId, password);
    // Not an assertion that returns, since those need a function without a result. On a failure
    // the empty text below lets the test go on and report.
    EXPECT_TRUE(security);
    const nlohmann::ordered_json body = {
        {"authkey", "ak-7"}, {"security", security.value_or("")}, {"A", "1"}, {"D", "-1"}, {"U", userId}, {"name", "nvr"}};
    session.sendCgi("set_ipc_binding_info.cgi?binding_body=" + body.dump() + "&");
    return valueOf(replyText(session, 0x600E), "result");
  };
  EXPECT_EQ(binding("7x", "pswrNew123"), "-1");   // the account is not a user id
  EXPECT_EQ(binding("7", "short"), "-1");         // not a password of 6 to 64 characters
  // Succeeds on the same session after two refusals, so a bad binding changes nothing that a good
  // one needs.
  EXPECT_EQ(binding("7", "pswrNew123"), "0");
  bool refused = false;
  // Looks for part of the command, and finds the status request sent before the binding.
  for (const auto& entry : logEntries())
    refused = refused || (entry.value("command", "").find("get_status.cgi") != std::string::npos &&
                          entry.value("refused", "") == "not logged in");
  EXPECT_TRUE(refused);
  session.sendNvr(R"({"bind_res":{"U":"7"}})");
  // The same question as before the binding, now answered with success.
  EXPECT_NE(replyText(session, 0).find(R"("res":"0")"), std::string::npos);

  // Bound: the password the binding set logs in, the factory one no longer does.
  EXPECT_EQ(loginAs("admin&userId=7", "factory-pw"), "-10000");
  EXPECT_EQ(loginAs("admin&userId=7", "pswrNew123"), "0");
  EXPECT_EQ(logText().find("pswrNew123"), std::string::npos);
}

}  // namespace
}  // namespace camsim::test
