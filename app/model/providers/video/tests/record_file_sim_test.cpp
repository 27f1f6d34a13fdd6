// The card record index against camsim: card files with timelines of implausible length
// dropped, cached sizes from tf_cache, the cache cleared; an NVR's month bitmap and a
// day answered in several replies; overlapping calls for two devices.
#include <QFile>
#include <filesystem>
#include <gtest/gtest.h>

#include "connect_fixture.h"
#include "device/commands/card_command.h"
#include "device/commands/status_command.h"
#include "device/p2p_device/p2p_command.h"
#include "device/p2p_device/p2p_connect.h"
#include "model/providers/video/record_file_provider.h"
#include "model/records/record_file_model.h"
#include "model/view_model/device_info.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"

namespace device::connect_test {
namespace record_file_sim {

using model::RecordFileProvider;
using S = CameraConnectState;

// The lengths on RIDXA sit around the plausible range: of the type 1 files 3 and 1001 seconds are
// to be dropped and 60 kept; of type 13, 21600 is kept and 21601 dropped. The NVR sends two
// records per reply, so the three of 3 March need a second reply.
nlohmann::json fixture() {
  return nlohmann::json::parse(R"({"devices": [
    {"id": "RIDXA", "password": "pw", "status": {"support_time_line": 1},
     "card": {"files": [{"start": "20261215100000", "type": 1, "duration_s": 3},
                        {"start": "20261215101000", "type": 1, "duration_s": 60, "size": 4000},
                        {"start": "20261215102000", "type": 1, "duration_s": 1001},
                        {"start": "20261215110000", "type": 13, "duration_s": 21600},
                        {"start": "20261215180000", "type": 13, "duration_s": 21601}]}},
    {"id": "RIDXB", "password": "pw", "status": {"support_time_line": 1},
     "card": {"files": [{"start": "20261216100000", "type": 1, "duration_s": 60}]}},
    {"id": "RIDXN", "kind": "nvr", "password": "pw", "channels": [
      {"card": {"files": [{"start": "20250301080000", "type": 1}, {"start": "20250303090000", "type": 0},
                          {"start": "20250303100000", "type": 2}, {"start": "20250303110000", "type": 3}],
                "pb_day_per_reply": 2}}]}
  ]})");
}

// One simulator serves the whole suite, while the device list, entry factory and wake-up lookup
// are process-wide and are set and put back around each test.
class RecordFileSimTest : public ConnectFixture {
 protected:
  static void SetUpTestSuite() { startCamsim(fixture()); }
  static void TearDownTestSuite() { stopCamsim(); }
  void SetUp() override {
    ConnectFixture::SetUp();
    // Filed under the letters that the fixture's device ids share, and set before any of the tests
    // connects.
    ClientIdentitySettings::current().initStrings["RIDX"] = camsim_->initString();
    savedLookup_ = model::DeviceInfo::wakeUpLookup();
    model::DeviceInfo::wakeUpLookup() = nullptr;
    // listed() casts the new entry to DeviceInfo, so the factory has to be in place before the
    // first device is added.
    stores::DeviceManager::getInstance().setEntryFactory(model::makeDeviceInfo);
  }
  void TearDown() override {
    // Each session is destroyed and awaited while the list still holds its entry; clearing first
    // could drop the last owner before the shutdown has finished.
    for (const auto& entry : stores::DeviceManager::getInstance().getDeviceList())
      if (auto info = std::dynamic_pointer_cast<model::DeviceInfo>(entry)) await(info->device()->deviceDestroy());
    stores::DeviceManager::getInstance().clear();
    stores::DeviceManager::getInstance().setEntryFactory(nullptr);
    model::DeviceInfo::wakeUpLookup() = savedLookup_;
    ConnectFixture::TearDown();
  }

  // Registers the device through the manager rather than building a session directly, because the
  // provider is given nothing but an id and has to find the session there. The add time of 30 days
  // back is taken from the real clock.
  std::shared_ptr<CameraDevice> listed(const std::string& id, const std::string& type) {
    stores::NewDeviceEntry entry;
    entry.id = id;
    entry.password = "pw";
    entry.name = id;
    entry.type = type;
    entry.model = type == "NVR" ? "NVR" : "C1";
    entry.addTime = QDateTime::currentDateTime().addDays(-30);
    auto info = std::dynamic_pointer_cast<model::DeviceInfo>(stores::DeviceManager::getInstance().addDevice(entry));
    auto session = info->device();
    session->userid = 7;
    return session;
  }
  std::shared_ptr<CameraDevice> camera(const std::string& id) {
    auto session = listed(id, "IPC");
    EXPECT_EQ(connect(*session), S::connected) << id;
    return session;
  }
  // Walks through the connection steps by hand instead of calling connect(). The listener is set
  // before the login so that the login's reply has somewhere to arrive, and the connected state is
  // set last, once the login has been checked. The 7 in the login name matches the userid given in
  // listed().
  std::shared_ptr<CameraDevice> nvr(const std::string& id) {
    auto session = listed(id, "NVR");
    EXPECT_EQ(await(session->p2pConnect().p2pConnect(126, 0)), ClientConnectState::CONNECT_STATUS_ONLINE);
    EXPECT_TRUE(await(session->p2pCommand().setCommandListener()));
    const auto login = await(session->layer<StatusCommand>()->loginByNvr("admin&userId=7", "pw")).value_or(nullptr);
    EXPECT_TRUE(login && login->result == "0");
    session->setConnectState(S::connected);
    return session;
  }

  RecordFileProvider provider_;
  model::DeviceInfo::WakeUpLookup savedLookup_;
};

// Five files lie on the card and two may appear. The cache file must exist before the list is
// fetched, and it is matched to its recording by having the same name.
TEST_F(RecordFileSimTest, CardFilesKeepPlausibleTimelinesAndCachedSizes) {
  auto session = camera("RIDXA");
  const auto cache = *session->getDeviceDirectory() / "tf_cache";
  std::filesystem::create_directories(cache);
  {
    // The block closes the file when it ends, which flushes the 5000 bytes to disk before the
    // provider looks at the size.
    QFile cached(QString::fromStdString((cache / "20261215101000_010.mp4").string()));
    ASSERT_TRUE(cached.open(QIODevice::WriteOnly));
    cached.write(QByteArray(5000, 'x'));  // longer than the recording
  }
  const auto records = await(provider_.getRecordFile("RIDXA", false, "", false));
  ASSERT_TRUE(records && *records);
  std::vector<std::string> names;
  for (const auto& record : **records) names.push_back(record->recordName);
  EXPECT_EQ(names, (std::vector<std::string>{"20261215101000_010.mp4", "20261215110000_022.mp4"}));
  EXPECT_EQ((*records)->at(1)->recordAlarm, 13);
  ASSERT_TRUE((*records)->at(1)->timeLine);
  EXPECT_EQ((*records)->at(1)->timeLine->recordDuration, 21600);
  // The cached size is kept in the session's own card list, not in the records answered above, so
  // it is read from there.
  auto& card = *session->layer<CardCommand>();
  const auto held = std::find_if(card.recordFileList.begin(), card.recordFileList.end(),
                                 [](const RecordFile& file) { return file.record_name == "20261215101000_010.mp4"; });
  ASSERT_NE(held, card.recordFileList.end());
  // The recording has 4000 bytes and the cached file 5000; the cached size is held to 4000, so
  // that progress worked out from the two cannot exceed the whole.
  EXPECT_EQ(held->record_cache_size, held->record_size);

  // Clearing removes the folder from disk and empties the session's list together, so no entry
  // goes on claiming cached bytes. An unknown id answers false instead of giving no answer.
  EXPECT_TRUE(*await(provider_.clearCache("RIDXA")));
  EXPECT_FALSE(std::filesystem::exists(cache));
  EXPECT_TRUE(card.recordFileList.empty());
  EXPECT_FALSE(*await(provider_.clearCache("UNKNOWN")));
}

// The first call is left running while the second is awaited. The lists differ in length, two
// against one, so records landing in the wrong list would show.
TEST_F(RecordFileSimTest, OverlappingCallsForTwoDevicesKeepTheirOwnLists) {
  camera("RIDXA");
  camera("RIDXB");
  // Shared with the callback, so that it still has a valid place to write if the test leaves early
  // on a failed assertion.
  auto first = std::make_shared<std::optional<RecordFileProvider::Records>>();
  provider_.getRecordFile("RIDXA", false, "", false).then([first](auto list) { *first = list.value_or(RecordFileProvider::Records{}); });
  const auto second = await(provider_.getRecordFile("RIDXB", false, "", false));
  // Nothing orders the two calls, so the first may still be open here; this keeps the event loop
  // turning until its list is in or 20 seconds have passed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return first->has_value(); }, 20000));
  ASSERT_TRUE(second && *second);
  EXPECT_EQ((*second)->size(), 1u);
  EXPECT_EQ((*first)->size(), 2u);
}

// The month answer has a day for each date with files, so the three recordings of 3 March count
// once: two days come from four files.
TEST_F(RecordFileSimTest, NvrMonthBitmapAndASplitDay) {
  nvr("RIDXN");
  const auto days = await(provider_.getRecordMonthDate("RIDXN", 0, 0, "2025,3"));
  ASSERT_TRUE(days);
  ASSERT_EQ(days->size(), 2u);
  EXPECT_EQ(days->at(0), QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
  EXPECT_EQ(days->at(1), QDateTime(QDate(2025, 3, 3), QTime(0, 0)));
  // Checks what went over the wire: the text "2025,3" is split into the numbers of qtime.
  EXPECT_FALSE(commandsWith("RIDXN", R"({"pb_month":{"chns":1,"emask":0,"qtime":[2025,3]}})").empty());

  // The simulator's file types 0, 2 and 3 come back as the mask bits 1, 4 and 8, and those become
  // alarms 0, 1 and 2. Three records also prove that the answer waited for the second reply.
  const auto records = await(provider_.getRecordFileDayDate("RIDXN", 0, 0, "2025,3,3"));
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 3u);
  EXPECT_EQ(records->at(0)->recordName, "20250303090000.mp4");
  EXPECT_EQ(records->at(0)->emask, 1);
  EXPECT_EQ(records->at(0)->recordAlarm, 0);
  EXPECT_EQ(records->at(1)->emask, 4);
  EXPECT_EQ(records->at(1)->recordAlarm, 1);
  EXPECT_EQ(records->at(2)->emask, 8);
  EXPECT_EQ(records->at(2)->recordAlarm, 2);
}

}  // namespace record_file_sim
}  // namespace device::connect_test
