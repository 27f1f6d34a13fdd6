// The agent's play at a moment and stop on the cloud tab against cloudsim's index (the
// D004 camera's two groups two days ago) and a player stand-in: the load policies, the
// failures before anything loads, the ranges of a day without a file at the second, the
// selection limit, the NVR refusal, the stop, and a tab or device entry gone during the
// load.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/service_locator.h"
#include "engine/engine.h"
#include "fake_player_channel.h"
#include "model/providers/video/cloud_video_providers.h"
#include "model/providers/video/message_video_provider.h"
#include "model/providers/video/video_index_common.h"
#include "model/view_model/device_model.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "platform/platform_messenger.h"
#include "platform/scoped_app_data.h"
#include "player_binding/app_player_desktop.h"
#include "video_world.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace model::testing {
namespace {

using pages::cloud_play::CloudReplayCommandResult;
using Policy = widgets::ReplayTimelineLoadPolicy;

std::vector<std::string> keysOf(const nlohmann::ordered_json& data) {
  std::vector<std::string> keys;
  for (auto it = data.begin(); it != data.end(); ++it) keys.push_back(it.key());
  return keys;
}

class CloudReplayCommandTest : public VideoCloudTest {
 protected:
  void SetUp() override {
    VideoCloudTest::SetUp();
    if (HasFatalFailure()) return;
    platform::setPlatformMessenger(engine_.app_messenger());
    player_.answer("getFileAttribute", engine::EncodableValue(std::string("5")));
    for (const char* method : {"initialOBS", "updateDeviceInfo", "quitCloudReplay", "setLayoutType", "cloudReplay",
                               "setPause", "switchAudio"})
      player_.answer(method, engine::EncodableValue(true));
    auto& locator = core::Locator::global();
    locator.put<ICloudVideoProvider>(std::make_shared<CloudVideoProvider>());
    locator.put<IAovVideoProvider>(std::make_shared<AovVideoProvider>());
    locator.put<IMessageVideoProvider>(std::make_shared<MessageVideoProvider>());
    locator.put<widgets::DeviceVideoSyncService>(std::make_shared<widgets::DeviceVideoSyncService>());
    locator.put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());
    controller_ = std::make_unique<pages::AppCloudPlayLogic>(&facade_);
    auto entry = addDevice(kD004Device);
    ASSERT_TRUE(entry && entry->device());
    entry->device()->setClientPtr(4646);
    device_ = std::make_shared<DeviceModel>(kD004Device, entry);
    device_->name.set("Porch");
    devices().devices.assign({device_});
    devices().existDateSourceCloud.put(kD004Device, {QDateTime(day(), QTime(0, 0))});
    devices().supportTimeLine.put(kD004Device, true);  // any loaded moment starts where asked
    controller_->state().recordDir = cache_.path().toStdString();
    ASSERT_TRUE(runVoid(controller_->onReady()));
  }
  void TearDown() override {
    controller_.reset();
    platform::setPlatformMessenger(nullptr);
    VideoCloudTest::TearDown();
  }

  widgets::AppDeviceState& devices() { return core::Locator::global().find<widgets::AppDeviceLogic>().state(); }
  // The device selected with its day loaded and shown, as after the user's ticks.
  void showDay() {
    controller_->state().selectedDevices.add(device_);
    controller_->state().selectDate.set(QDateTime(day(), QTime(0, 0)));
    ASSERT_TRUE(runVoid(controller_->updateSingleDeviceCloudRecordings(device_, day())));
    ASSERT_NE(controller_->state().timelineRecordings.find(kD004Device), nullptr);
  }
  size_t dayAsks() const { return requestsSinceStart("/cloudarea/D004/group/show").size(); }
  CloudReplayCommandResult play(const QDateTime& at, Policy policy, std::shared_ptr<DeviceModel> device = nullptr) {
    auto answer = run(controller_->playDeviceCloudReplayAt(device ? device : device_, at, policy));
    EXPECT_TRUE(answer) << "the command answers";
    return answer.value_or(CloudReplayCommandResult{});
  }
  std::shared_ptr<DeviceModel> listedCamera(const std::string& id, const std::string& type = "IPC") {
    auto entry = addEntry(id, id, type, QDateTime(day().addDays(-10), QTime(9, 0)), kVideoOwner);
    return std::make_shared<DeviceModel>(id, entry);
  }

  testsupport::ScopedAppData appData_;
  QTemporaryDir cache_;
  engine::Engine engine_;
  testsupport::FakePlayerChannel player_{engine_.native_messenger()};
  player_binding::AppPlayerDesktop facade_{"libnone.so"};
  std::shared_ptr<DeviceModel> device_;
  std::unique_ptr<pages::AppCloudPlayLogic> controller_;
};

// On the shown day with its first group loaded: `auto` plays without a load, `query`
// loads from what the tab keeps, `refresh` forces the load through to cloudsim's index.
TEST_F(CloudReplayCommandTest, ThePolicyDecidesTheLoadOnTheShownDay) {
  showDay();
  const QDateTime at(day(), QTime(1, 0, 2));  // 2 s into the group of 01:00
  struct Row {
    Policy policy;
    bool queried;
    bool refreshed;
    size_t indexAsks;
  };
  for (const Row& row : {Row{Policy::automatic, false, false, 0}, Row{Policy::query, true, false, 0},
                         Row{Policy::refresh, true, true, 1}}) {
    const std::string name(widgets::replayTimelineLoadPolicyName(row.policy));
    clearVideoIndexCaches();
    const size_t before = dayAsks();
    const CloudReplayCommandResult result = play(at, row.policy);
    ASSERT_EQ(result.code, "ok") << name << " " << result.message;
    EXPECT_EQ(result.message, "云回放已开始播放。");
    EXPECT_EQ(result.data["timelineQueried"], row.queried) << name;
    EXPECT_EQ(result.data["timelineRefreshed"], row.refreshed) << name;
    EXPECT_EQ(dayAsks() - before, row.indexAsks) << name;
    EXPECT_EQ(result.data["timelinePolicy"], name);
    EXPECT_EQ(result.data["playTime"], at.toString("yyyy-MM-dd'T'HH:mm:ss").toStdString());
    EXPECT_EQ(result.data["requestedOffsetSeconds"], 2);
    EXPECT_EQ(result.data["actualOffsetSeconds"], 2);
    EXPECT_EQ(result.data["fileStartSecond"], 3600);
    const auto keys = keysOf(result.data);
    ASSERT_GE(keys.size(), 8u);
    EXPECT_EQ(keys.front(), "deviceId");
    EXPECT_EQ(std::vector<std::string>(keys.end() - 6, keys.end()),
              (std::vector<std::string>{"playTime", "timelinePolicy", "timelineQueried", "timelineRefreshed",
                                        "requestedOffsetSeconds", "actualOffsetSeconds"}))
        << name;
    EXPECT_EQ(controller_->currentCloudReplayPlayingFileName(*device_), result.data["fileName"].get<std::string>());
  }

  // Playing: the stop says so and keeps the selection; a second stop finds nothing playing.
  auto stopped = run(controller_->stopDeviceCloudReplay(device_, false));
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->message, "云回放已停止。");
  EXPECT_EQ(stopped->data, (nlohmann::ordered_json{{"deviceId", kD004Device}, {"deviceName", "Porch"},
                                                   {"wasPlaying", true}, {"isPlaying", false}, {"unselected", false}}));
  EXPECT_TRUE(controller_->isDeviceSelected(kD004Device));
  auto again = run(controller_->stopDeviceCloudReplay(device_, true));
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->ok);
  EXPECT_EQ(again->message, "云回放未在播放。");
  EXPECT_EQ(again->data["wasPlaying"], false);
  EXPECT_EQ(again->data["unselected"], true);
  EXPECT_FALSE(controller_->isDeviceSelected(kD004Device));
}

// `cacheOnly` on a day the tab does not show fails before any request and leaves the
// shown day; on the shown day a second without a file lists the day's ranges.
TEST_F(CloudReplayCommandTest, CacheOnlyUsesOnlyTheShownTimeline) {
  showDay();
  const size_t before = dayAsks();
  const QDateTime other(day().addDays(-1), QTime(2, 0, 30));
  const CloudReplayCommandResult refused = play(other, Policy::cacheOnly);
  EXPECT_EQ(refused.code, "cloud_replay_timeline_not_loaded");
  EXPECT_EQ(keysOf(refused.data),
            (std::vector<std::string>{"deviceId", "deviceName", "playTime", "timelinePolicy"}));
  EXPECT_EQ(refused.data["timelinePolicy"], "cacheOnly");
  EXPECT_EQ(dayAsks(), before);
  EXPECT_EQ(controller_->state().selectDate.value().date(), day());

  // 02:01:00 is the group's start + duration: outside it, as is 03:00.
  for (const QTime at : {QTime(2, 1, 0), QTime(3, 0, 0)}) {
    const CloudReplayCommandResult missed = play(QDateTime(day(), at), Policy::cacheOnly);
    EXPECT_EQ(missed.code, "cloud_replay_time_not_found") << at.toString().toStdString();
    EXPECT_EQ(missed.data["timelineQueried"], false);
    const auto& ranges = missed.data["availableRanges"];
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0]["startTimeText"], "01:00:00");
    EXPECT_EQ(ranges[1]["startTimeText"], "02:00:00");
    EXPECT_EQ(ranges[1]["endTimeText"], "02:01:00");
  }
  EXPECT_EQ(dayAsks(), before);
  EXPECT_TRUE(player_.callsOf("cloudReplay").empty());
}

// A day of many recordings lists only the first 12 by start, without the picture-only
// ones; a moment that only a picture covers finds no file.
TEST_F(CloudReplayCommandTest, TheRangesAreTheFirstTwelveByStart) {
  controller_->state().selectedDevices.add(device_);
  controller_->state().selectDate.set(QDateTime(day(), QTime(0, 0)));
  std::vector<widgets::RecordFileTimeline> entries;
  for (int i = 14; i >= 0; --i) {
    widgets::RecordFileTimeline entry;
    entry.fileName = "r" + std::to_string(i);
    entry.startTime = 40000 + 100 * i;
    entry.endTime = entry.startTime + 50;
    entry.previewOnly = i == 0;
    entries.push_back(entry);
  }
  controller_->state().timelineRecordings.put(kD004Device, entries);
  const CloudReplayCommandResult missed = play(QDateTime(day(), QTime(11, 6, 50)), Policy::cacheOnly);  // 40010, r0
  ASSERT_EQ(missed.code, "cloud_replay_time_not_found");
  const auto& ranges = missed.data["availableRanges"];
  ASSERT_EQ(ranges.size(), 12u);
  for (size_t i = 0; i < ranges.size(); ++i) EXPECT_EQ(ranges[i]["fileName"], "r" + std::to_string(i + 1));
  EXPECT_EQ(keysOf(ranges[0]), (std::vector<std::string>{"fileName", "fileStartSecond", "fileEndSecond",
                                                         "durationSeconds", "fileType", "isDownload", "startTimeText",
                                                         "endTimeText"}));
}

// Four selected devices leave no room for a fifth, whose answer names the limit; an NVR
// is refused for play and stop and stays out of the selection.
TEST_F(CloudReplayCommandTest, AFifthDeviceAndAnNvrAreRefused) {
  for (const char* id : {"VID-D004-03", "VID-SEL-1", "VID-SEL-2", "VID-SEL-3"})
    controller_->state().selectedDevices.add(id == std::string(kD004Device) ? device_ : listedCamera(id));
  const auto fifth = listedCamera("VID-SEL-4");
  const CloudReplayCommandResult full = play(QDateTime(day(), QTime(2, 0, 30)), Policy::automatic, fifth);
  EXPECT_EQ(full.code, "cloud_replay_selection_limit");
  EXPECT_NE(full.message.find("4"), std::string::npos) << full.message;
  EXPECT_EQ(full.data, (nlohmann::ordered_json{{"deviceId", "VID-SEL-4"}, {"deviceName", fifth->name.value()}}));

  controller_->state().selectedDevices.clear();
  const auto nvr = listedCamera("VID-NVR-1", "NVR");
  const CloudReplayCommandResult played = play(QDateTime(day(), QTime(2, 0, 30)), Policy::query, nvr);
  EXPECT_EQ(played.code, "cloud_replay_unsupported_device");
  EXPECT_EQ(played.message, "NVR 类型设备暂不支持云回放播放器。");
  auto stopped = run(controller_->stopDeviceCloudReplay(nvr, true));
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->code, "cloud_replay_unsupported_device");
  EXPECT_TRUE(controller_->state().selectedDevices.empty());
}

// The load outlives what it was for: with the device gone from the list the answer is
// "device_not_found", with the tab's controller gone "app_not_ready", both with the
// device's data; the late load harms nothing.
TEST_F(CloudReplayCommandTest, ADeviceOrTabGoneDuringTheLoadIsAnswered) {
  for (const bool tabGone : {false, true}) {
    if (!controller_) controller_ = std::make_unique<pages::AppCloudPlayLogic>(&facade_);
    devices().devices.assign({device_});
    clearVideoIndexCaches();
    std::optional<CloudReplayCommandResult> answer;
    controller_->playDeviceCloudReplayAt(device_, QDateTime(day(), QTime(2, 0, 30)), Policy::refresh)
        .then([&](CloudReplayCommandResult result) { answer = std::move(result); });
    ASSERT_FALSE(answer) << "the load waits for cloudsim";
    if (tabGone) controller_.reset();
    else devices().devices.assign({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    EXPECT_EQ(answer->code, tabGone ? "app_not_ready" : "device_not_found");
    EXPECT_EQ(answer->data, (nlohmann::ordered_json{{"deviceId", kD004Device}, {"deviceName", "Porch"}}));
  }
}

}  // namespace
}  // namespace model::testing
