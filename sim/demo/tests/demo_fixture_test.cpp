// The demo's two fixtures must agree: the cloud lists the devices camsim serves, with the
// passwords camsim checks, under the client-id group the backend gives camsim's address,
// and the battery camera the wake-up servers know is the one linked to their node. Two
// cameras answer only the LAN search: one bound to nobody, one held by another account.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace {

nlohmann::json load(const std::string& name) {
  std::ifstream in(std::string(DEMO_FIXTURES_DIR) + "/" + name);
  return nlohmann::json::parse(in, nullptr, false);
}

TEST(DemoFixtureTest, CloudAndCamerasAgreeOnDevicesPasswordsGroupAndWakeUp) {
  const nlohmann::json cloud = load("demo-cloud.json");
  const nlohmann::json cameras = load("demo-camsim.json");
  ASSERT_TRUE(cloud.is_object() && cameras.is_object());

  std::map<std::string, nlohmann::json> served;
  for (const auto& device : cameras["devices"]) served[device["id"].get<std::string>()] = device;
  ASSERT_EQ(cloud["devices"].size(), served.size());
  const auto owner = cloud["accounts"][0]["userid"];
  std::set<std::string> notOnTheAccount;
  for (const auto& device : cloud["devices"]) {
    const std::string did = device["did"];
    SCOPED_TRACE(did);
    ASSERT_TRUE(served.count(did));
    EXPECT_EQ(did.substr(0, 4), "DEMO");  // the group of the backend's init-string table
    // Every camera answers the LAN search: the fleet is listed as added.
    EXPECT_TRUE(served[did].contains("lan"));
    if (device["owner"] != owner) {
      // Found only by the search: its public record names its holder, or nobody.
      notOnTheAccount.insert(did);
      EXPECT_EQ(device["public"]["admin"], device["owner"] == 0 ? "" : device["owner"].dump());
      EXPECT_FALSE(device.contains("passwords"));
      continue;
    }
    EXPECT_EQ(device["passwords"]["securityPwd"]["plain"], served[did]["password"]);
    EXPECT_EQ(device["record"]["type"] == "NVR", served[did]["kind"] == "nvr");
  }

  // The wake-up servers know every camera: the battery one asleep, the others online
  // (a camera they do not know is shown as switched off and never connected).
  std::set<std::string> sleeping, online;
  for (const auto& entry : cloud["wakeup"]["devices"])
    (entry["status"] == "sleep" ? sleeping : online).insert(entry["did"].get<std::string>());
  for (const auto& [id, device] : served) {
    const bool battery = device["kind"] == "battery";
    EXPECT_EQ(battery, sleeping.count(id) == 1) << id;
    EXPECT_EQ(device["kind"] == "camera", online.count(id) == 1) << id;
    if (battery) {
      EXPECT_EQ(device["wake_node"], "@WAKE_NODE@") << id;
    }
  }
  ASSERT_EQ(served["DEMO-000105-NVR"]["channels"].size(), 8u);
  // Patio is bound to nobody, Shop to the second account.
  EXPECT_EQ(notOnTheAccount, (std::set<std::string>{"DEMO-000106-PATIO", "DEMO-000107-SHOP"}));
  EXPECT_EQ(cloud["accounts"][1]["userid"], 300002);
}

// The password page is refused to an account with a phone or an e-mail: one demo
// account has a name only.
TEST(DemoFixtureTest, OneAccountIsKnownByItsNameOnly) {
  const nlohmann::json cloud = load("demo-cloud.json");
  std::vector<std::string> named;
  for (const auto& account : cloud["accounts"])
    if (account.value("email", "").empty() && account.value("phone", "").empty() && !account.value("name", "").empty())
      named.push_back(account["name"]);
  EXPECT_EQ(named, std::vector<std::string>{"keeper01"});
}

}  // namespace
