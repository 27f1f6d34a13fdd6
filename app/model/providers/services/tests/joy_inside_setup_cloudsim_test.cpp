// The agent set-up at the outside AI-agent service against cloudsim: a stored bot
// bound to another user is taken over and gets the first role, a new device registers
// its bot, a stored role needs no request, and failures keep what was stored.
#include <gtest/gtest.h>

#include "cloud_api/app_joyinside/joy_ai.h"
#include "cloud_api/app_web_api/cloud_settings.h"
#include "model/providers/services/joy_inside_setup.h"
#include "model/view_model/device_model.h"
#include "provider_world.h"
#include "stores/device_manager.h"

namespace model::testing {
namespace joy_inside_test {

using services::JoyInsideSetup;

// Runs the set-up against cloudsim with a signed-in owner. What the set-up remembers lies in the
// device store, so a second model with the same id continues from what the first one left.
class JoyInsideSetupTest : public AccountCloudTest {
 protected:
  // The shared agent clients are dropped before the sign-in, so the set-up under test cannot reuse
  // one from an earlier test.
  void SetUp() override {
    AccountCloudTest::SetUp();
    cloud_api::joy::JoyAi::resetInstances();
    signInOwner();
  }
  // One test makes this query fail. Status 0 restores the fixture's answer even when that test
  // stopped early.
  void TearDown() override {
    (void)sim().setStatus("/joy/device/queryBotBind", 0);
    cloud_api::joy::JoyAi::resetInstances();
    AccountCloudTest::TearDown();
  }
  // Stores the app id for the device and returns a new model that shows no agent yet. With an
  // empty botId the store is left as it is, so a bot id from an earlier run survives; the reload
  // below relies on this. EXPECT is used because ASSERT cannot return from a function with a
  // result.
  ModelPtr device(const std::string& id, const std::string& appId, const std::string& botId = {}) {
    auto& store = stores::DeviceManager::getInstance();
    EXPECT_TRUE(store.setValue(id, stores::keys::aiDeviceAppId, appId));
    if (!botId.empty()) {
      EXPECT_TRUE(store.setAiDeviceBotIdValue(id, botId));
    }
    auto model = std::make_shared<DeviceModel>(id, nullptr);
    model->name.set("Porch");
    return model;
  }
  // Gives an empty optional both for a model without an agent and for an agent without a role.
  static std::optional<std::string> roleIdOf(const ModelPtr& model) {
    return model->joyInsideAgent.value() ? model->joyInsideAgent.value()->roleId : std::nullopt;
  }
};

// The stored bot belongs to user 200002, so the set-up must release that user, bind the signed-in
// owner and then choose a role. The request bodies show which user each step was for.
TEST_F(JoyInsideSetupTest, StoredBotOfAnotherUserIsTakenOverAndGetsTheFirstRole) {
  const std::string bot = "bot-RVXA-000303-ZZTOP";  // bound to user 200002 in the fixture
  ModelPtr porch = device("RVXA-000303-ZZTOP", "app-1", bot);
  const core::Result<> done = await(JoyInsideSetup::run(porch));
  ASSERT_TRUE(done) << done.errorCode << " " << done.errorMessage;
  EXPECT_EQ(porch->bot_id.value(), bot);
  EXPECT_EQ(roleIdOf(porch), std::optional<std::string>("role-1"));
  const auto unbound = requestsSinceStart("/joy/device/unbindUser");
  ASSERT_EQ(unbound.size(), 1u);
  EXPECT_EQ(unbound[0]["body"]["uid"], "200002");
  const auto bound = requestsSinceStart("/joy/device/bindUser");
  ASSERT_EQ(bound.size(), 1u);
  EXPECT_EQ(bound[0]["body"]["uid"], std::to_string(kOwnerId));
  EXPECT_TRUE(requestsSinceStart("/joy/device/register").empty()) << "the stored bot id is used";
  // The agent record is kept under the device id together with the bot id, so another bot on the
  // same device would not find it.
  const auto stored = stores::DeviceManager::getInstance().getJoyInsideAgentJsonValue(porch->id, bot);
  ASSERT_TRUE(stored);
  EXPECT_NE(stored->find("role-1"), std::string::npos);

  // The next load reads the stored role and asks the service nothing more.
  const size_t bindQueries = requestsSinceStart("/joy/device/queryBotBind").size();
  // No bot id is passed, so the one already stored is used. The new model starts without an agent,
  // and the role it shows can only have been read from the store.
  ModelPtr reloaded = device("RVXA-000303-ZZTOP", "app-1");
  ASSERT_TRUE(await(JoyInsideSetup::run(reloaded)));
  EXPECT_EQ(roleIdOf(reloaded), std::optional<std::string>("role-1"));
  EXPECT_EQ(requestsSinceStart("/joy/device/queryBotBind").size(), bindQueries);
}

// Nothing but the app id is stored beforehand, so the bot id found afterwards must come from the
// registration.
TEST_F(JoyInsideSetupTest, NewDeviceRegistersItsBotOnce) {
  ModelPtr garden = device("RVXA-000505-GARDN", "app-1");
  ASSERT_TRUE(await(JoyInsideSetup::run(garden)));
  const auto registered = requestsSinceStart("/joy/device/register");
  ASSERT_EQ(registered.size(), 1u);
  EXPECT_EQ(registered[0]["body"]["deviceId"], "RVXA-000505-GARDN");
  EXPECT_EQ(registered[0]["body"]["productId"], "app-1");
  // This is not the 723438 that clientConfig gives for default settings in the last test.
  EXPECT_EQ(registered[0]["body"]["vendorId"], "600123");
  EXPECT_EQ(stores::DeviceManager::getInstance().value(garden->id, stores::keys::aiDeviceBotId),
            std::optional<std::string>("bot-RVXA-000505-GARDN"));
  EXPECT_EQ(roleIdOf(garden), std::optional<std::string>("role-1"));
  EXPECT_TRUE(requestsSinceStart("/joy/device/unbindUser").empty()) << "a new bot has no user to release";

  // A model whose role is already shown is left alone.
  const size_t before = pathsSinceStart().size();
  ASSERT_TRUE(await(JoyInsideSetup::run(garden)));
  EXPECT_EQ(pathsSinceStart().size(), before);
}

// Three set-ups stop at different points: before the registration, at the stored record, and at
// the bind query after the registration.
TEST_F(JoyInsideSetupTest, FailuresEndTheSetUpAndKeepWhatWasStored) {
  auto& store = stores::DeviceManager::getInstance();
  ModelPtr noApp = device("RVXA-000606-NOAPP", "");
  core::Result<> done = await(JoyInsideSetup::run(noApp));
  EXPECT_EQ(done.errorCode, "no_app_id");
  EXPECT_TRUE(requestsSinceStart("/joy/device/register").empty());

  ModelPtr broken = device("RVXA-000707-BROKN", "app-1", "bot-RVXA-000707-BROKN");
  // The record is stored under the same bot id as the device has, so the set-up does find it. It
  // must then report invalid_record and leave the model empty, and not go on as if nothing were
  // stored.
  ASSERT_TRUE(store.setJoyInsideAgentJsonValue(broken->id, "bot-RVXA-000707-BROKN", std::string("{not json")));
  done = await(JoyInsideSetup::run(broken));
  EXPECT_EQ(done.errorCode, "invalid_record");
  EXPECT_FALSE(broken->joyInsideAgent.value());

  ModelPtr lost = device("RVXA-000808-LOSTL", "app-1");
  // Registration still works and just the query after it fails. The bot id can therefore be in the
  // store only if it is saved before the bind query is sent.
  ASSERT_TRUE(sim().setStatus("/joy/device/queryBotBind", 500));
  done = await(JoyInsideSetup::run(lost));
  EXPECT_FALSE(done);
  EXPECT_FALSE(lost->joyInsideAgent.value());
  EXPECT_EQ(store.value(lost->id, stores::keys::aiDeviceBotId), std::optional<std::string>("bot-RVXA-000808-LOSTL"))
      << "the registered bot stays stored";
  ASSERT_TRUE(sim().setStatus("/joy/device/queryBotBind", 0));
  const size_t registered = requestsSinceStart("/joy/device/register").size();
  // The same model is run again. The request count stays as it was, so the device does not get a
  // second bot because of a passing failure.
  ASSERT_TRUE(await(JoyInsideSetup::run(lost)));
  EXPECT_EQ(requestsSinceStart("/joy/device/register").size(), registered) << "continues from the stored bot id";
  EXPECT_EQ(roleIdOf(lost), std::optional<std::string>("role-1"));
}

// A plain test without fixture or simulator: clientConfig works from the settings passed to it.
TEST(JoyInsideClientConfig, VendorIdAndTimeOutsWithoutBuiltInKeys) {
  const cloud_api::CloudSettings defaults;
  const auto config = JoyInsideSetup::clientConfig(defaults, false);
  EXPECT_EQ(config.vendorId, "723438");
  EXPECT_TRUE(config.accessKeyId.empty() && config.accessKeySecret.empty());
  EXPECT_EQ(config.connectTimeout.count(), 1500);
  EXPECT_EQ(config.receiveTimeout.count(), 1500);
  EXPECT_TRUE(config.logErrors);
  EXPECT_FALSE(config.debug);
  // Default settings lead to one address for both authorisation and the other calls.
  EXPECT_EQ(config.authBaseUrl, config.baseUrl);
}

}  // namespace joy_inside_test
}  // namespace model::testing
