// Media-file sources over cloudsim's recording files (HTTPS, the test CA as the extra
// CA): a track per address with each address's pattern, a lens-interleaved file dealt
// to two tracks, the cache MP4 written while downloading, and the transfers that end
// as broken (loading status 2) without leaving a cache.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <nlohmann/json.hpp>

#include "cloudsim_fixture.h"
#include "demux_pictures.h"
#include "p2p/app_source.h"

namespace {

using namespace playertest;
using testsupport::CloudsimFixture;
namespace fs = std::filesystem;

std::pair<int, int> CountStreams(const nlohmann::json& probe) {
  int video = 0;
  int audio = 0;
  for (const auto& stream : probe.value("streams", nlohmann::json::array())) {
    if (stream["codec_type"] == "video") ++video;
    if (stream["codec_type"] == "audio") ++audio;
  }
  return {video, audio};
}

bool WaitForLoading(app_source* source, int32_t status, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  app_source_description info;
  while (std::chrono::steady_clock::now() < deadline) {
    if (app_source_info(source, &info) && info.loadingStatus == status) return true;
    // Readers keep the cursors moving; the read thread does not wait for them.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

class DemuxCloudTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CloudsimFixture::Options options;
    options.fixture = CloudsimFixture::defaultFixture();
    options.extraArguments = {"--http-port", "0"};
    auto& recordings = options.fixture["recordings"];
    recordings["cam0.mp4"] = {{"make", {{"tracks", {0}}, {"sound", true}}}};
    recordings["cam1.mp4"] = {{"make", {{"tracks", {1}}}}, {"chunked", true}};
    // The index at the end: nothing plays before the whole file came.
    recordings["cam2.mp4"] = {{"make", {{"tracks", {2}}, {"faststart", false}}}, {"behaviour", "slow"}, {"slowMs", 2}};
    recordings["lenses.mp4"] = {{"make", {{"interleave", {3, 4}}, {"sound", true}}}};
    recordings["break.mp4"] = {{"make", {{"tracks", {5}}, {"seconds", 4}}}, {"behaviour", "break"}};
    recordings["longer.mp4"] = {{"make", {{"tracks", {5}}}}, {"behaviour", "longer"}};
    recordings["stall.mp4"] = {{"make", {{"tracks", {5}}, {"seconds", 4}}}, {"behaviour", "stall"}, {"stallSeconds", 10}};
    cloud_ = new CloudsimFixture(options);
    dir_ = new QTemporaryDir();
  }
  static void TearDownTestSuite() {
    delete cloud_;
    cloud_ = nullptr;
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(cloud_->started()) << cloud_->error();
    media::HttpsFetchOptions options;
    options.extraCaFile = cloud_->caPath().string();
    options.readTimeout = std::chrono::milliseconds(1500);
    app_source_set_fetch_options(options);
  }
  void TearDown() override { app_source_set_fetch_options(media::HttpsFetchOptions{}); }

  static std::string Url(const std::string& name) { return cloud_->baseUrl() + "/recordings/" + name; }
  static fs::path Path(const std::string& name) { return fs::path(dir_->path().toStdString()) / name; }

  static CloudsimFixture* cloud_;
  static QTemporaryDir* dir_;
};

CloudsimFixture* DemuxCloudTest::cloud_ = nullptr;
QTemporaryDir* DemuxCloudTest::dir_ = nullptr;

TEST_F(DemuxCloudTest, ThreeAddressesGiveThreeTracksAndACache) {
  const fs::path cache = Path("three.mp4");
  app_source_ptr source = CreateMedia({Url("cam0.mp4"), Url("cam1.mp4"), Url("cam2.mp4")}, cache);
  ASSERT_TRUE(source);
  EXPECT_EQ(app_source_video_track_count(source.get()), 3);
  const auto tracks = ReadAllTracks(source.get(), 3);
  for (int t = 0; t < 3; ++t) {
    ASSERT_EQ(tracks[static_cast<size_t>(t)].frames.size(), 30u) << "track " << t;
    MeanColour colour;
    ASSERT_TRUE(DecodeMeanColour(Payloads(tracks[static_cast<size_t>(t)], 3), colour));
    EXPECT_TRUE(ColourMatches(colour, t)) << "track " << t;
  }
  app_source_frame sound;
  ASSERT_GT(app_source_voice_read(source.get(), &sound), 0);
  EXPECT_EQ(sound.head.type, media::kFrameAac);
  EXPECT_EQ(sound.head.rate, 16000);

  ASSERT_TRUE(WaitForLoading(source.get(), APP_SOURCE_COMPLETE, std::chrono::seconds(10)));
  app_source_description info;
  ASSERT_TRUE(app_source_info(source.get(), &info));
  EXPECT_EQ(info.cacheProgress, 100);  // cam1 came chunked: its length is known once it came whole
  EXPECT_GE(info.cacheDuration, 1);
  EXPECT_EQ(cloud_->requestsTo("/recordings/cam2.mp4").size(), 1u);

  ASSERT_TRUE(fs::exists(cache));
  EXPECT_FALSE(fs::exists(cache.string() + ".part"));
  const nlohmann::json probe = ProbeStreams(cache);
  EXPECT_EQ(CountStreams(probe), std::make_pair(3, 1)) << probe.dump();
  for (const auto& stream : probe["streams"])
    if (stream["codec_type"] == "video") { EXPECT_EQ(stream["nb_read_packets"], "30"); }
}

TEST_F(DemuxCloudTest, ProgressFollowsTheBytes) {
  app_source_ptr source = CreateMedia({Url("cam0.mp4"), Url("cam2.mp4")});
  ASSERT_TRUE(source);
  ReadAllTracks(source.get(), 2);
  ASSERT_TRUE(WaitForLoading(source.get(), APP_SOURCE_COMPLETE, std::chrono::seconds(10)));
  app_source_description info;
  ASSERT_TRUE(app_source_info(source.get(), &info));
  EXPECT_EQ(info.cacheProgress, 100);
  EXPECT_EQ(info.frameRate, 15);
}

TEST_F(DemuxCloudTest, LensInterleavedStreamIsDealtToTwoTracks) {
  const fs::path cache = Path("lenses.mp4");
  app_source_ptr source = CreateMedia({Url("lenses.mp4")}, cache);
  ASSERT_TRUE(source);
  app_source_set_track_count(source.get(), 2);
  const auto tracks = ReadAllTracks(source.get(), 2);
  for (int t = 0; t < 2; ++t) {
    ASSERT_EQ(tracks[static_cast<size_t>(t)].frames.size(), 30u);
    EXPECT_EQ(tracks[static_cast<size_t>(t)].frames[0].head.type, media::kFrameH264Key);
    EXPECT_EQ(tracks[static_cast<size_t>(t)].frames[0].head.rate, 15);
    // Every picture of a track decodes on its own: the whole track shows its lens.
    MeanColour colour;
    ASSERT_TRUE(DecodeMeanColour(Payloads(tracks[static_cast<size_t>(t)], 30), colour));
    EXPECT_TRUE(ColourMatches(colour, 3 + t)) << "track " << t;
  }
  EXPECT_EQ(app_source_video_track_count(source.get()), 1);
  ASSERT_TRUE(WaitForLoading(source.get(), APP_SOURCE_COMPLETE, std::chrono::seconds(10)));
  source.reset();
  EXPECT_EQ(CountStreams(ProbeStreams(cache)), std::make_pair(2, 1));
}

TEST_F(DemuxCloudTest, FailedTransfersEndAsBrokenAndLeaveNoCache) {
  media::HttpsFetchOptions untrusted;  // the system's CAs only
  untrusted.readTimeout = std::chrono::milliseconds(1500);
  struct Case {
    std::string name;
    bool trusted;
  };
  for (const Case& c : {Case{"break.mp4", true}, Case{"longer.mp4", true}, Case{"stall.mp4", true},
                        Case{"cam0.mp4", false}}) {
    SCOPED_TRACE(c.name);
    if (!c.trusted) app_source_set_fetch_options(untrusted);
    const fs::path cache = Path("broken-" + c.name);
    app_source_ptr source = CreateMedia({Url(c.name)}, cache);
    ASSERT_TRUE(source);
    app_source_start(source.get());
    EXPECT_TRUE(WaitForLoading(source.get(), APP_SOURCE_BROKEN, std::chrono::seconds(10)));
    EXPECT_FALSE(fs::exists(cache));
    EXPECT_FALSE(fs::exists(cache.string() + ".part"));
    if (!c.trusted) {
      app_source_frame frame;
      EXPECT_EQ(app_source_video_read_track(source.get(), &frame, 0), -1);
    }
  }
}

TEST_F(DemuxCloudTest, DestroyDuringAStallEndsAtOnceAndRemovesThePartialCache) {
  const fs::path cache = Path("quit.mp4");
  app_source_ptr source = CreateMedia({Url("stall.mp4")}, cache);
  ASSERT_TRUE(source);
  app_source_start(source.get());
  ASSERT_TRUE(cloud_->waitForRequests("/recordings/stall.mp4", 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(fs::exists(cache.string() + ".part"));
  const auto before = std::chrono::steady_clock::now();
  app_source_destroy(source.get());
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1000));
  source.reset();
  EXPECT_FALSE(fs::exists(cache));
  EXPECT_FALSE(fs::exists(cache.string() + ".part"));
}

TEST_F(DemuxCloudTest, RefusedAddressesMakeNoSourceAndNoRequest) {
  const size_t before = cloud_->requests().size();
  const std::string plain = "http://127.0.0.1:" + std::to_string(cloud_->httpPort()) + "/recordings/cam0.mp4";
  for (const std::string& address :
       {std::string("file:///etc/passwd"), "concat:" + Url("cam0.mp4") + "|" + Url("cam1.mp4"),
        "subfile,,start,0,end,0,,:" + Url("cam0.mp4"), std::string("pipe:0"), plain,
        "https://user:pw@127.0.0.1:" + std::to_string(cloud_->port()) + "/recordings/cam0.mp4"}) {
    EXPECT_FALSE(CreateMedia({Url("cam0.mp4"), address})) << address;
  }
  EXPECT_EQ(cloud_->requests().size(), before);
  // Plain http only where the settings allow it.
  media::HttpsFetchOptions options = app_source_fetch_options();
  options.allowPlainHttp = true;
  app_source_set_fetch_options(options);
  app_source_ptr source = CreateMedia({plain});
  ASSERT_TRUE(source);
  EXPECT_EQ(ReadAllTracks(source.get(), 1)[0].frames.size(), 30u);
}

}  // namespace
