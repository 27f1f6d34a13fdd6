// The recording-list source: recordings (local files or cloudsim's https addresses)
// read in order as one time line, seeks through the key-frame index into any of
// them, broken transfers, refused addresses, abort during a stalled download.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "cloudsim_fixture.h"
#include "device_link.h"
#include "media/record_reader.h"
#include "p2p/app_source.h"
#include "probe_figures.h"
#include "record_bytes.h"

namespace {

using namespace playertest;
using testsupport::CloudsimFixture;

constexpr int kFps = 10;

// A recording of `seconds` at 10 fps, a key frame each second, A-law sound between
// the pictures and one picture before the first key frame (dropped by readers).
// Payloads say which file and frame they are: {file, frame}. `device_time`: times
// as a device sends them (seconds + ms); else as our recorder writes them.
Bytes LegacyRecording(uint8_t file, int seconds, bool device_time) {
  Bytes out;
  auto record = [&](uint8_t type, uint32_t ms, Bytes payload) {
    app_source_frame frame = FrameOf({.type = type,
                                      .time = device_time ? 1700000000 + ms / 1000 : 5000 + ms,
                                      .payload = std::move(payload),
                                      .timeMode = device_time ? media::kTimeModeDevice : media::kTimeModePlayMs,
                                      .timestamp = 1700000000000ull + ms});
    if (device_time) frame.head.milliseconds = static_cast<uint16_t>(ms % 1000);
    frame.head.rate = kFps;
    Append(out, frame);
  };
  record(media::kFrameH264, 0, {file, 0xEE});
  for (int i = 0; i < seconds * kFps; ++i) {
    const uint32_t ms = static_cast<uint32_t>(i * 1000 / kFps);
    record(i % kFps == 0 ? media::kFrameH264Key : media::kFrameH264, ms, {file, static_cast<uint8_t>(i)});
    record(media::kFrameAlaw8k, ms + 5, Bytes(760, 0xD5));  // 95 ms: ends with the picture
  }
  return out;
}

app_source_ptr ListSource(const std::vector<std::string>& entries) {
  std::vector<void*> arguments;
  for (const auto& entry : entries) arguments.push_back(const_cast<char*>(entry.c_str()));
  return app_source_create(APP_SOURCE_LIST, arguments.data(), static_cast<int>(arguments.size()), nullptr);
}

app_source_description WaitLoaded(app_source* source) {
  app_source_description info;
  EXPECT_TRUE(Eventually([&] { return app_source_info(source, &info) && info.loadingStatus != APP_SOURCE_LOADING; },
                         10000));
  return info;
}

// Every video frame from the cursor on, until none is left.
std::vector<app_source_frame> VideoFrames(app_source* source) {
  std::vector<app_source_frame> frames;
  app_source_frame frame;
  while (app_source_video_read(source, &frame) > 0) frames.push_back(frame);
  return frames;
}

// The two recordings play as one line (3 s, then 2 s) and seek into either.
void ExpectOneTimeLine(app_source* source) {
  const app_source_description info = WaitLoaded(source);
  EXPECT_EQ(info.loadingStatus, APP_SOURCE_COMPLETE);
  EXPECT_EQ(info.cacheProgress, 100);
  EXPECT_EQ(info.cacheDuration, 4);
  EXPECT_EQ(info.frameRate, kFps);

  const auto frames = VideoFrames(source);
  ASSERT_EQ(frames.size(), 50u);
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    const uint8_t file = i < 30 ? 1 : 2;
    const size_t frame = i < 30 ? i : i - 30;
    EXPECT_EQ(frames[i].payload, (Bytes{file, static_cast<uint8_t>(frame)}));
    EXPECT_EQ(frames[i].head.time, i * 100);
    EXPECT_EQ(frames[i].head.timeMode, media::kTimeModePlayMs);
  }
  EXPECT_EQ(frames[30].timeMs, 1700000000000ull);  // each recording keeps its own absolute time
  app_source_description after;
  ASSERT_TRUE(app_source_info(source, &after));
  EXPECT_EQ(after.trackTimes[0], 4900u);

  // Seeks: into the second recording, between key frames, past the end.
  struct Seek {
    uint32_t offset;
    int64_t result;
    Bytes first;
  };
  for (const Seek& s : {Seek{3, 3, {2, 0}}, Seek{4, 4, {2, 10}}, Seek{1, 1, {1, 10}}, Seek{0, 0, {1, 0}},
                        Seek{5, -1, {}}}) {
    SCOPED_TRACE(s.offset);
    EXPECT_EQ(app_source_seek(source, s.offset, 0, 0), s.result);
    if (s.result < 0) continue;
    app_source_frame frame;
    ASSERT_GT(app_source_video_read(source, &frame), 0);
    EXPECT_EQ(frame.payload, s.first);
    EXPECT_EQ(frame.head.time, s.result * 1000);
    ASSERT_GT(app_source_voice_read(source, &frame), 0);
    EXPECT_EQ(frame.head.time, s.result * 1000 + 5);
  }
}

TEST(ListSource, LocalRecordingsPlayInOrderAndSeek) {
  TempDir dir;
  const std::string first = (dir.path() / "a.kq").string();
  const std::string second = (dir.path() / "b.kq").string();
  WriteFile(first, LegacyRecording(1, 3, true));
  WriteFile(second, LegacyRecording(2, 2, false));
  app_source_ptr source = ListSource({first, second});
  ASSERT_TRUE(source);
  app_source_start(source.get());
  ExpectOneTimeLine(source.get());
}

TEST(ListSource, RefusesWhatIsNotALocalRecordingOrAnHttpsAddress) {
  TempDir dir;
  const std::string good = (dir.path() / "a.kq").string();
  WriteFile(good, LegacyRecording(1, 1, true));
  for (const std::vector<std::string>& entries :
       std::vector<std::vector<std::string>>{{},
                                             {(dir.path() / "missing.kq").string()},
                                             {dir.path().string()},
                                             {good, "file:///etc/passwd"},
                                             {"concat:" + good + "|" + good},
                                             {"subfile:,start,0,end,0,:" + good},
                                             {"http://127.0.0.1:1/a.kq"},
                                             {"https://user:pw@127.0.0.1:1/a.kq"}}) {
    SCOPED_TRACE(entries.empty() ? "(none)" : entries.back());
    EXPECT_FALSE(entries.empty() ? app_source_create(APP_SOURCE_LIST, nullptr, 0, nullptr) : ListSource(entries));
  }
  // A missing entry pointer makes no source either.
  void* arguments[] = {const_cast<char*>(good.c_str()), nullptr};
  EXPECT_FALSE(app_source_create(APP_SOURCE_LIST, arguments, 2, nullptr));
}

// A damaged start and garbage between recordings lose only what they damage.
TEST(ListSource, CarriesOnPastDamageAndEmptyRecordings) {
  TempDir dir;
  Bytes damaged = {0x55, 0xAA, 0x15, 0xA8, 1, 2, 3};  // a head cut short
  Append(damaged, LegacyRecording(1, 1, true));
  Append(damaged, Bytes{0x11, 0x55, 0xAA});  // garbage, then the end
  const std::string first = (dir.path() / "a.kq").string();
  const std::string empty = (dir.path() / "empty.kq").string();
  const std::string last = (dir.path() / "b.kq").string();
  WriteFile(first, damaged);
  WriteFile(empty, {});
  WriteFile(last, LegacyRecording(2, 1, false));
  app_source_ptr source = ListSource({first, empty, last});
  ASSERT_TRUE(source);
  app_source_start(source.get());
  EXPECT_EQ(WaitLoaded(source.get()).loadingStatus, APP_SOURCE_COMPLETE);
  const auto frames = VideoFrames(source.get());
  ASSERT_EQ(frames.size(), 20u);
  EXPECT_EQ(frames[10].payload, (Bytes{2, 0}));
  EXPECT_EQ(frames[10].head.time, 1000u);
}

class ListSourceCloudTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    const auto first = dir_->path() / "a.kq";
    const auto second = dir_->path() / "b.kq";
    WriteFile(first, LegacyRecording(1, 3, true));
    WriteFile(second, LegacyRecording(2, 2, false));
    CloudsimFixture::Options options;
    options.fixture = CloudsimFixture::defaultFixture();
    auto& recordings = options.fixture["recordings"];
    recordings["a.kq"] = {{"path", first.string()}};
    recordings["b.kq"] = {{"path", second.string()}, {"chunked", true}};
    recordings["b-break.kq"] = {{"path", second.string()}, {"behaviour", "break"}};
    recordings["b-longer.kq"] = {{"path", second.string()}, {"behaviour", "longer"}};
    recordings["b-stall.kq"] = {{"path", second.string()}, {"behaviour", "stall"}, {"stallSeconds", 20}};
    // Crafted damage before a real recording of one second (heads claiming past the end
    // of the damage, and heads overlapping each other's claims), each sent with its
    // length and chunked (a stream of unknown length). CORVANE_RECORDING_PROBE_MB sets
    // the damage's size for a probe by hand.
    const char* const probeMb = std::getenv("CORVANE_RECORDING_PROBE_MB");
    damageBytes_ = size_t(probeMb != nullptr ? std::max(1, std::atoi(probeMb)) : 2) * 1024 * 1024;
    const size_t damage = damageBytes_;
    for (const auto& [kind, name] : {std::pair{Claim::pastTheEnd, std::string("past-end")},
                                     std::pair{Claim::inside, std::string("overlapping")},
                                     std::pair{Claim::largest, std::string("largest")}}) {
      Bytes crafted = CraftedHeads(damage, kind);
      Append(crafted, LegacyRecording(3, 1, true));
      const auto path = dir_->path() / (name + ".kq");
      WriteFile(path, crafted);
      recordings[name + ".kq"] = {{"path", path.string()}};
      recordings[name + "-chunked.kq"] = {{"path", path.string()}, {"chunked", true}};
    }
    cloud_ = new CloudsimFixture(options);
    media::HttpsFetchOptions fetch;
    fetch.extraCaFile = cloud_->caPath().string();
    fetch.readTimeout = std::chrono::milliseconds(15000);
    app_source_set_fetch_options(fetch);
  }
  static void TearDownTestSuite() {
    app_source_set_fetch_options({});
    delete cloud_;
    delete dir_;
  }
  void SetUp() override { ASSERT_TRUE(cloud_->started()) << cloud_->error(); }
  static std::string url(const std::string& name) { return cloud_->baseUrl() + "/recordings/" + name; }

  static TempDir* dir_;
  static CloudsimFixture* cloud_;
  static inline size_t damageBytes_ = 0;
};

TempDir* ListSourceCloudTest::dir_ = nullptr;
CloudsimFixture* ListSourceCloudTest::cloud_ = nullptr;

TEST_F(ListSourceCloudTest, TwoAddressesPlayInOrderAndSeek) {
  app_source_ptr source = ListSource({url("a.kq"), url("b.kq")});
  ASSERT_TRUE(source);
  app_source_start(source.get());
  ExpectOneTimeLine(source.get());
  EXPECT_EQ(cloud_->requestsTo("/recordings/a.kq").size(), 1u);
  EXPECT_EQ(cloud_->requestsTo("/recordings/b.kq").size(), 1u);
}

// A transfer that does not complete breaks the source off; what came before stays.
TEST_F(ListSourceCloudTest, ABrokenTransferEndsTheSourceAsBroken) {
  for (const char* name : {"b-break.kq", "b-longer.kq", "missing.kq"}) {
    SCOPED_TRACE(name);
    app_source_ptr source = ListSource({url("a.kq"), url(name), url("a.kq")});
    ASSERT_TRUE(source);
    app_source_start(source.get());
    const app_source_description info = WaitLoaded(source.get());
    EXPECT_EQ(info.loadingStatus, APP_SOURCE_BROKEN);
    EXPECT_LT(info.cacheProgress, 100);
    const auto frames = VideoFrames(source.get());
    ASSERT_GE(frames.size(), 30u);
    EXPECT_LE(frames.size(), 50u);  // nothing after the broken recording
    EXPECT_EQ(frames[29].payload, (Bytes{1, 29}));
  }
}

TEST_F(ListSourceCloudTest, AbortEndsAStalledDownloadAtOnce) {
  app_source_ptr source = ListSource({url("b-stall.kq")});
  ASSERT_TRUE(source);
  app_source_start(source.get());
  ASSERT_TRUE(cloud_->waitForRequests("/recordings/b-stall.kq", 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto started = std::chrono::steady_clock::now();
  app_source_abort(source.get());
  app_source_description info;
  EXPECT_TRUE(Eventually(
      [&] { return app_source_info(source.get(), &info) && info.loadingStatus == APP_SOURCE_BROKEN; }, 3000));
  app_source_destroy(source.get());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
}

// Cloud recordings of crafted heads, with their length and as streams of unknown
// length: each loads in time linear in its bytes and the recording behind the damage
// plays; an abort while the damage is read ends the source at once.
TEST_F(ListSourceCloudTest, CraftedRecordingsLoadAndAnAbortEndsThemAtOnce) {
  for (const char* name : {"past-end.kq", "past-end-chunked.kq", "overlapping.kq", "overlapping-chunked.kq",
                           "largest.kq", "largest-chunked.kq"}) {
    SCOPED_TRACE(name);
    const testsupport::ProbeFigures probe(std::string("cloud_") + name);
    app_source_ptr source = ListSource({url(name)});
    ASSERT_TRUE(source);
    app_source_start(source.get());
    app_source_description info;
    EXPECT_TRUE(Eventually(
        [&] { return app_source_info(source.get(), &info) && info.loadingStatus != APP_SOURCE_LOADING; }, 60000));
    (void)probe.answered();
    EXPECT_EQ(info.loadingStatus, APP_SOURCE_COMPLETE);
    // Damage larger than a record may be (a probe's size) holds claims of the largest
    // length that a start code follows: records by the format's rule, which swallow what
    // they claim.
    if (damageBytes_ >= media::kMaxRecordPayload && std::string(name).starts_with("largest")) continue;
    const auto frames = VideoFrames(source.get());
    ASSERT_EQ(frames.size(), 10u);
    EXPECT_EQ(frames[0].payload, (Bytes{3, 0}));
  }

  const size_t before = cloud_->requestsTo("/recordings/largest-chunked.kq").size();
  app_source_ptr source = ListSource({url("largest-chunked.kq")});
  ASSERT_TRUE(source);
  app_source_start(source.get());
  ASSERT_TRUE(cloud_->waitForRequests("/recordings/largest-chunked.kq", before + 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // its bytes are in
  const testsupport::ProbeFigures abort("cloud_crafted_abort");
  const auto started = std::chrono::steady_clock::now();
  app_source_abort(source.get());
  app_source_destroy(source.get());
  (void)abort.answered();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
}

TEST_F(ListSourceCloudTest, RefusedAddressesReachNoServer) {
  const size_t before = cloud_->requestsTo("/recordings/a.kq").size();
  for (const std::string& bad : std::vector<std::string>{"file:///etc/passwd", "concat:" + url("a.kq") + "|" + url("b.kq"),
                                "pipe:0", "HTTPS://" + cloud_->hostPort() + "/recordings/a.kq\r\nX: y"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ListSource({url("a.kq"), bad}));
  }
  // A refused list is refused before any of its entries is fetched.
  EXPECT_EQ(cloud_->requestsTo("/recordings/a.kq").size(), before);
}

}  // namespace
