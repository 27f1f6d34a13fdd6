// The operations that forget values: message clean-up, device deletion, sign-out
// clear, pushed configuration, and the start page.
#include <QCoroTask>
#include <fstream>

#include "await_task.h"
#include "fake_device_entry.h"
#include "platform/shared_reply.h"
#include "store_fixture.h"
#include "stores/device_manager.h"
#include "stores/firmware_manager.h"
#include "stores/label_store.h"

namespace stores::testing::device_clearing {
namespace {

constexpr const char* kDevice = "VSTC-000005-EEEEE";
constexpr const char* kOther = "VSTC-000006-FFFFF";

struct RecordingHooks : IMessageStoreHooks, IPetStoreHooks, IStartPageDownloader {
  void clearMessageSummaries() override { calls.push_back("clearMessageSummaries"); }
  void cleanMessage(const std::string& id) override { calls.push_back("cleanMessage " + id); }
  bool onFeederDeviceDelete(const std::string& id) override {
    calls.push_back("onFeederDeviceDelete " + id);
    return feeder;
  }
  // Writes `body` into the file it is given; with a gate, answers once the gate opens.
  QCoro::Task<bool> download(std::string url, std::filesystem::path file) override {
    calls.push_back("download " + url);
    std::ofstream(file) << body;
    if (gate) (void)co_await platform::SharedReply<bool>::wait(gate);
    co_return succeed;
  }
  std::vector<std::string> calls;
  bool feeder = true;
  bool succeed = true;
  std::string body = "jpeg";
  std::shared_ptr<platform::SharedReply<bool>> gate;
};

class ClearingTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    hooks_ = std::make_shared<RecordingHooks>();
    devices_.setHooks({hooks_, hooks_, hooks_});
    devices_.setAppFolder(path("app"));
    devices_.setEntryFactory(FakeFactory{});
  }
  std::shared_ptr<RecordingHooks> hooks_;
  DeviceManager devices_;
};

TEST_F(ClearingTest, CleanAboutMessage) {
  for (const char* id : {kDevice, kOther}) {
    EXPECT_TRUE(devices_.setDoNotDisturbDeadline(id, 1715400000));
    EXPECT_TRUE(devices_.setAutoWakeUpFlag(id, true));
    EXPECT_TRUE(devices_.setCloudValidDay(id, 8));
  }
  EXPECT_TRUE(devices_.cleanAboutMessage(kDevice));
  EXPECT_FALSE(devices_.value(kDevice, keys::doNotDisturbDeadline));
  EXPECT_FALSE(devices_.getAutoWakeUpFlag(kDevice));
  EXPECT_FALSE(devices_.value(kDevice, keys::cloudValidDays));
  EXPECT_EQ(devices_.getAutoWakeUpFlag(kOther), true);
  EXPECT_EQ(hooks_->calls, (std::vector<std::string>{"clearMessageSummaries", std::string("cleanMessage ") + kDevice}));
}

TEST_F(ClearingTest, OnDeviceDeleteForgetsTheSignedInUsersFeederValues) {
  for (const char* uid : {"42", "43"}) {
    ASSERT_TRUE(prefs().set(keys::deviceCardFeedType, uid, kDevice, 2));
    ASSERT_TRUE(prefs().set(keys::eatingChartSelectPet, uid, kDevice, "cat"));
  }
  hooks_->feeder = false;
  EXPECT_FALSE(devices_.onDeviceDelete(kDevice));  // nobody signed in: values stay
  EXPECT_EQ(devices_.getDeviceCardFeedType("42", kDevice), 2);

  signIn(42);
  hooks_->feeder = true;
  EXPECT_TRUE(devices_.onDeviceDelete(kDevice));
  EXPECT_EQ(devices_.getDeviceCardFeedType("42", kDevice), 0);
  EXPECT_FALSE(devices_.getDeviceEatingChartSelectPet("42", kDevice));
  EXPECT_EQ(devices_.getDeviceEatingChartSelectPet("43", kDevice), "cat");
  EXPECT_EQ(hooks_->calls.back(), std::string("onFeederDeviceDelete ") + kDevice);
}

TEST_F(ClearingTest, ClearEmptiesTheListDestroysSessionsAndForgetsTheirCloudValues) {
  int notified = 0;
  auto listening = devices_.addListener([&] { ++notified; });
  const auto a = std::static_pointer_cast<FakeEntry>(devices_.addDevice(newEntry(kDevice, 1)));
  const auto b = std::static_pointer_cast<FakeEntry>(devices_.addDevice(newEntry(kOther, 2)));
  FirmwareManager firmware;
  for (const char* id : {kDevice, kOther}) {
    EXPECT_TRUE(devices_.setCloudValidDay(id, 8));
    EXPECT_TRUE(devices_.setValue(id, keys::cloudTry, 1));
    EXPECT_TRUE(devices_.setSupportAudio16k(id, "1"));
    EXPECT_TRUE(firmware.setCheckServerFirmwareInfo(id));
    EXPECT_TRUE(devices_.setDeviceName(id, "kept"));
  }
  notified = 0;
  devices_.clear();
  EXPECT_TRUE(devices_.getDeviceList().empty());
  EXPECT_EQ(notified, 1);
  for (const auto& entry : {a, b}) {
    EXPECT_EQ(entry->listenersRemoved, 1);
    EXPECT_EQ(entry->sessionsDestroyed, 1);
    const std::string id = entry->id();
    EXPECT_FALSE(devices_.value(id, keys::cloudValidDays));
    EXPECT_FALSE(devices_.value(id, keys::cloudTry));
    EXPECT_EQ(devices_.getSuconnectpportAudio16k(id), "0");
    EXPECT_FALSE(firmware.getCheckServerFirmwareInfo(id));
    EXPECT_EQ(devices_.getDeviceName(id), "kept");
  }
}

TEST_F(ClearingTest, DeleteMqttInfoEmptiesTheUsersBlocksAndResetsTheAdControls) {
  for (const auto& block : labelBlocks()) {
    ASSERT_TRUE(LabelStore::of(block.block).saveData("42", {{"x", true}}));
    ASSERT_TRUE(LabelStore::of(block.block).saveData("43", {{"x", true}}));
  }
  EXPECT_TRUE(devices_.deleteMqttInfo("42"));
  for (const auto& block : labelBlocks()) {
    SCOPED_TRACE(std::string(block.manager));
    EXPECT_FALSE(LabelStore::of(block.block).held());
    EXPECT_FALSE(LabelStore::of(block.block).current("42"));
    EXPECT_TRUE(LabelStore(block.block, &prefs()).current("43"));
  }
  for (const char* name : {"ad_Start", "ad_Binner", "ad_Video"}) {
    EXPECT_EQ(kv().getInt(std::string("42_") + name), 0) << name;
  }
}

TEST_F(ClearingTest, StartPagePicturesAndLists) {
  signIn(42);
  EXPECT_EQ(testsupport::awaitTask(devices_.SaveHomeTop("  https://cdn.example.test/top.jpg ", 3)), true);
  EXPECT_EQ(testsupport::awaitTask(devices_.SaveHomeTop("file:///etc/passwd", 1)), false);
  EXPECT_EQ(testsupport::awaitTask(devices_.SaveHomeTop("https://cdn.example.test/top.jpg", -1)), false);
  EXPECT_TRUE(devices_.setEnabled({"on", "https://cdn.example.test/start.jpg", "https://example.test"}));
  EXPECT_TRUE(devices_.setHomeTopList("on", {"i1", "i2"}, {"l1", "l2"}));
  EXPECT_TRUE(devices_.setExplore({"e"}));
  EXPECT_EQ(hooks_->calls, (std::vector<std::string>{"download https://cdn.example.test/top.jpg",
                                                     "download https://cdn.example.test/start.jpg"}));
  EXPECT_TRUE(std::filesystem::exists(path("app") / "startPage" / "42temps3.jpg"));
  EXPECT_TRUE(std::filesystem::exists(path("app") / "startPage" / "default.jpg"));
  EXPECT_EQ(devices_.getHomeTopImageList(), (std::vector<std::string>{"i1", "i2"}));

  EXPECT_TRUE(devices_.deleteStartPageUrl());
  EXPECT_FALSE(std::filesystem::exists(path("app") / "startPage"));
  EXPECT_FALSE(devices_.getHomeTopImageList());
  for (const char* key : {"EnabledList", "ExploreList", "HomeTopLinkList", "HomeTopEnabled"}) {
    EXPECT_FALSE(kv().contains(key)) << key;
  }
  // Nothing but the user record is left.
  EXPECT_EQ(kv().keys(), std::vector<std::string>{"user"});
}

// Folder entries of the start page (pictures and unfinished fetches alike).
std::vector<std::string> startPageFiles(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(ClearingTest, AFailedOrOutdatedPictureFetchKeepsThePictureBefore) {
  signIn(42);
  const std::filesystem::path folder = path("app") / "startPage";
  ASSERT_EQ(testsupport::awaitTask(devices_.SaveHomeTop("https://cdn.example.test/top.jpg", 0)), true);

  // A fetch that fails leaves the stored picture as it was, and nothing beside it.
  hooks_->succeed = false;
  hooks_->body = "half";
  EXPECT_EQ(testsupport::awaitTask(devices_.SaveHomeTop("https://cdn.example.test/new.jpg", 0)), false);
  EXPECT_EQ(startPageFiles(folder), std::vector<std::string>{"42temps0.jpg"});
  std::ifstream kept(folder / "42temps0.jpg");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "jpeg");

  // The caller does not wait for the fetch: the list is stored at once.
  hooks_->succeed = true;
  hooks_->gate = std::make_shared<platform::SharedReply<bool>>();
  QCoro::Task<bool> running = devices_.SaveHomeTop("https://cdn.example.test/late.jpg", 1);
  EXPECT_TRUE(devices_.setEnabled({"on", "https://cdn.example.test/start.jpg", ""}));
  EXPECT_EQ(kv().getStringList("EnabledList"), (std::vector<std::string>{"on", "https://cdn.example.test/start.jpg", ""}));
  EXPECT_FALSE(std::filesystem::exists(folder / "default.jpg"));
  // Sign-out clears the start page while both fetches run: what they bring is dropped.
  EXPECT_TRUE(devices_.deleteStartPageUrl());
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  hooks_->gate->set(true);
  EXPECT_EQ(testsupport::awaitTask(std::move(running)), false);
  EXPECT_EQ(startPageFiles(folder), std::vector<std::string>{});
}

}  // namespace
}  // namespace stores::testing::device_clearing
