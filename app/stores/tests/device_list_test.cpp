// The device list behind the entry seam: order, re-adding, failing builders,
// listeners and the NVR channel-model map.
#include <unistd.h>

#include <cstdio>

#include "fake_device_entry.h"
#include "logging/kq_log.h"
#include "store_fixture.h"
#include "stores/device_manager.h"

namespace stores::testing {
namespace {

// What the process writes to standard output while `run` runs.
template <typename Run>
std::string capturedStdout(Run run) {
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  std::FILE* file = std::tmpfile();
  dup2(fileno(file), STDOUT_FILENO);
  run();
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::rewind(file);
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  return text;
}

class DeviceListTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    devices_.setEntryFactory([this](const NewDeviceEntry& entry) { return factory_(entry); });
    listening_ = devices_.addListener([this] { ++notified_; });
  }
  std::shared_ptr<FakeEntry> entry(const std::string& id) { return devices_.getDeviceInfoAs<FakeEntry>(id); }
  std::vector<std::string> ids() {
    std::vector<std::string> list;
    for (const auto& e : devices_.getDeviceList()) list.push_back(e->id());
    return list;
  }

  FakeFactory factory_;
  DeviceManager devices_;
  int notified_ = 0;
  core::Subscription listening_;
};

TEST_F(DeviceListTest, EntriesAreKeptInAddTimeOrderAndReAddingReplacesOnlyPasswordAndName) {
  devices_.addDevice(newEntry("B", 20));
  devices_.addDevice(newEntry("A", 10));
  devices_.addDevice(newEntry("C", 30));
  EXPECT_EQ(ids(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(notified_, 3);

  auto again = newEntry("B", 99, "NVR");
  again.password = "new-pw";
  again.name = "new-name";
  auto returned = devices_.addDevice(again);
  EXPECT_EQ(returned, devices_.getDeviceInfo("B"));
  EXPECT_EQ(entry("B")->fields.password, "new-pw");
  EXPECT_EQ(entry("B")->fields.name, "new-name");
  EXPECT_EQ(entry("B")->fields.type, "IPC");
  EXPECT_EQ(ids(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(notified_, 3);
  EXPECT_TRUE(devices_.containsKey("C"));
  EXPECT_FALSE(devices_.containsKey("D"));
}

TEST_F(DeviceListTest, InfoIsAppliedByModel) {
  auto zlm7 = newEntry("Z", 1);
  zlm7.model = "ZLM7";
  devices_.addDevice(zlm7);
  devices_.addDevice(newEntry("P", 2));
  EXPECT_EQ(entry("Z")->applied, std::vector<std::string>{"setZLM7Info {\"k\":1}"});
  EXPECT_EQ(entry("P")->applied, std::vector<std::string>{"setInfo {\"k\":1}"});
}

TEST_F(DeviceListTest, ABuilderThatThrowsIsRetriedWithTypeZeroAndItsErrorLoggedWithoutThePassword) {
  KQLog::setVlog(true);
  struct Case {
    std::string type;
    std::vector<std::string> failing;
    bool added;
    std::vector<std::string> built;
  };
  const Case cases[] = {
      {"X9", {"X9"}, true, {"X9", "0"}},    // unknown type: built again as "0"
      {"NVR", {"NVR"}, false, {"NVR"}},     // a known type is not changed
      {"X9", {"X9", "0"}, false, {"X9", "0"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    factory_.failingTypes = c.failing;
    factory_.builtTypes.clear();
    const std::string id = "F" + std::to_string(n++);
    std::shared_ptr<DeviceEntry> added;
    const std::string console = capturedStdout([&] { added = devices_.addDevice(newEntry(id, n, c.type)); });
    EXPECT_EQ(added != nullptr, c.added);
    EXPECT_EQ(factory_.builtTypes, c.built);
    EXPECT_NE(console.find(id), std::string::npos) << console;
    EXPECT_EQ(console.find("pw-" + id), std::string::npos) << console;
    if (added) {
      EXPECT_EQ(entry(id)->fields.type, "0");
    }
  }
  KQLog::setVlog(false);
}

TEST_F(DeviceListTest, RemoveDeviceTakesEveryEntryOfTheIdAndLeavesTheSession) {
  devices_.addDevice(newEntry("A", 1));
  devices_.addDevice(newEntry("B", 2));
  const auto removed = devices_.removeDevice("A");
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->id(), "A");
  EXPECT_EQ(std::static_pointer_cast<FakeEntry>(removed)->sessionsDestroyed, 0);
  EXPECT_EQ(ids(), std::vector<std::string>{"B"});
  EXPECT_FALSE(devices_.removeDevice("A"));
}

TEST_F(DeviceListTest, ChannelModelMapKeepsAListOfTheSameLength) {
  auto first = std::make_shared<FakeChannel>();
  devices_.addDeviceModelMap("NVR1", {first, std::make_shared<FakeChannel>()});
  devices_.addDeviceModelMap("NVR1", {std::make_shared<FakeChannel>(), std::make_shared<FakeChannel>()});
  EXPECT_EQ(devices_.deviceModels("NVR1")->front(), first);
  devices_.addDeviceModelMap("NVR1", {std::make_shared<FakeChannel>()});
  EXPECT_EQ(devices_.deviceModels("NVR1")->size(), 1u);

  auto channel = std::make_shared<FakeChannel>();
  devices_.addDeviceModelMap("NVR2", {std::make_shared<FakeChannel>(), channel});
  devices_.deleteChnModel("NVR2", 2);   // out of range: nothing
  devices_.deleteChnModel("NVR2", -1);
  devices_.deleteChnModel("NONE", 0);
  EXPECT_FALSE(channel->cleared);
  devices_.deleteChnModel("NVR2", 1);
  EXPECT_TRUE(channel->cleared);

  devices_.deleteModelMap("NVR1");
  EXPECT_EQ(devices_.deviceModels("NVR1"), nullptr);
  devices_.clearModelMap();
  EXPECT_EQ(devices_.deviceModels("NVR2"), nullptr);
}

}  // namespace
}  // namespace stores::testing
