// The AI provider: the per-user queue of the function-set sync records, the stored
// state's reading, the region and factory name, and the AI-box calls against cloudsim.
#include <gtest/gtest.h>

#include <QCoroTask>

#include "cloud_api/app_web_client/app_web_client.h"
#include "core/clock.h"
#include "model/providers/services/ai_provider.h"
#include "model/records/ai_agent_model.h"
#include "provider_world.h"
#include "stores/device_manager.h"
#include "stores/preferences.h"

namespace model::testing {
namespace ai_provider_test {

using nlohmann::json;
using services::AiFunctionSetSyncManager;
using services::AiProvider;

// A store in memory whose first `failures` saves fail.
struct MemoryStore {
  // The stored state text by user id; a user without an entry reads as having no stored state.
  std::map<std::string, std::string> texts;
  // Each text handed to save, in order, including those whose save then fails.
  std::vector<std::string> saves;
  int failures = 0;
  AiFunctionSetSyncManager::Store store() {
    return {[this](const std::string& user) -> std::optional<std::string> {
              const auto found = texts.find(user);
              return found == texts.end() ? std::nullopt : std::optional<std::string>(found->second);
            },
            [this](const std::string& user, const std::string& text) {
              saves.push_back(text);
              // Counts down once per save across all users, so a failure goes to whichever save
              // comes first.
              if (failures > 0) {
                --failures;
                return false;
              }
              texts[user] = text;
              return true;
            }};
  }
};

// Two removals for user 7 and one for user 8 are asked for before any is waited on. The first save
// fails, and the test checks that the error reaches only its own caller and that the next task of
// the same user still runs on the stored text.
TEST(AiFunctionSetSyncTest, AFailedSaveDoesNotStopTheUsersQueue) {
  MemoryStore memory;
  // Seeded with uneven types on purpose of the read: the time limit is a string, B has a number as
  // its version and an array as its function set. The text written back has the limit as a number
  // and no B in either map.
  memory.texts["7"] = R"({"rateLimitedUntil":"1700000000000","devices":{"A":"1.0","B":2,"C":"3.0"},)"
                      R"("functionSets":{"A":{"x":1},"B":[1],"C":{"y":2}}})";
  memory.failures = 1;
  AiFunctionSetSyncManager manager(memory.store());
  auto first = manager.removeDeviceRecord(" A ", "7");
  auto second = manager.removeDeviceRecord("C", "7");
  auto other = manager.removeDeviceRecord("Z", "8");
  const core::Result<> firstResult = QCoro::waitFor(std::move(first));
  const core::Result<> secondResult = QCoro::waitFor(std::move(second));
  EXPECT_TRUE(QCoro::waitFor(std::move(other)).ok());
  EXPECT_FALSE(firstResult.ok());
  EXPECT_EQ(firstResult.errorMessage, "save AI function set sync state failed");
  EXPECT_TRUE(secondResult.ok());
  // A user leaves the queue once the last task is done, and a failed task does not keep the user
  // in it.
  EXPECT_EQ(manager.queuedUsers(), 0u);
  // The second task loaded what was stored (the first save failed): A stays, C goes,
  // B's number is dropped, the time limit is kept.
  EXPECT_EQ(json::parse(memory.texts["7"]),
            json::parse(R"({"rateLimitedUntil":1700000000000,"devices":{"A":"1.0"},"functionSets":{"A":{"x":1}}})"));
  EXPECT_TRUE(QCoro::waitFor(manager.removeDeviceRecord("  ", "7")).ok());
  // The three are the failed save, the one for C and the one for user 8.
  EXPECT_EQ(memory.saves.size(), 3u) << "an empty id queues nothing";
}

// Delays make the order visible: c of user 2 needs 10 ms and ends first, a needs 60 ms, and b
// needs none but may start only after a. Without the per-user queue b would come first; with one
// queue for all users c would come last.
TEST(AiFunctionSetSyncTest, TasksOfOneUserRunInOrderOthersDoNotWait) {
  AiFunctionSetSyncManager manager(MemoryStore().store());
  std::vector<std::string> order;
  const auto step = [&order](std::string name, int ms, bool ok) {
    return [&order, name, ms, ok]() -> QCoro::Task<core::Result<>> {
      const std::string label = name;
      const bool succeeds = ok;
      auto wait = core::sleepFor(std::chrono::milliseconds(ms));
      co_await wait;
      order.push_back(label);
      co_return succeeds ? core::Result<>::success() : core::Result<>::failure("x", "failed");
    };
  };
  auto a = manager._enqueue("1", step("a", 60, false));
  auto b = manager._enqueue("1", step("b", 0, true));
  auto c = manager._enqueue("2", step("c", 10, true));
  // Counts users, not tasks: three tasks are waiting or running here, for two users.
  EXPECT_EQ(manager.queuedUsers(), 2u);
  // The failure of a is returned to its own caller; b, queued behind it, still succeeds.
  EXPECT_FALSE(QCoro::waitFor(std::move(a)).ok());
  EXPECT_TRUE(QCoro::waitFor(std::move(b)).ok());
  EXPECT_TRUE(QCoro::waitFor(std::move(c)).ok());
  EXPECT_EQ(order, (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(manager.queuedUsers(), 0u);
}

// Covers text that does not parse as well as valid JSON of the wrong shape, such as an array at
// the top or a number under devices. Each gives an empty state instead of an exception.
TEST(AiFunctionSetSyncTest, UnreadableStatesAreEmpty) {
  for (const char* text : {"", "not json", "[1,2]", "{\"devices\":5}"}) {
    const auto state = services::_FunctionSetSyncState::fromText(std::string(text));
    EXPECT_FALSE(state.rateLimitedUntil) << text;
    EXPECT_TRUE(state.firmwareVersions.empty()) << text;
    EXPECT_TRUE(state.functionSetDevices.empty()) << text;
  }
}

// Signs the owner in before each test, after the base fixture is set up, because the provider
// keeps its values per user.
class AiProviderTest : public AccountCloudTest {
 protected:
  void SetUp() override {
    AccountCloudTest::SetUp();
    signInOwner();
  }
  // Counts the requests since the start whose path begins with /aibox; rfind with position 0 can
  // match only at the beginning. Tests compare two counts to show that a call was answered without
  // the network.
  size_t aiRequests() const {
    size_t count = 0;
    for (const std::string& path : pathsSinceStart()) count += path.rfind("/aibox", 0) == 0 ? 1 : 0;
    return count;
  }
};

TEST_F(AiProviderTest, RegionAndFactoryNameAreKeptPerUser) {
  AiProvider ai;
  auto& preferences = stores::Preferences::instance();
  EXPECT_EQ(await(ai.initDeviceRegion("ABC", "eu")), std::optional<bool>(true));
  EXPECT_EQ(await(ai.getUserDeviceRegion()), std::optional<std::string>("eu"));
  EXPECT_EQ(await(ai.getUserAiFactoryNameValue()), "ABC");
  // The stored name keeps its case, while the web client holds it in lower case.
  EXPECT_EQ(cloud_api::AppWebClient::_instance()->aiFactoryNameValue(), std::optional<std::string>("abc"));
  // With a stored factory name the given region is not stored.
  EXPECT_EQ(await(ai.initDeviceRegion("XYZ", "us")), std::optional<bool>(true));
  EXPECT_EQ(preferences.get(stores::keys::aiUserRegion, "100001"), std::optional<std::string>("eu"));
  // The second call still changes the name in the web client, although the stored region stays
  // "eu".
  EXPECT_EQ(cloud_api::AppWebClient::_instance()->aiFactoryNameValue(), std::optional<std::string>("xyz"));
}

// Follows one account through login, a language query, agent look-up, binding and unbinding. The
// steps build on each other: the language needs the login, and the last check needs the agent
// fetched earlier.
TEST_F(AiProviderTest, AgentRecordsAndDeviceLanguagesFromTheAiBox) {
  AiProvider ai;
  EXPECT_EQ(await(ai.queryDeviceTypeLanguage("K1")), "") << "no token, no cache";
  EXPECT_EQ(aiRequests(), 0u);

  EXPECT_EQ(await(ai.requestAiLogin()), std::optional<bool>(true));
  EXPECT_EQ(await(ai.queryDeviceTypeLanguage("K1")), "en");
  // Taken after the first successful query, so the repeat below must add nothing to it.
  const size_t afterFirst = aiRequests();
  EXPECT_EQ(await(ai.queryDeviceTypeLanguage("K1")), "en");
  EXPECT_EQ(aiRequests(), afterFirst) << "the stored language answers";

  const auto agent = await(ai.getAiAgentModel("AIBX-000001"));
  ASSERT_TRUE(agent);
  EXPECT_EQ(agent->deviceID(), std::optional<std::string>("AIBX-000001"));
  // Looking up an agent also leaves its JSON with DeviceManager under the device id.
  EXPECT_TRUE(stores::DeviceManager::getInstance().getDeviceAgentJson("AIBX-000001").has_value());
  EXPECT_FALSE(await(ai.getAiAgentModel("NOPE-1")));

  EXPECT_EQ(await(ai.bindAiDevice("AIBX-000777")), std::optional<bool>(true));
  EXPECT_TRUE(await(ai.getAiAgentModel("AIBX-000777")));
  EXPECT_TRUE(await(ai.unbindUserForAiAccount()));
  // This agent was found and stored above, so an empty answer shows that the stored copy is not
  // used after the unbinding.
  EXPECT_FALSE(await(ai.getAiAgentModel("AIBX-000001")));
}

}  // namespace ai_provider_test
}  // namespace model::testing
