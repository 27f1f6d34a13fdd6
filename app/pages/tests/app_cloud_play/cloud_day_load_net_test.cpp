// The cloud tab's day load against cloudsim with the real cloud index: the D004
// camera's two groups, the copies cached on disk, the day kept, and the check of a
// summary day that turns out empty.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QTemporaryDir>

#include "core/day_text.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "engine/engine.h"
#include "fake_player_channel.h"
#include "model/providers/video/cloud_video_providers.h"
#include "model/providers/video/message_video_provider.h"
#include "model/view_model/device_model.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/app_cloud_play/cloud_video_panel/cloud_video_panel.h"
#include "platform/platform_messenger.h"
#include "platform/scoped_app_data.h"
#include "player_binding/app_player_desktop.h"
#include "video_world.h"
#include "widgets/device_list/app_device_logic.h"
#include "translations/tr.h"
#include "widgets/services/device_video_sync_service.h"

namespace model::testing {
namespace {

struct Row {
  int start;
  int end;
  int fileType;
  int category;
  std::string fileName;
  bool isDownload;
  bool operator==(const Row&) const = default;
};

void PrintTo(const Row& row, std::ostream* out) {
  *out << "{" << row.start << ", " << row.end << ", " << row.fileType << ", " << row.category << ", " << row.fileName
       << ", " << row.isDownload << "}";
}

class CloudDayLoadTest : public VideoCloudTest {
 protected:
  void SetUp() override {
    VideoCloudTest::SetUp();
    if (HasFatalFailure()) return;
    platform::setPlatformMessenger(engine_.app_messenger());
    player_.answer("getFileAttribute", engine::EncodableValue(std::string("5")));
    auto& locator = core::Locator::global();
    locator.put<ICloudVideoProvider>(std::make_shared<CloudVideoProvider>());
    locator.put<IAovVideoProvider>(std::make_shared<AovVideoProvider>());
    locator.put<IMessageVideoProvider>(std::make_shared<MessageVideoProvider>());
    sync_ = &locator.put<widgets::DeviceVideoSyncService>(std::make_shared<widgets::DeviceVideoSyncService>());
    locator.put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());
    controller_ = std::make_unique<pages::AppCloudPlayLogic>(&facade_);
    device_ = std::make_shared<DeviceModel>(kD004Device, addDevice(kD004Device));
    controller_->deviceLogic.state().devices.assign({device_});
    controller_->deviceLogic.state().existDateSourceCloud.put(kD004Device, {QDateTime(day(), QTime(0, 0))});
    controller_->state().selectedDevices.add(device_);
    controller_->state().recordDir = cache_.path().toStdString();
  }
  void TearDown() override {
    controller_.reset();
    platform::setPlatformMessenger(nullptr);
    VideoCloudTest::TearDown();
  }

  // Writes an (empty) cached copy into the day folder of the cache.
  void cache(const QString& name) {
    const QString folder = cache_.path() + "/" + kD004Device + "/" + day().toString("yyyyMMdd");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  std::vector<Row> rows(const std::string& deviceId = kD004Device) const {
    std::vector<Row> found;
    if (const auto* entries = controller_->state().allTimelineRecordings.find(deviceId))
      for (const auto& e : *entries)
        found.push_back({e.startTime, e.endTime, e.fileType, e.recordCategory, e.fileName, e.isDownload});
    return found;
  }
  size_t dayAsks() const { return requestsSinceStart("/cloudarea/D004/group/show").size(); }

  testsupport::ScopedAppData appData_;  // the user's folders go to a fresh place
  QTemporaryDir cache_;
  engine::Engine engine_;
  testsupport::FakePlayerChannel player_{engine_.native_messenger()};
  player_binding::AppPlayerDesktop facade_{"libnone.so"};
  widgets::DeviceVideoSyncService* sync_ = nullptr;
  std::shared_ptr<DeviceModel> device_;
  std::unique_ptr<pages::AppCloudPlayLogic> controller_;
};

TEST_F(CloudDayLoadTest, TheDaysGroupsAndCachedCopiesMakeTheTimelineAndThePastDayIsKept) {
  const std::string stamp = day().toString("yyyyMMdd").toStdString();
  cache(QString::fromStdString(stamp + "020000_100.kq"));  // the second group's copy
  cache(QString::fromStdString(stamp + "030000_100.kq"));  // a copy the index does not list
  cache("notes.txt");
  ASSERT_TRUE(runVoid(controller_->updateSingleDeviceCloudRecordings(device_, day())));
  // The event-marked group is type 2 (detection), the plain one type 4 (normal); a copy
  // on disk carries its "duration" (5 s here) as the end.
  const std::vector<Row> golden{
      {3600, 3700, 2, 2, stamp + "010000_010.kq", false},
      {7200, 7205, 4, 0, stamp + "020000_100.kq", true},
      {10800, 10805, 4, 0, stamp + "030000_100.kq", true},
  };
  EXPECT_EQ(rows(), golden);
  EXPECT_EQ(controller_->state().timelineRecordings.find(kD004Device)->size(), 3u);
  EXPECT_EQ(*sync_->deviceHasCloudRecordFile.find(kD004Device), 2);
  EXPECT_FALSE(*controller_->state().deviceLoadingStates.find(kD004Device));
  EXPECT_EQ(controller_->state().replayFileListLoadedAt.count(core::dayKey(kD004Device, day())), 1u);
  EXPECT_TRUE(controller_->state().cloudDateValidationResults[kD004Device][pages::cloud_play::cloudDayKey(day())]);
  EXPECT_EQ(dayAsks(), 1u);

  // The same past day again: served from what is kept.
  ASSERT_TRUE(runVoid(controller_->updateSingleDeviceCloudRecordings(device_, day())));
  EXPECT_EQ(rows(), golden);
  EXPECT_EQ(dayAsks(), 1u);
  // Forced: the tab's caches are emptied and the timeline rebuilt from the index,
  // whose own day cache answers a day this old.
  ASSERT_TRUE(runVoid(controller_->updateSingleDeviceCloudRecordings(device_, day(), true)));
  EXPECT_EQ(rows(), golden);
  EXPECT_EQ(dayAsks(), 1u);

  // Hiding the normal category leaves the detection group on the drawn timeline.
  controller_->toggleCloudReplayCategory(0);
  ASSERT_EQ(controller_->state().timelineRecordings.find(kD004Device)->size(), 1u);
  EXPECT_EQ(controller_->state().timelineRecordings.find(kD004Device)->front().startTime, 3600);
}

TEST_F(CloudDayLoadTest, ACheckedDayThatHoldsNothingIsHiddenAndADayWithGroupsIsShown) {
  const QDate empty = day().addDays(-3);  // the summary says 0, the index holds nothing
  const auto hidden = [&](const QDate& d) {
    const auto* ids = controller_->state().hiddenCloudDateToDeviceMap.find(pages::cloud_play::cloudDayKey(d));
    return ids && std::find(ids->begin(), ids->end(), kD004Device) != ids->end();
  };
  const auto check = [&](const QDate& d) { return run(controller_->validateCloudSummaryDate(device_, d)); };
  EXPECT_EQ(check(empty), std::optional<bool>(false));
  EXPECT_TRUE(hidden(empty));
  EXPECT_FALSE(controller_->state().cloudDateValidationResults[kD004Device][pages::cloud_play::cloudDayKey(empty)]);

  // A day with groups is shown; checked again, the index's own day cache answers.
  EXPECT_EQ(check(day()), std::optional<bool>(true));
  EXPECT_EQ(check(day()), std::optional<bool>(true));
  EXPECT_EQ(dayAsks(), 2u);
  EXPECT_FALSE(hidden(day()));

}

// The summary walk examines the days from the oldest and stops at the first with
// content: the empty day before it loses its mark, the day after is not asked.
TEST_F(CloudDayLoadTest, TheSummaryWalkStopsAtTheFirstDayWithContent) {
  const QDate empty = day().addDays(-3), later = day().addDays(1);
  auto& state = controller_->state();
  controller_->deviceLogic.state().existDateSourceCloud.put(
      kD004Device, {QDateTime(later, QTime(0, 0)), QDateTime(day(), QTime(0, 0)), QDateTime(empty, QTime(0, 0)),
                    QDateTime(day(), QTime(0, 0))});
  ASSERT_TRUE(runVoid(controller_->_validateCloudSummaryDates(device_)));
  const auto& results = state.cloudDateValidationResults[kD004Device];
  using pages::cloud_play::cloudDayKey;
  EXPECT_EQ(results, (std::map<std::string, bool>{{cloudDayKey(empty), false}, {cloudDayKey(day()), true}}));
  EXPECT_EQ(dayAsks(), 2u);
  EXPECT_TRUE(state.cloudSummaryValidatedDevices.count(kD004Device));
  EXPECT_FALSE(state.cloudSummaryValidatingDevices.count(kD004Device));
  const auto* hidden = state.hiddenCloudDateToDeviceMap.find(cloudDayKey(empty));
  EXPECT_TRUE(hidden && *hidden == std::vector<std::string>{kD004Device});
  // Validated: a second walk asks nothing.
  ASSERT_TRUE(runVoid(controller_->_validateCloudSummaryDates(device_)));
  EXPECT_EQ(dayAsks(), 2u);
}

// A refresh of a selected device's marks (counted as pending meanwhile) fetches its
// summary from cloudsim, marks its days, loads the replayed day and walks the summary; a
// device not selected gets no mark.
TEST_F(CloudDayLoadTest, ARefreshedMarkFetchesTheSummaryAndLoadsTheDay) {
  auto& state = controller_->state();
  auto& devices = controller_->deviceLogic.state();
  devices.existDateSourceCloud.remove(kD004Device);
  state.selectDate.set(QDateTime(day(), QTime(12, 0)));
  std::vector<int> pending;  // the device's count as it changes
  auto watch = controller_->pendingRecordingQueryCounts.listen([&](const auto& counts) {
    const auto found = counts.find(kD004Device);
    pending.push_back(found == counts.end() ? 0 : found->second);
  });
  ASSERT_TRUE(runVoid(controller_->_refreshDeviceRecordingsWithLoadingState(device_)));
  EXPECT_EQ(pending, (std::vector<int>{1, 0}));
  const auto* summary = devices.existDateSourceCloud.find(kD004Device);
  ASSERT_TRUE(summary && !summary->empty());
  for (const QDateTime& marked : *summary) {
    const auto* ids = state.dateToDeviceMap.find(pages::cloud_play::cloudDayKey(marked.date()));
    EXPECT_TRUE(ids && *ids == std::vector<std::string>{kD004Device}) << marked.toString().toStdString();
  }
  EXPECT_FALSE(rows().empty());  // the replayed day's groups
  EXPECT_TRUE(state.cloudSummaryValidatedDevices.count(kD004Device));

  state.selectedDevices.clear();
  ASSERT_TRUE(runVoid(controller_->updateDateMark(device_)));
  EXPECT_TRUE(state.dateToDeviceMap.value().empty());
}

// The player refuses the index's address: the start forgets it, asks the cloud once
// more, and fails after the second refusal.
TEST_F(CloudDayLoadTest, ARefusedOpenAsksTheAddressOnceMore) {
  auto entry = addDevice(kD004Device);
  ASSERT_TRUE(entry && entry->device());
  entry->device()->setClientPtr(4242);
  for (const char* method : {"initialOBS", "updateDeviceInfo", "quitCloudReplay", "setLayoutType"})
    player_.answer(method, engine::EncodableValue(true));
  player_.answer("cloudReplay", engine::EncodableValue(false));
  ASSERT_TRUE(runVoid(controller_->onReady()));  // the player started
  ASSERT_TRUE(runVoid(controller_->updateSingleDeviceCloudRecordings(device_, day())));
  const auto* entries = controller_->state().allTimelineRecordings.find(kD004Device);
  ASSERT_TRUE(entries && !entries->empty());
  const auto event = entries->front();  // the group with segment "seg-a"
  const size_t before = requestsSinceStart("/cloudarea/D004/file/url").size();
  const auto result = run(controller_->startCloudRecordPlayWithResult(device_, event, 0));  // from its start
  ASSERT_TRUE(result);
  EXPECT_EQ(result->code, "cloud_replay_start_failed");
  EXPECT_EQ(requestsSinceStart("/cloudarea/D004/file/url").size() - before, 2u);
  // A second open only when the fresh address differs from the first (a new signature).
  EXPECT_GE(player_.callsOf("cloudReplay").size(), 1u);
  EXPECT_LE(player_.callsOf("cloudReplay").size(), 2u);
  EXPECT_TRUE(controller_->currentCloudReplayPlayingFileName(*device_).empty());
}

// A low-power AOV camera's day comes from its AOV records; a start of one asks cloudsim
// for the record's file with the next records of the day and plays that address.
TEST_F(CloudDayLoadTest, AnAovRecordOfTheDayPlaysTheAddressCloudsimGivesForItsKey) {
  auto info = addDevice(kAovDevice);
  ASSERT_TRUE(info && info->device());
  info->device()->setClientPtr(4343);
  auto aov = std::make_shared<DeviceModel>(kAovDevice, info);
  aov->isSupportLowPower.set(true);
  aov->uniteCloud.set(int64_t{0});
  controller_->deviceLogic.state().devices.assign({device_, aov});
  controller_->state().selectedDevices.add(aov);
  for (const char* method : {"initialOBS", "updateDeviceInfo", "quitCloudReplay", "setLayoutType", "cloudReplay"})
    player_.answer(method, engine::EncodableValue(true));
  ASSERT_TRUE(runVoid(controller_->onReady()));
  ASSERT_TRUE(runVoid(controller_->updateSingleDeviceCloudRecordings(aov, day())));
  const auto* entries = controller_->state().allTimelineRecordings.find(kAovDevice);
  ASSERT_TRUE(entries && !entries->empty());
  const auto entry = entries->front();
  EXPECT_EQ(entry.fileType, 2);  // an AOV record
  const auto message = std::get<std::shared_ptr<MessageModel>>(entry.usrData);
  const std::string key = message->aovTimeLineModel->recordNameKey.value_or("");
  ASSERT_FALSE(key.empty());

  const auto result = run(controller_->startCloudRecordPlayWithResult(aov, entry, entry.startTime));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->code, "ok");
  EXPECT_EQ(requestsSinceStart("/d020/file/url").size(), 1u);
  const auto replays = player_.callsOf("cloudReplay");
  ASSERT_EQ(replays.size(), 1u);
  const auto& arguments = std::get<engine::EncodableList>(replays[0].arguments);
  const auto& addresses = std::get<engine::EncodableList>(arguments[4]);
  ASSERT_FALSE(addresses.empty());
  EXPECT_EQ(std::get<std::string>(addresses[0]), sim().baseUrl() + "/files/aov-" + key + ".mp4");
  EXPECT_EQ(controller_->currentCloudReplayPlayingFileName(*aov), entry.fileName);
}

// A click inside the day's first recording on the video panel's timeline asks cloudsim
// for the file's address and plays it from the clicked second.
TEST_F(CloudDayLoadTest, AClickOnTheTimelinePlaysTheRecordingFromTheClickedSecond) {
  auto info = addDevice(kD004Device);
  ASSERT_TRUE(info && info->device());
  info->device()->setClientPtr(4545);
  for (const char* method : {"initialOBS", "updateDeviceInfo", "quitCloudReplay", "setLayoutType", "cloudReplay", "setPause"})
    player_.answer(method, engine::EncodableValue(true));
  ASSERT_TRUE(runVoid(controller_->onReady()));
  ASSERT_TRUE(runVoid(controller_->updateSingleDeviceCloudRecordings(device_, day())));
  const auto* entries = controller_->state().timelineRecordings.find(kD004Device);
  ASSERT_TRUE(entries && !entries->empty());
  const widgets::RecordFileTimeline entry = entries->front();
  ASSERT_GT(entry.endTime - entry.startTime, 2);
  controller_->deviceLogic.state().supportTimeLine.put(kD004Device, true);
  pages::CloudVideoPanel panel;
  const size_t before = requestsSinceStart("/cloudarea/D004/file/url").size();
  ASSERT_TRUE(runVoid(panel.onFileClick(device_, std::make_shared<widgets::RecordFileTimeline>(entry), entry.startTime + 2)));
  EXPECT_FALSE(panel._clickBusy.value());
  EXPECT_GE(requestsSinceStart("/cloudarea/D004/file/url").size(), before + 1);
  const auto replays = player_.callsOf("cloudReplay");
  ASSERT_EQ(replays.size(), 1u);
  const auto& addresses = std::get<engine::EncodableList>(std::get<engine::EncodableList>(replays[0].arguments)[4]);
  ASSERT_FALSE(addresses.empty());
  EXPECT_TRUE(std::get<std::string>(addresses[0]).starts_with(sim().baseUrl())) << std::get<std::string>(addresses[0]);
  ASSERT_NE(controller_->state().devicePlayProgress.find(kD004Device), nullptr);
  EXPECT_EQ(*controller_->state().devicePlayProgress.find(kD004Device), entry.startTime + 2);
  EXPECT_EQ(controller_->currentCloudReplayPlayingFileName(*device_), entry.fileName);
}


// A recording of the day before that runs ten minutes past midnight: its part shows
// from 00:00, a click plays it that far into the recording, and a click past its one
// segment tells the user that nothing plays there.
TEST_F(CloudDayLoadTest, ARecordingOfTheDayBeforeShowsAndPlaysItsPartOfTheDay) {
  auto info = addDevice(kMidnightDevice);
  ASSERT_TRUE(info && info->device());
  info->device()->setClientPtr(4646);
  auto night = std::make_shared<DeviceModel>(kMidnightDevice, info);
  controller_->deviceLogic.state().devices.assign({device_, night});
  controller_->deviceLogic.state().existDateSourceCloud.put(kMidnightDevice,
                                                            {day().addDays(-1).startOfDay(), day().startOfDay()});
  controller_->state().selectedDevices.add(night);
  for (const char* method : {"initialOBS", "updateDeviceInfo", "quitCloudReplay", "setLayoutType", "cloudReplay", "setPause"})
    player_.answer(method, engine::EncodableValue(true));
  ASSERT_TRUE(runVoid(controller_->onReady()));
  ASSERT_TRUE(runVoid(controller_->updateSingleDeviceCloudRecordings(night, day())));
  const std::string before = day().addDays(-1).toString("yyyyMMdd").toStdString();
  const std::string stamp = day().toString("yyyyMMdd").toStdString();
  EXPECT_EQ(rows(kMidnightDevice), (std::vector<Row>{{-600, 600, 4, 0, before + "235000_100.kq", false},
                                                     {3600, 3660, 4, 0, stamp + "010000_100.kq", false}}));
  const auto* entries = controller_->state().timelineRecordings.find(kMidnightDevice);
  ASSERT_TRUE(entries && entries->size() == 2u);
  const auto entry = std::make_shared<widgets::RecordFileTimeline>(entries->front());
  controller_->deviceLogic.state().supportTimeLine.put(kMidnightDevice, true);

  QWidget window;  // where the snack message shows
  window.resize(800, 600);
  window.show();
  QApplication::setActiveWindow(&window);
  pages::CloudVideoPanel panel;
  ASSERT_TRUE(runVoid(panel.onFileClick(night, entry, 120)));  // 00:02, twelve minutes in
  const auto replays = player_.callsOf("cloudReplay");
  ASSERT_EQ(replays.size(), 1u);
  ASSERT_NE(controller_->state().devicePlayProgress.find(kMidnightDevice), nullptr);
  EXPECT_EQ(*controller_->state().devicePlayProgress.find(kMidnightDevice), 120);
  EXPECT_EQ(controller_->currentCloudReplayPlayingFileName(*night), before + "235000_100.kq");
  EXPECT_FALSE(core::Snack::isShowing());

  ASSERT_TRUE(runVoid(panel.onFileClick(night, entry, 420)));  // 00:07: past the segment's end at 00:05
  EXPECT_EQ(player_.callsOf("cloudReplay").size(), 1u) << "nothing more started";
  QString shown;
  if (core::Snack::isShowing())
    for (auto* label : window.findChildren<QLabel*>(QStringLiteral("overlayText"))) shown = label->text();
  core::Snack::hide();
  EXPECT_EQ(shown, shell::trKey("指定时间点没有可播放的云回放录像。"));
}

}  // namespace
}  // namespace model::testing
