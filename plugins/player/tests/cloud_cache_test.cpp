// Caching of cloud recordings on a device player: cloudsim serves MP4 files made
// with the ffmpeg tool over HTTPS (its test CA as the extra CA); the cache is one
// MP4 with a video stream per file, marked complete; stalled, cancelled and
// replaced downloads leave no cache behind. The stall is measured on the injected
// clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "cache_events.h"
#include "cloud_recordings.h"
#include "device_link.h"
#include "device_player/record_folders.h"
#include "device_player/ruv_device.h"
#include "fake_sound.h"
#include "ffmpeg_tool.h"
#include "plugin/file_attributes.h"
#include "record_bytes.h"
#include "scene/video_layout_manager.h"

namespace cloudcachetest {
namespace {

namespace fs = std::filesystem;
using namespace playertest;
using testsupport::CloudsimFixture;

// Checks what a cloud cache request leaves on disk, which events it reports and what it fetches
// from the server. The server and its recordings are made once and shared by the tests, while each
// test gets its own device and home folder. A test builds a request from a cache name and server
// addresses, hands it to the device with an event log, and waits on that log, since downloads go
// on after the call returns. It then looks at the path where the cache belongs and, in some tests,
// at the server's request count.
class CloudCacheTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The folder must exist first, because the recordings are made in it. release() passes the
    // server to a raw static pointer that TearDownTestSuite deletes; it is null if the start
    // failed, which SetUp turns into a test failure.
    files_ = new TempDir();
    cloud_ = StartRecordingCloud(files_->path()).release();
  }
  static void TearDownTestSuite() {
    // Undoes the process-wide option set by StartRecordingCloud, which names this server's CA
    // file. The server goes before the folder it serves from.
    app_source_set_fetch_options({});
    delete cloud_;
    delete files_;
  }

  void SetUp() override {
    ASSERT_TRUE(cloud_ != nullptr && cloud_->started());
    setenv("XDG_CONFIG_HOME", home_.path().c_str(), 1);
    player::VideoLayoutManager::GetInstance()->UpdateUserInfo({{"id", "u1"}});
    device_ = std::make_unique<device_player::RUVDevice>(4242);
    device_->UpdateDeviceInfo({{"id", "CAM1"}});
  }
  void TearDown() override { device_.reset(); }

  static std::string Url(const std::string& name) { return cloud_->baseUrl() + "/recordings/" + name; }
  // The folder is the first eight characters of the name: "20261217_three.mp4" ends up as
  // CAM1/20261217/20261217_three.mp4. CAM1 must match the id given in SetUp.
  static fs::path CloudCache(const std::string& name) {
    return fs::path(player::VideoLayoutManager::GetInstance()->userDir()) / "RecordCloudPlayVideos" / "CAM1" /
           name.substr(0, 8) / name;
  }
  // The request's name: the cache name, then the addresses, separated by commas.
  static std::string Request(const std::string& cache_name, const std::vector<std::string>& files) {
    std::string text = cache_name;
    for (const std::string& file : files) text += "," + Url(file);
    return text;
  }
  // True comes back both for a started download and for a recording already cached, so only the
  // events in the log tell the outcome.
  bool CacheCloud(EventLog& log, const std::string& request) {
    return device_->CacheRecordSource(1, 0, 9, request, true, "", log.callback());
  }
  // Looks for the finished file and for the one used while writing, so a leftover partial download
  // fails too.
  static void ExpectNoCache(const std::string& name) {
    EXPECT_FALSE(fs::exists(CloudCache(name)));
    EXPECT_FALSE(fs::exists(device_player::CacheWritingPath(CloudCache(name).string())));
  }

  static inline TempDir* files_ = nullptr;
  static inline CloudsimFixture* cloud_ = nullptr;
  TempDir home_;
  std::unique_ptr<device_player::RUVDevice> device_;
};

TEST_F(CloudCacheTest, ThreeAddressesBecomeOneMarkedCacheWithAStreamEach) {
  const std::string name = "20261217_three.mp4";
  EventLog log;
  ASSERT_TRUE(CacheCloud(log, Request(name, {"front.mp4", "side.mp4", "back.mp4"})));
  ASSERT_TRUE(log.waitFor("CacheRecordSourceFinished")) << ::testing::PrintToString(log.names());
  EXPECT_EQ(log.names().front(), "CacheRecordSourceStart");
  const auto progress = log.named("CacheRecordSourceProgress");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back().value, 100);
  for (const CacheEvent& e : progress) EXPECT_EQ(e.text, name);

  const fs::path cached = CloudCache(name);
  ASSERT_TRUE(fs::exists(cached));
  EXPECT_TRUE(device_player::IsStandardMultiTrackCache(cached.string()));
  std::string duration;
  ASSERT_EQ(player::ReadFileAttribute(cached.string(), "duration", duration), player::FileAttributeCode::ok);
  // The recordings last 2 s; the bound of 1 leaves room for rounding.
  EXPECT_GE(std::stoi(duration), 1);
  const auto probe = ProbeStreams(cached);
  ASSERT_TRUE(probe.contains("streams")) << probe.dump();
  // Three files give three video streams, but only front.mp4 was made with sound, hence one audio
  // stream.
  EXPECT_EQ(CountStreams(probe, "video"), 3) << probe.dump();
  EXPECT_EQ(CountStreams(probe, "audio"), 1);

  // Complete: the next request is answered from the cache without a download.
  const size_t requests = cloud_->requestsTo("/recordings/front.mp4").size();
  EventLog again;
  EXPECT_TRUE(CacheCloud(again, Request(name, {"front.mp4", "side.mp4", "back.mp4"})));
  // Compared without waiting: the single event must be in the log when the call returns, with no
  // start event before it.
  EXPECT_EQ(again.names(), std::vector<std::string>{"CacheRecordSourceExists"});
  EXPECT_EQ(cloud_->requestsTo("/recordings/front.mp4").size(), requests);

  // An unmarked cache is incomplete: cleaned and downloaded again.
  ASSERT_EQ(player::RemoveFileAttribute(cached.string(), device_player::kCacheFormatAttribute),
            player::FileAttributeCode::ok);
  EventLog rebuild;
  ASSERT_TRUE(CacheCloud(rebuild, Request(name, {"front.mp4", "side.mp4", "back.mp4"})));
  ASSERT_TRUE(rebuild.waitFor("CacheRecordSourceFinished"));
  EXPECT_TRUE(device_player::IsStandardMultiTrackCache(cached.string()));
  EXPECT_GT(cloud_->requestsTo("/recordings/front.mp4").size(), requests);
}

TEST_F(CloudCacheTest, AStalledDownloadFailsAfterAMinuteOfTheClock) {
  const std::string name = "20261217_stall.mp4";
  fakesound::FakeSoundClock clock;
  clock.holdSleeps(true);  // the task waits until half the body has arrived
  EventLog log;
  ASSERT_TRUE(CacheCloud(log, Request(name, {"stall.mp4"})));
  ASSERT_TRUE(cloud_->waitForRequests("/recordings/stall.mp4", 1));
  ASSERT_TRUE(clock.waitForSleeps(1));
  // Real time for the half body to arrive while the task's sleeps are held. Progress then stands
  // still before the clock runs on.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  clock.holdSleeps(false);
  ASSERT_TRUE(log.waitFor("CacheRecordSourceFailedStalled")) << ::testing::PrintToString(log.names());
  const auto progress = log.named("CacheRecordSourceProgress");
  ASSERT_FALSE(progress.empty());
  const CacheEvent stalled = log.named("CacheRecordSourceFailedStalled")[0];
  // The failure carries the last progress reported. As the server stops at half the body, it lies
  // strictly between 0 and 100.
  EXPECT_EQ(stalled.value, progress.back().value);
  EXPECT_GT(stalled.value, 0);
  EXPECT_LT(stalled.value, 100);
  // The id returns to 0 when no task is left, so the checks below see the final events, sleeps and
  // files.
  ASSERT_TRUE(Eventually([&] { return device_->cacheTaskIdValue(1) == 0; }));
  EXPECT_TRUE(log.named("CacheRecordSourceFinished").empty());
  EXPECT_TRUE(log.named("CacheRecordSourceCanceled").empty());
  // At 500 ms a pass (and 100 ms after progress), the minute passed in about 120 passes.
  int64_t slept = 0;
  for (int64_t ms : clock.sleeps()) slept += ms;
  // Adds up the sleeps asked for, not real time. The upper bound allows three extra passes of 500
  // ms (61500) but not a fourth.
  EXPECT_GE(slept, 60000);
  EXPECT_LT(slept, 62000);
  ExpectNoCache(name);
}

TEST_F(CloudCacheTest, BrokenCancelledAndReplacedDownloadsLeaveNoCache) {
  EventLog broken;
  ASSERT_TRUE(CacheCloud(broken, Request("20261217_break.mp4", {"break.mp4"})));
  ASSERT_TRUE(broken.waitFor("CacheRecordSourceFailedDownload"));
  ASSERT_TRUE(Eventually([&] { return device_->cacheTaskIdValue(1) == 0; }));
  EXPECT_TRUE(broken.named("CacheRecordSourceFinished").empty());
  ExpectNoCache("20261217_break.mp4");

  const std::string stalled = "20261217_stall.mp4";
  EventLog cancelled;
  ASSERT_TRUE(CacheCloud(cancelled, Request(stalled, {"stall.mp4"})));
  ASSERT_TRUE(cloud_->waitForRequests("/recordings/stall.mp4", 1));
  ASSERT_TRUE(device_->CancelCacheRecordSource(true));
  // The limit of 5 is well below the stallSeconds of 30 for stall.mp4, so the cancel has to end
  // the transfer, not the server.
  ASSERT_TRUE(cancelled.waitFor("CacheRecordSourceCanceled", 5)) << "the abort ends the held transfer";
  EXPECT_TRUE(cancelled.named("CacheRecordSourceFinished").empty());
  ExpectNoCache(stalled);

  // A second request while the first runs: the first is cancelled, the second caches.
  EventLog first;
  ASSERT_TRUE(CacheCloud(first, Request(stalled, {"stall.mp4"})));
  ASSERT_TRUE(cloud_->waitForRequests("/recordings/stall.mp4", 2));
  // Read while the first task still runs, since the id is 0 once it has ended.
  const uint64_t first_id = device_->cacheTaskIdValue(1);
  EventLog second;
  ASSERT_TRUE(CacheCloud(second, Request("20261217_front.mp4", {"front.mp4"})));
  EXPECT_EQ(device_->cacheTaskIdValue(1), first_id + 1);
  // Not waited for: the first task's cancellation must be its last logged event by the time the
  // second request returns.
  EXPECT_EQ(first.names().back(), "CacheRecordSourceCanceled");
  ASSERT_TRUE(second.waitFor("CacheRecordSourceFinished"));
  ExpectNoCache(stalled);
  EXPECT_TRUE(device_player::IsStandardMultiTrackCache(CloudCache("20261217_front.mp4").string()));
}

}  // namespace
}  // namespace cloudcachetest
