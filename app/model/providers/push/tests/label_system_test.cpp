// The label-system blocks against the real stores: order, restricted editions,
// advertisement times on the fake clock, the log-upload word, automatic wake-up, and
// where a broken block ends the handling.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoroTask>
#include <filesystem>
#include <fstream>
#include <QTest>
#include <nlohmann/json.hpp>

#include "await_task.h"
#include "label_system.pb.h"
#include "model/providers/push/label_blocks.h"
#include "model/providers/push/label_system.h"
#include "model/view_model/device_info.h"
#include "push_world.h"
#include "stores/device_manager.h"
#include "stores/label_store.h"

namespace model::push::testing {
namespace {

// Encodes a message the way a label block travels: serialized protobuf, then base64, as a string
// value in the JSON.
std::string base64(const google::protobuf::Message& message) {
  const std::string bytes = message.SerializeAsString();
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

// Holds one message per block with values that the tests can recognise later. A test changes the
// messages, passes data() or its own JSON to deal(), then reads the result back through block()
// and kv(). The messages are kept between deals, so a second deal repeats everything the test has
// not changed.
class LabelSystemTest : public PushTest {
 protected:
  void SetUp() override {
    PushTest::SetUp();
    services_ = services();
    labels_ = std::make_unique<LabelSystem>(services_);
    labels_->setUser(kUid);
    settings.mutable_power()->set_p2(true);
    settings.mutable_set()->mutable_s6()->set_v1(true);
    settings.set_settinghelpurl("https://help");
    page.set_themebgcolor("#fff");
    page.mutable_addcamera()->set_a3(true);
    page.set_rororivushowen(true);
    // The advertisement values are day counts in text form; "x" is deliberately not a number.
    info.set_originadstart("3");
    info.set_originadbinner("x");
    info.set_toponadvedio("1");
    info.set_originadswitch(true);
    info.set_rororivucnurl("appupdatelog");
  }
  std::string data() const {
    return nlohmann::json{{"homepage", base64(page)}, {"sysSetting_function", base64(settings)},
                          {"userinfo", base64(info)}}
        .dump();
  }
  // Waits until the handling has finished, so stores can be checked right after. The assertion
  // sits in a void helper: its failure ends deal(), and the calling test goes on.
  void deal(const std::string& text) { ASSERT_TRUE(testsupport::awaitTaskVoid(labels_->deallabelSystem(text))); }
  // Calls forget() before each read, so that an answer does not rest on a copy the store still
  // held. None means the user has no such block.
  std::optional<nlohmann::json> block(stores::LabelBlock which) {
    stores::LabelStore::of(which).forget();
    return stores::LabelStore::of(which).current(kUid);
  }

  sysSetting_function settings;
  homepage page;
  userinfo info;
  PushChannelServices services_;
  std::unique_ptr<LabelSystem> labels_;
};

TEST_F(LabelSystemTest, BlocksGoToTheirStoresAndKeys) {
  // The expected times are counted from this instant: "3" days add 259,200 seconds and "1" day
  // adds 86,400.
  clock_.setNow(QDateTime::fromSecsSinceEpoch(1'700'000'000));
  deal(data());
  const auto power = block(stores::LabelBlock::Power);
  ASSERT_TRUE(power);
  EXPECT_EQ((*power)["p2"], true);
  // p7 was never set in the message, and an unset field is left out of the stored block instead of
  // being stored as false.
  EXPECT_FALSE(power->contains("p7"));
  EXPECT_EQ((*block(stores::LabelBlock::SetV))["v1"], true);
  const auto devinfo = block(stores::LabelBlock::Devinfo);
  ASSERT_TRUE(devinfo);
  EXPECT_EQ((*devinfo)["settingHelpUrl"], "https://help");
  EXPECT_NE((*devinfo)["set"].get<std::string>().find("v1: true"), std::string::npos);  // the runtime's text form
  EXPECT_EQ((*block(stores::LabelBlock::AddType))["a3"], true);
  EXPECT_EQ(kv().getInt(std::string(kUid) + "_homeRororIvuShowEn"), 1);
  EXPECT_EQ(kv().getInt(std::string(kUid) + "_ad_Start"), 1'700'000'000 + 259200);
  EXPECT_EQ(kv().getInt(std::string(kUid) + "_ad_Binner"), 1'700'000'000);  // "x" counts as 0 days
  EXPECT_EQ(kv().getInt(std::string(kUid) + "_ad_Video_Topon"), 1'700'000'000 + 86400);
  EXPECT_EQ(kv().getBool(std::string(kUid) + "_OriganAd"), true);
  EXPECT_EQ(recorded_->logUploads, 1);
  EXPECT_EQ((*block(stores::LabelBlock::Userinfo))["rororivuCnUrl"], "appupdatelog");

  // The same word in other letter case asks for no upload, so the count stays at 1 after the
  // second deal.
  info.set_rororivucnurl("AppUpdateLog");
  deal(data());
  EXPECT_EQ(recorded_->logUploads, 1);
}

TEST_F(LabelSystemTest, RestrictedEditionsTakeOnlyTheSettingsRows) {
  // The services were already handed over in SetUp, so this also shows that the mask is looked up
  // while a push is handled.
  pushMask_ = "GWO";
  deal(data());
  EXPECT_TRUE(block(stores::LabelBlock::Power));
  EXPECT_FALSE(block(stores::LabelBlock::Homepage));
  EXPECT_FALSE(kv().getInt(std::string(kUid) + "_homeRororIvuShowEn").has_value());
  EXPECT_FALSE(block(stores::LabelBlock::Userinfo));
}

TEST_F(LabelSystemTest, ABrokenBlockEndsTheHandlingThere) {
  // The homepage is handled before the settings and the user info after them, so the broken middle
  // block shows both sides: what came earlier stays stored, what follows is not reached.
  const std::string text = nlohmann::json{{"homepage", base64(page)},
                                          {"sysSetting_function", "***not base64***"},
                                          {"userinfo", base64(info)}}
                               .dump();
  deal(text);
  EXPECT_TRUE(block(stores::LabelBlock::Homepage));
  EXPECT_FALSE(block(stores::LabelBlock::Devinfo));
  EXPECT_FALSE(block(stores::LabelBlock::Userinfo));
  // An array, text that is not JSON and a block of the wrong type must each let the handling
  // finish normally.
  for (const char* broken : {"[]", "nope", R"({"homepage":5})"}) deal(broken);
}

TEST_F(LabelSystemTest, HomeTopExploreAndStartPageLists) {
  HomeTop top;
  // Only the second of the image slots is filled; the stored lists leave out empty slots, so each
  // holds a single entry.
  top.set_enabled(true);
  top.set_image2("https://img/2.jpg");
  top.set_link2("https://l/2");
  explore emptyExplore;
  emptyExplore.set_enabled(true);
  startPage start;
  start.set_image("https://img/s.jpg");
  start.set_link("https://l/s");
  deal(nlohmann::json{{"HomeTop", base64(top)}, {"explore", base64(emptyExplore)}, {"startPage", base64(start)}}.dump());
  EXPECT_EQ(kv().getStringList("HomeTopImageList"), std::vector<std::string>{"https://img/2.jpg"});
  EXPECT_EQ(kv().getStringList("HomeTopLinkList"), std::vector<std::string>{"https://l/2"});
  EXPECT_EQ(kv().getString("HomeTopEnabled"), "on");
  EXPECT_FALSE(kv().getStringList("ExploreList").has_value());  // empty content leaves it
  // The start message never sets its enabled field, hence the leading "off", followed by the image
  // and the link.
  EXPECT_EQ(kv().getStringList("EnabledList"), (std::vector<std::string>{"off", "https://img/s.jpg", "https://l/s"}));
}

// Records the pictures the label system asks for, and writes each.
struct RecordingDownloader : stores::IStartPageDownloader {
  QCoro::Task<bool> download(std::string url, std::filesystem::path file) override {
    asked.push_back(url);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // task reports success.
    std::ofstream(file) << "jpeg";
    co_return true;
  }
  std::vector<std::string> asked;
};

TEST_F(LabelSystemTest, HomeTopDownloadsNewAndChangedSlotsOnly) {
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  // The process-wide store gets its hooks and folder back however the test ends.
  struct Restore {
    stores::DeviceManager& devices;
    stores::StoreHooks hooks;
    ~Restore() {
      devices.setHooks(hooks);
      devices.setAppFolder({});
    }
  } restore{devices, devices.hooks()};
  auto downloader = std::make_shared<RecordingDownloader>();
  // Starts from the saved hooks and replaces just the downloader, leaving the store's other hooks
  // as they were.
  stores::StoreHooks hooks = restore.hooks;
  hooks.downloader = downloader;
  devices.setHooks(hooks);
  devices.setAppFolder(path("app"));
  HomeTop top;
  top.set_image1("https://img/1.jpg");
  top.set_image3("https://img/3.jpg");
  deal(nlohmann::json{{"HomeTop", base64(top)}}.dump());
  // Slots 1 and 3 with nothing stored: both fetched, as slots 0 and 2.
  EXPECT_EQ(downloader->asked, (std::vector<std::string>{"https://img/1.jpg", "https://img/3.jpg"}));
  const std::filesystem::path folder = path("app") / "startPage";
  const std::string uid = std::to_string(kUserId);
  // The files may appear after deal() has returned, so the test waits for the last one asked for
  // before it checks the first.
  EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(folder / (uid + "temps2.jpg")); }, 5000));
  EXPECT_TRUE(std::filesystem::exists(folder / (uid + "temps0.jpg")));
  // A stored list of two: an unchanged first slot and a slot past the list are not fetched.
  downloader->asked.clear();
  top.set_image2("https://img/2.jpg");
  // The stored list is now 1.jpg, 3.jpg, without a gap for the empty slot. Slot 0 matches it, slot
  // 1 compares 2.jpg with 3.jpg and is fetched, and slot 2 lies past the end.
  deal(nlohmann::json{{"HomeTop", base64(top)}}.dump());
  EXPECT_EQ(downloader->asked, std::vector<std::string>{"https://img/2.jpg"});
}

TEST_F(LabelSystemTest, AutoWakeTurnsOnDevicesThatHaveItOff) {
  ModelPtr off = addModel("OFF");
  off->isAutoWakeUp.set(false);
  ModelPtr on = addModel("ON");
  on->isAutoWakeUp.set(true);
  // p7 is the switch for automatic wake-up; SetUp leaves it unset, so the other tests do not touch
  // the devices.
  settings.mutable_power()->set_p7(true);
  deal(data());
  // Gives the event loop a moment to run work left queued by the handling before the models are
  // read.
  QTest::qWait(10);
  EXPECT_EQ(off->isAutoWakeUp.value(), true);
  EXPECT_EQ(off->cWakeUp.value(), true);
  EXPECT_EQ(kv().getBool(std::string(kUid) + "_c_wake_up"), true);
  // The device that already had wake-up on gets no update, so a single entry is expected.
  EXPECT_EQ(recorded_->infoUpdates, (std::vector<std::pair<std::string, std::string>>{{"OFF", "autoWakeup"}}));
}

}  // namespace
}  // namespace model::push::testing
