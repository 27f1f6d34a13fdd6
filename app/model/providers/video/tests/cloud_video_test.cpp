// The D004 and AOV indexes and their providers against cloudsim: day base and segment
// times, summary values, the access key (550 held for 5 s on the fake clock), the
// sign-out clearing, AOV channels, and every cloud day load of a cloud that does not answer.
#include <gtest/gtest.h>

#include "cloud_api/http/cancel_token.h"
#include "model/providers/video/aov_video_managers.h"
#include "model/providers/video/cloud_video_manager.h"
#include "model/providers/video/cloud_video_providers.h"
#include "model/providers/video/message_video_provider.h"
#include "model/providers/video/video_index_common.h"
#include "model/records/aov_time_line_model.h"
#include "model/records/cloud_video_group_model.h"
#include "core/coro.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_setting_provider.h"
#include "platform/user_manager.h"
#include "stores/device_manager.h"
#include "video_world.h"

namespace model::testing {
namespace {

// Records the operations that reach it; answers default values.
class RecordingSettingProvider final : public IDeviceSettingProvider {
 public:
  std::vector<std::string> calls;

 protected:
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define DSP_OP(name, Result, failure, params, vparams, args) \
  QCoro::Task<Result> do_##name(ModelPtr MODEL_UNPAREN vparams) override { co_return Result{}; }
#define DSP_NOW_MODEL(name) \
  void do_##name(ModelPtr) override {}
#define DSP_FREE(name, Result, params)                     \
  QCoro::Task<Result> name params override {               \
    calls.push_back(#name);                                \
    co_return Result{};                                    \
  }
#include "model/interface/device_setting_operations.def"
#undef DSP_OP
#undef DSP_NOW_MODEL
#undef DSP_FREE
#pragma GCC diagnostic pop
};

class CloudVideoTest : public VideoCloudTest {
 protected:
  QDateTime noon() const { return QDateTime(VideoCloudTest::day(), QTime(12, 0)); }

  // The cloud day loads: the D004 day, and the AOV and unified days as groups (cloud
  // playback, day checks) and as messages (low-power views).
  enum class Loader { D004, AovGroups, AovMessages, UniteGroups, UniteMessages };
  // How a day's load ended: how many items it held (none without a key), or that the
  // cloud did not answer, and how long it took on the fake clock, which moves `step` a
  // turn so that the client's time-outs pass (or stands still, for a load that must end
  // without waiting for any).
  struct DayLoad {
    bool done = false;
    bool unanswered = false;
    std::optional<size_t> held;
    std::chrono::milliseconds took{0};
  };
  static QCoro::Task<std::optional<size_t>> held(Loader loader, CloudVideoProvider* cloud, AovVideoProvider* aov,
                                                 std::string id, QDateTime day) {
    const bool unite = loader == Loader::UniteGroups || loader == Loader::UniteMessages;
    switch (loader) {
      case Loader::D004: {
        const auto groups = co_await cloud->requestCloudVideoOneDay(id, day);
        co_return groups ? std::optional(groups->size()) : std::nullopt;
      }
      case Loader::AovGroups:
      case Loader::UniteGroups:
        co_return (co_await cloud->requestCloudAovVideoOneDay(id, day, 7, unite)).size();
      case Loader::AovMessages:
      case Loader::UniteMessages:
        co_return (co_await aov->requestAovVideoOneDay(id, day, 7, unite)).size();
    }
    co_return std::nullopt;
  }
  DayLoad loadDay(const std::string& id, QDateTime day, Loader loader = Loader::D004,
                  std::chrono::milliseconds step = std::chrono::milliseconds(500)) {
    auto load = std::make_shared<DayLoad>();
    core::launch(
        [](Loader loader, CloudVideoProvider* cloud, AovVideoProvider* aov, std::string id, QDateTime day,
           std::shared_ptr<DayLoad> load) -> QCoro::Task<void> {
          try {
            load->held = co_await held(loader, cloud, aov, id, day);
          } catch (const CloudUnanswered&) {
            load->unanswered = true;
          }
          load->done = true;
        }(loader, &provider_, &aov_, id, day, load),
        "day load");
    if (step == std::chrono::milliseconds(0)) {
      (void)QTest::qWaitFor([&] { return load->done; }, 30000);
      return *load;
    }
    while (!load->done && load->took < std::chrono::minutes(2)) {
      QTest::qWait(5);
      clock_.advance(step);
      load->took += step;
    }
    return *load;
  }

  CloudVideoProvider provider_;
  AovVideoProvider aov_;
};

TEST_F(CloudVideoTest, D004DayTimesAreMidnightBasedAndTheKeyIsFetchedOnce) {
  addDevice(kD004Device);
  const auto groups = run(provider_.requestCloudVideoOneDay(kD004Device, noon()));
  ASSERT_TRUE(groups && *groups);
  ASSERT_EQ((*groups)->size(), 2u);
  const auto kept = run(provider_.requestCloudVideoOneDay(kD004Device, noon()));
  ASSERT_TRUE(kept && *kept);
  EXPECT_EQ((*kept)->size(), 2u);
  // Newest first (inserted at the front).
  const auto& group = (*groups)->at(1);
  const int64_t midnight = QDateTime(VideoCloudTest::day(), QTime(0, 0)).toSecsSinceEpoch();
  EXPECT_EQ(group->startTime(), 3600);
  EXPECT_EQ(group->start, std::to_string(midnight + 3600));
  EXPECT_EQ(group->end, std::to_string(midnight + 3700));
  EXPECT_EQ(group->toJson(), nlohmann::ordered_json({{"start", std::to_string(midnight + 3600)},
                                                     {"end", std::to_string(midnight + 3700)},
                                                     {"isRealTimeCloud", false}}));
  ASSERT_EQ(group->original.size(), 1u);
  EXPECT_EQ(group->original[0]->start, midnight + 3605);
  EXPECT_EQ(group->original[0]->segmenKey(), "seg-a");
  EXPECT_EQ(requestsSinceStart("/D004/area/show").size(), 1u);

  const auto urls = run(provider_.requestCloudVideoGroupVideoUrls(group));
  ASSERT_TRUE(urls && *urls);
  ASSERT_EQ((*urls)->size(), 1u);
  EXPECT_NE((*urls)->at(0).find("/files/seg-a"), std::string::npos);
  // A kept address list is handed out again without a request.
  (void)run(provider_.requestCloudVideoGroupVideoUrls(group));
  EXPECT_EQ(requestsSinceStart("/cloudarea/D004/file/url").size(), 1u);
  EXPECT_EQ(requestsSinceStart("/D004/area/show").size(), 1u);
}

TEST_F(CloudVideoTest, D004DayOfTheAddTimeDropsEarlierGroups) {
  addDevice(kD004Device, QDateTime(VideoCloudTest::day(), QTime(1, 30)));
  const auto groups = run(provider_.requestCloudVideoOneDay(kD004Device, noon()));
  ASSERT_TRUE(groups && *groups);
  ASSERT_EQ((*groups)->size(), 1u);
  EXPECT_EQ((*groups)->at(0)->startTime(), 7200);
}

TEST_F(CloudVideoTest, D004SummaryValuesAndTheEmptySummary) {
  addDevice(kD004Device);
  auto days = std::make_shared<DateList>();
  auto counted = std::make_shared<DateList>();
  ASSERT_TRUE(runVoid(provider_.requestCloudVideoSummaryExist(kD004Device, days, counted)));
  ASSERT_EQ(days->size(), 2u);
  EXPECT_EQ(days->at(0).date(), VideoCloudTest::day().addDays(-1));  // "3"
  EXPECT_EQ(days->at(1).date(), VideoCloudTest::day());               // "x"
  ASSERT_EQ(counted->size(), 1u);
  EXPECT_EQ(counted->at(0).date(), VideoCloudTest::day().addDays(-1));

  auto settings = std::make_shared<RecordingSettingProvider>();
  core::Locator::global().put<IDeviceSettingProvider>(settings);
  EXPECT_TRUE(settings->calls.empty());
  addDevice(kEmptySummaryDevice);
  auto none = std::make_shared<DateList>();
  auto noneCounted = std::make_shared<DateList>();
  ASSERT_TRUE(runVoid(provider_.requestCloudVideoSummaryExist(kEmptySummaryDevice, none, noneCounted)));
  EXPECT_TRUE(none->empty());
  EXPECT_EQ(requestsSinceStart("/cloudarea/D004/summary/show").size(), 2u);
  EXPECT_EQ(settings->calls, std::vector<std::string>{"updateDeviceCloud"});
}

// A cloud that is unreachable or silent is not a day without recordings: every cloud day
// load (and the D004 access key it needs first) ends as CloudUnanswered, at once for a
// closed port (no time-out passes: the clock stands still) and within the client's
// time-out for a silent one (the storage site's one-call clients wait 60 s); the cloud
// started again on its port answers the next load.
TEST_F(CloudVideoTest, ADayTheCloudDoesNotAnswerIsNoDayWithoutRecordings) {
  const struct {
    const char* name;
    Loader loader;
    const char* device;
  } loaders[] = {
      {"D004 day", Loader::D004, kD004Device},
      {"AOV day as groups", Loader::AovGroups, kAovDevice},
      {"AOV day as messages", Loader::AovMessages, kAovDevice},
      {"unified day as groups", Loader::UniteGroups, kUcsDevice},
      {"unified day as messages", Loader::UniteMessages, kUcsDevice},
  };
  for (const auto& row : loaders) {
    SCOPED_TRACE(row.name);
    addDevice(row.device);
    const DayLoad answered = loadDay(row.device, noon(), row.loader);
    ASSERT_TRUE(answered.held);
    EXPECT_GT(*answered.held, 0u);

    sim().kill();  // the port closed
    const DayLoad refused = loadDay(row.device, noon().addDays(-1), row.loader, std::chrono::milliseconds(0));
    ASSERT_TRUE(sim().restart()) << sim().error();
    const DayLoad back = loadDay(row.device, noon().addDays(-1), row.loader);

    ASSERT_TRUE(sim().pause());  // connections accepted, nothing answered
    const DayLoad silent = loadDay(row.device, noon().addDays(-2), row.loader);
    sim().resume();
    const DayLoad resumed = loadDay(row.device, noon().addDays(-2), row.loader);

    EXPECT_TRUE(refused.unanswered);
    EXPECT_TRUE(back.done && !back.unanswered && back.held.has_value());
    EXPECT_TRUE(silent.unanswered);
    EXPECT_LE(silent.took, std::chrono::seconds(63));  // 60 s, and the turns until its end is seen
    EXPECT_TRUE(resumed.done && !resumed.unanswered && resumed.held.has_value());
  }

  // The D004 access key asked of a cloud that does not answer.
  sim().kill();
  addDevice(kMidnightDevice);  // no access key yet
  EXPECT_TRUE(loadDay(kMidnightDevice, noon(), Loader::D004, std::chrono::milliseconds(0)).unanswered);
  ASSERT_TRUE(sim().restart()) << sim().error();
}

TEST_F(CloudVideoTest, RefusedKeyIsHeldFiveSecondsAndAFreshKeyIsReused) {
  const auto device = addDevice(kNoCloudDevice);
  MessageVideoProvider videos;
  EXPECT_EQ(run(videos.getCloudLicensekey(kNoCloudDevice)), std::optional<int64_t>(550));
  clock_.advance(std::chrono::seconds(3));
  EXPECT_EQ(run(videos.getCloudLicensekey(kNoCloudDevice)), std::optional<int64_t>(550));
  const auto withoutKey = run(provider_.requestCloudVideoOneDay(kNoCloudDevice, noon()));
  ASSERT_TRUE(withoutKey);
  EXPECT_FALSE(withoutKey->has_value());
  EXPECT_EQ(requestsSinceStart("/D004/area/show").size(), 1u);
  clock_.advance(std::chrono::seconds(3));
  EXPECT_EQ(run(videos.getCloudLicensekey(kNoCloudDevice)), std::optional<int64_t>(550));
  EXPECT_EQ(requestsSinceStart("/D004/area/show").size(), 2u);

  addDevice(kD004Device);
  EXPECT_EQ(run(videos.getCloudLicensekey(kD004Device)), std::optional<int64_t>(200));
  clock_.advance(std::chrono::minutes(59));
  EXPECT_EQ(run(videos.getCloudLicensekey(kD004Device)), std::optional<int64_t>(200));
  EXPECT_EQ(requestsSinceStart("/D004/area/show").size(), 3u);
  clock_.advance(std::chrono::minutes(2));
  EXPECT_EQ(run(videos.getCloudLicensekey(kD004Device)), std::optional<int64_t>(200));
  EXPECT_EQ(requestsSinceStart("/D004/area/show").size(), 4u);
}

TEST_F(CloudVideoTest, AnotherUserAfterSignOutIsServedHisOwnDay) {
  const auto device = addDevice(kD004Device);
  device->cloudUrl = "https://" + sim().hostPort("127.0.0.1") + "/cloudarea";
  device->cloudLicenseKey = kD004Key;
  const auto load = [&] {
    auto groups = std::make_shared<CloudVideoManager::Groups>();
    EXPECT_EQ(run(CloudVideoManager::getInstance().requestCloudVideoOneDay(noon(), device, groups)),
              std::optional(true));
  };
  load();
  load();
  EXPECT_EQ(requestsSinceStart("/cloudarea/D004/group/show").size(), 1u);
  installVideoIndexHooks();
  stores::DeviceManager::getInstance().hooks().messages->cleanUser(std::to_string(kVideoOwner));
  ASSERT_TRUE(platform::UserManager::getInstance().login(300003, "other@example.com", "ak-other"));
  load();
  EXPECT_EQ(requestsSinceStart("/cloudarea/D004/group/show").size(), 2u);
}

TEST_F(CloudVideoTest, TheLogHoldsNoAccessKeyOrSignedAddress) {
  const bool vlog = KQLog::vlog();
  KQLog::setVlog(true);
  ::testing::internal::CaptureStdout();
  addDevice(kD004Device);
  MessageVideoProvider videos;
  (void)run(videos.getCloudLicensekey(kD004Device));
  const auto groups = run(provider_.requestCloudVideoOneDay(kD004Device, noon()));
  ASSERT_TRUE(groups && *groups);
  const auto urls = run(provider_.requestCloudVideoGroupVideoUrls((*groups)->at(1)));
  KQLog::flush();
  const std::string console = ::testing::internal::GetCapturedStdout();
  KQLog::setVlog(vlog);
  ASSERT_TRUE(urls && *urls && !(*urls)->empty());
  EXPECT_NE(console.find("D004"), std::string::npos);  // the lines were there
  EXPECT_EQ(console.find(kD004Key), std::string::npos);
  EXPECT_EQ(console.find((*urls)->front()), std::string::npos);
}

TEST_F(CloudVideoTest, AovChannelsMergeOnlyFromAPresentChannelOne) {
  std::vector<std::shared_ptr<MessageModel>> messages;
  const auto make = [&](int64_t start, const char* key, const char* channel) {
    auto message = std::make_shared<MessageModel>(std::string(), QDateTime::fromSecsSinceEpoch(start), MessageType(2),
                                                  "D", true, true, nullptr, std::string("13"), std::string(),
                                                  std::string());
    message->aovTimeLineModel = std::make_shared<AovTimeLineModel>();
    message->aovTimeLineModel->startTime = start;
    message->aovTimeLineModel->recordNameKey = key;
    message->aovTimeLineModel->channel = channel;
    messages.push_back(message);
  };
  make(100, "m0", "0");
  make(100, "m2", "2");
  mergeAovChannels(messages);
  EXPECT_EQ(messages.size(), 2u);  // no channel 1: both stay, unmerged
  EXPECT_FALSE(messages[0]->aovTimeLineModel->recordSub2NameKey.has_value());

  make(101, "m1", "1");  // one second off
  mergeAovChannels(messages);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_FALSE(messages[0]->aovTimeLineModel->recordSubNameKey.has_value());
  EXPECT_EQ(messages[0]->aovTimeLineModel->recordSub2NameKey, "m2");
}

TEST_F(CloudVideoTest, AovDayAsMessagesAndItsAddresses) {
  addDevice(kAovDevice);
  AovVideoProvider aov;
  const auto messages = run(aov.requestAovVideoOneDay(kAovDevice, noon(), 7, false));
  ASSERT_TRUE(messages);
  ASSERT_EQ(messages->size(), 3u);  // channels 0 and 2 only: unmerged
  // The past day again comes whole from the kept list.
  const auto kept = run(aov.requestAovVideoOneDay(kAovDevice, noon(), 7, false));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->size(), 3u);
  const auto timeAxis = requestsSinceStart("/d020/timeAxis/query");
  ASSERT_EQ(timeAxis.size(), 1u);
  EXPECT_EQ(timeAxis[0]["body"]["cycle"], 7);
  const auto urls = run(aov.requestAovVideoGroupVideoUrls(messages->back()));
  ASSERT_TRUE(urls);
  // The record's own file: cloudsim answers each channel record of the range by its key.
  // The window also holds the other channel's record and the next one: only this one's
  // key gives its address.
  const auto key = messages->back()->aovTimeLineModel->recordNameKey.value_or("");
  EXPECT_EQ(*urls, TextList{sim().baseUrl() + "/files/aov-" + key + ".mp4"});
  const auto files = requestsSinceStart("/d020/file/url");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0]["body"]["start"], messages->back()->aovTimeLineModel->startTime - 5);
  EXPECT_EQ(files[0]["body"]["end"], messages->back()->aovTimeLineModel->endTime + 1000);
}

}  // namespace
}  // namespace model::testing
