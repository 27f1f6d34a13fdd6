// The record-day summaries and channel covers against camsim through real sessions
// and the real record provider: two cameras with card stores and an NVR whose four
// channel cameras hold days in two months (channel 2 none, but cached files here;
// channel 3 none, and its snapshots go unanswered).
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <set>

#include "device_list_sim_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/providers/video/record_file_provider.h"
#include "model/records/record_file_model.h"

namespace widgets::testing {
namespace record_days_sim {

constexpr int kWaitMs = 20000;
constexpr const char* kNvr = "RDSN1";

nlohmann::json card(const char* firstDay, int days) {
  return {{"generate", {{"first_day", firstDay}, {"first_time", "100000"}, {"days", days}, {"files_per_day", 1},
                        {"types", {0}}}}};
}

nlohmann::json fixture() {
  return {{"devices",
           {{{"id", "RDSC1"}, {"password", "pw"}, {"card", card("20261128", 6)}},
            {{"id", "RDSC2"}, {"password", "pw"}, {"card", card("20261210", 2)}},
            {{"id", kNvr},
             {"kind", "nvr"},
             {"password", "npw"},
             {"channels",
              {{{"chn", 0}, {"card", card("20261129", 5)}},
               {{"chn", 1}, {"card", card("20261201", 3)}, {"heart", {{"addstate", 2}}}},
               {{"chn", 2}, {"heart", {{"addstate", 2}}}},
               {{"chn", 3}, {"families", {{"snapshot.cgi", {{"silent", true}}}}}}}}}}}};
}

class RecordDaysSimTest : public DeviceListSimWorld {
 protected:
  static void SetUpTestSuite() { startCamsim(fixture()); }

  void SetUp() override {
    setUpWorld({"RDSC", "RDSN"});
    if (HasFatalFailure()) return;
    core::Locator::global().put<model::IRecordFileProvider>(std::make_shared<model::RecordFileProvider>());
    ASSERT_TRUE(cache_.isValid());
  }

  // The two cameras and the NVR with its four channels, in the controller's lists.
  AppDeviceLogic& world() {
    // Connected before the controller listens (and the bus's events delivered): the
    // NVR's first login reports new channel counts, whose reload the scripted provider
    // does not do. The sync service made a controller of its own: it goes first, and
    // once more after the connects, in case one was made again meanwhile (it would take
    // the channel models away on that report).
    core::Locator::global().deleteInstance<AppDeviceLogic>();
    for (const auto& [id, password, type] : {std::tuple<std::string, std::string, std::string>{"RDSC1", "pw", "IPC"},
                                             {"RDSC2", "pw", "IPC"},
                                             {kNvr, "npw", "NVR"}}) {
      auto model = connected(id, password, type);
      EXPECT_TRUE(model) << id;
      if (!model) continue;
      devices_.push_back(model);
    }
    QTest::qWait(100);
    core::Locator::global().deleteInstance<AppDeviceLogic>();
    stores::DeviceList::ChannelModels held;
    for (int i = 0; i < 4; ++i) {
      auto channel = std::make_shared<model::DeviceModel>(std::string(kNvr) + "_" + std::to_string(i), nullptr);
      channel->nvrId = channel->id;
      channels_.push_back(channel);
      held.push_back(channel);
    }
    stores::DeviceManager::getInstance().addDeviceModelMap(kNvr, held);
    provider_->models = devices_;
    auto& logic = putLogic();
    std::vector<std::shared_ptr<model::DeviceDesktop>> entries;
    for (const auto& device : devices_) {
      auto entry = std::make_shared<model::DeviceDesktop>(device);
      if (device->id == kNvr) {
        entry->isNvr = true;
        for (size_t i = 0; i < channels_.size(); ++i) entry->nvrList[i] = channels_[i];
      }
      entries.push_back(entry);
    }
    logic.state().devices.assign(devices_);
    logic.state().desktopDevices.assign(entries);
    logic.state().refreshNvrDevices.set(false);
    logic.state().selectDateLocalPlay.set(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    logic.state().currentUserRecordDir = cache_.filePath("RecordPlayVideos").toStdString();
    return logic;
  }

  std::optional<int> code(const std::string& id) const {
    const int* found = sync_->deviceHasRecordFile.find(id);
    return found ? std::optional<int>(*found) : std::nullopt;
  }
  // camsim's NVR JSON commands of a kind, in order.
  std::vector<nlohmann::json> nvrCommands(const std::string& key) {
    std::vector<nlohmann::json> found;
    for (const auto& entry : camsim_->commands(kNvr)) {
      if (entry.value("kind", "") != "nvr") continue;
      const auto body = nlohmann::json::parse(entry.value("command", ""), nullptr, false);
      if (body.is_object() && body.contains(key)) found.push_back(entry);
    }
    return found;
  }
  // The time of a camsim log entry, in milliseconds since the epoch.
  static int64_t msOf(const nlohmann::json& entry) {
    return QDateTime::fromString(QString::fromStdString(entry.value("time", "")), Qt::ISODateWithMs).toMSecsSinceEpoch();
  }
  void pushHeart(const nlohmann::json& chninfo) {
    ASSERT_TRUE(camsim_->control({{"cmd", "push"}, {"device", kNvr}, {"json", {{"heart", {{"chninfo", chninfo}}}}}}));
  }

  QTemporaryDir cache_;
  ModelList devices_;
  ModelList channels_;
};

// The device-recording tab's refresh: a date query of each camera, one after another,
// and a month query of every NVR channel for the month of the selected day; the days
// under "<nvr>_<n>", code 2 on the NVR and its channels with days, 3 on the channel
// with cached files only, none on the channel with neither.
TEST_F(RecordDaysSimTest, EveryDeviceInTurnAndEveryNvrChannelForTheSelectedMonth) {
  auto& logic = world();
  ASSERT_EQ(devices_.size(), 3u);
  const QString cached = cache_.filePath("RecordPlayVideos/RDSN1_2/20261205/20261205101500_0.mp4.kq");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(cached).path()));
  QFile file(cached);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  ASSERT_TRUE(await(logic.updateLocalRecordTypeSearchDate("RDSN1_2", false)));

  ASSERT_TRUE(await(logic.updateAllRecordTypeSearchDate()));
  // The NVR's channels are read after the call ends, the last one's month kept last.
  ASSERT_TRUE(QTest::qWaitFor([&] { return logic.state().nvrChannelSummary.contains("RDSN1_3_20261215"); }, kWaitMs));
  const auto first = commandsWith("RDSC1", "get_record_file.cgi?GetType=date&");
  const auto second = commandsWith("RDSC2", "get_record_file.cgi?GetType=date&");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_LE(first[0]["time"].get<std::string>(), second[0]["time"].get<std::string>());
  // Each channel is asked for the selected month. The NVR's heartbeat reaches the
  // controller meanwhile, and its own refresh may ask some channels once more.
  std::set<int> asked;
  for (const auto& month : nvrCommands("pb_month")) {
    const auto body = nlohmann::json::parse(month["command"].get<std::string>())["pb_month"];
    EXPECT_EQ(body["qtime"], nlohmann::json({2026, 12}));
    asked.insert(body["chns"].get<int>());
  }
  EXPECT_EQ(asked, (std::set<int>{1, 2, 4, 8}));

  auto& s = logic.state();
  EXPECT_EQ(s.listDates["RDSC1"], (std::vector<std::string>{"20261128", "20261129", "20261130", "20261201",
                                                            "20261202", "20261203"}));
  EXPECT_EQ(s.listDates["RDSN1_0"], (std::vector<std::string>{"20261201", "20261202", "20261203"}));
  EXPECT_EQ(s.listDates["RDSN1_1"], (std::vector<std::string>{"20261201", "20261202", "20261203"}));
  EXPECT_FALSE(s.listDates.contains("RDSN1_2"));
  EXPECT_EQ(code("RDSC1"), 2);
  EXPECT_EQ(code("RDSC2"), 2);
  EXPECT_EQ(code(kNvr), 2);
  EXPECT_EQ(code("RDSN1_0"), 2);
  EXPECT_EQ(code("RDSN1_1"), 2);
  EXPECT_EQ(code("RDSN1_2"), 3);
  EXPECT_FALSE(code("RDSN1_3"));
  EXPECT_EQ(logic.getRecordTypeSearchDate("RDSN1_0", false, false)->front(),
            QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
}

// A channel's day files come from the NVR for listed days only and are kept; a listed
// day the NVR answers with nothing costs one query and ten more, 300 ms apart.
TEST_F(RecordDaysSimTest, NvrDayFilesAndTheRetriesOfAnEmptyDay) {
  auto& logic = world();
  ASSERT_TRUE(await(logic.updateRecordTypeSearchDateNvrSummary(kNvr)));
  // The controller's own refresh (the NVR's heartbeat) may ask the same months at the
  // same time; the channel's days are there once either has its answer.
  ASSERT_TRUE(QTest::qWaitFor([&] { return logic.state().listDates.contains("RDSN1_0"); }, kWaitMs));
  const auto files = await(logic.getNvrRecordFile(kNvr, 0, -1, QDateTime(QDate(2026, 12, 2), QTime(12, 0))));
  ASSERT_TRUE(files);
  ASSERT_EQ(files->size(), 1u);
  EXPECT_EQ(files->at(0)->recordName, "20261202100000.mp4");
  (void)await(logic.getNvrRecordFile(kNvr, 0, -1, QDateTime(QDate(2026, 12, 2), QTime(12, 0))));
  EXPECT_EQ(nvrCommands("pb_day").size(), 1u) << "the second read is served from the cache";

  logic.state().listDates["RDSN1_2"] = {"20261215"};
  const auto empty = await(logic.getNvrRecordFile(kNvr, 2, -1, QDateTime(QDate(2026, 12, 15), QTime(0, 0))));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  const auto days = nvrCommands("pb_day");
  ASSERT_EQ(days.size(), 12u);
  // 300 ms apart as the client sends them; camsim stamps each on receipt in whole
  // milliseconds, so one gap may read a millisecond or two short.
  for (size_t i = 2; i < days.size(); ++i)
    EXPECT_GE(msOf(days[i]) - msOf(days[i - 1]), 295) << i;
}

// A heartbeat asks for the cover of every channel on line without one: camsim's
// snapshot becomes the channel's background image; a channel whose snapshots go
// unanswered is asked three times and no more, until a heartbeat resets its count.
// (The NVR's own heartbeats name channels 0 and 3 on line, 1 and 2 off line. A
// snapshot reply does not name its channel: the session asks one channel at a time, so
// channel 3's silence never hands it channel 0's picture.)
TEST_F(RecordDaysSimTest, HeartbeatsFetchChannelCoversAtMostThreeTimes) {
  auto& logic = world();
  (void)logic;
  // The session's own first heartbeat may have come before the controller listened (the
  // next is a minute away): the NVR names channel 0 on line once more.
  pushHeart({{"0", {{"addstate", 1}}}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return channels_[0]->backgroundImage.value().has_value(); }, kWaitMs))
      << "asked channel 0 " << commandsWith("RDSN1_0", "snapshot.cgi").size() << " times, channel 3 "
      << commandsWith("RDSN1_3", "snapshot.cgi").size() << " times; attempts " << channels_[0]->getNvrSnapShopTime
      << " and " << channels_[3]->getNvrSnapShopTime;
  const QString cover = QString::fromStdString(*channels_[0]->backgroundImage.value());
  QFile picture(cover);
  ASSERT_TRUE(picture.open(QIODevice::ReadOnly)) << cover.toStdString();
  EXPECT_TRUE(picture.read(2) == QByteArray("\xFF\xD8", 2)) << "a JPEG";
  const size_t coverAsks = commandsWith("RDSN1_0", "snapshot.cgi").size();
  EXPECT_EQ(coverAsks, 1u);

  pushHeart({{"0", {{"addstate", 1}}}, {"3", {{"addstate", 3}}}});
  pushHeart({{"3", {{"addstate", 1}}}});
  pushHeart({{"3", {{"addstate", 1}}}});
  pushHeart({{"3", {{"addstate", 1}}}});
  // The NVR's channel pictures are asked one at a time, so the unanswered ones follow
  // each other, each ending at its 5 s wait; after the third's, no fourth comes.
  ASSERT_TRUE(QTest::qWaitFor([&] { return commandsWith("RDSN1_3", "snapshot.cgi").size() >= 3; }, kWaitMs));
  QTest::qWait(5500);
  EXPECT_EQ(commandsWith("RDSN1_3", "snapshot.cgi").size(), 3u);
  EXPECT_EQ(channels_[3]->getNvrSnapShopTime, 3);
  EXPECT_FALSE(channels_[3]->backgroundImage.value());
  EXPECT_EQ(commandsWith("RDSN1_0", "snapshot.cgi").size(), coverAsks) << "a channel with a cover asks no more";
  EXPECT_TRUE(commandsWith("RDSN1_1", "snapshot.cgi").empty()) << "an off-line channel is not asked";

  // Off line, a channel loses its cover and its count; on line again it is asked anew.
  pushHeart({{"3", {{"addstate", 2}}}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return channels_[3]->getNvrSnapShopTime == 0; }, kWaitMs));
  pushHeart({{"3", {{"addstate", 1}}}});
  EXPECT_TRUE(QTest::qWaitFor([&] { return commandsWith("RDSN1_3", "snapshot.cgi").size() >= 4; }, kWaitMs));
}

}  // namespace record_days_sim
}  // namespace widgets::testing
