// Local playlists (.m3u8) whose segments live at https addresses: FFmpeg reads them
// through the HTTPS fetcher (cloudsim with its test CA), never through its own
// protocols; other schemes in a playlist reach no server.
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "cloudsim_fixture.h"
#include "device_player/record_folders.h"
#include "ffmpeg_tool.h"
#include "p2p/app_source.h"
#include "scene/local_media.h"

namespace {

namespace fs = std::filesystem;
using testsupport::CloudsimFixture;

constexpr int kSegments = 3;
constexpr int kFramesPerSegment = 15;

class PlaylistSegmentsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    const fs::path folder = dir_->path().toStdString();
    // Three one-second segments of 15 pictures each.
    std::string log;
    made_ = playertest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=15", "-frames:v",
                                   QString::number(kSegments * kFramesPerSegment), "-c:v", "libx264", "-g", "15",
                                   "-bf", "0", "-f", "hls", "-hls_time", "1", "-hls_list_size", "0",
                                   "-hls_segment_filename", QString::fromStdString((folder / "seg%d.ts").string()),
                                   QString::fromStdString((folder / "made.m3u8").string())},
                                  &log);
    CloudsimFixture::Options options;
    options.fixture = CloudsimFixture::defaultFixture();
    auto& recordings = options.fixture["recordings"];
    for (int i = 0; i < kSegments; ++i) {
      const std::string file = (folder / ("seg" + std::to_string(i) + ".ts")).string();
      recordings["seg" + std::to_string(i) + ".ts"] = {{"path", file}};
      recordings["break" + std::to_string(i) + ".ts"] = {{"path", file}, {"behaviour", "break"}};
    }
    cloud_ = new CloudsimFixture(options);
    media::HttpsFetchOptions fetch;
    fetch.extraCaFile = cloud_->caPath().string();
    app_source_set_fetch_options(fetch);
  }
  static void TearDownTestSuite() {
    app_source_set_fetch_options({});
    delete cloud_;
    delete dir_;
  }
  void SetUp() override {
    ASSERT_TRUE(made_);
    ASSERT_TRUE(cloud_->started()) << cloud_->error();
  }

  // A local playlist naming the given segment entries.
  static std::string Playlist(const std::string& name, const std::vector<std::string>& entries) {
    const fs::path path = fs::path(dir_->path().toStdString()) / name;
    std::ofstream out(path);
    out << "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n";
    for (const auto& entry : entries) out << "#EXTINF:1.000000,\n" << entry << "\n";
    out << "#EXT-X-ENDLIST\n";
    return path.string();
  }
  static std::string url(const std::string& name) { return cloud_->baseUrl() + "/recordings/" + name; }

  // The video packets FFmpeg reads from the playlist and how the reading ended.
  static std::pair<int, int> ReadAll(const std::string& playlist) {
    AVFormatContext* input = player::OpenLocalMedia(playlist, true);
    if (input == nullptr) return {-1, 0};
    AVPacket* packet = av_packet_alloc();
    int frames = 0;
    int result = 0;
    while ((result = av_read_frame(input, packet)) >= 0) {
      frames += input->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    return {frames, result};
  }

  static QTemporaryDir* dir_;
  static CloudsimFixture* cloud_;
  static bool made_;
};

QTemporaryDir* PlaylistSegmentsTest::dir_ = nullptr;
CloudsimFixture* PlaylistSegmentsTest::cloud_ = nullptr;
bool PlaylistSegmentsTest::made_ = false;

TEST_F(PlaylistSegmentsTest, HttpsSegmentsAreReadThroughTheFetcher) {
  const std::string playlist = Playlist("remote.m3u8", {url("seg0.ts"), url("seg1.ts"), url("seg2.ts")});
  EXPECT_EQ(device_player::GetMediaVideoStreamCount(playlist), 1);
  const auto [frames, end] = ReadAll(playlist);
  EXPECT_EQ(frames, kSegments * kFramesPerSegment);
  EXPECT_EQ(end, AVERROR_EOF);
  for (int i = 0; i < kSegments; ++i) EXPECT_FALSE(cloud_->requestsTo("/recordings/seg" + std::to_string(i) + ".ts").empty());
  // Local segments next to the playlist still play, mixed with remote ones.
  const std::string mixed = Playlist("mixed.m3u8", {"seg0.ts", url("seg1.ts"), "seg2.ts"});
  EXPECT_EQ(ReadAll(mixed).first, kSegments * kFramesPerSegment);
}

TEST_F(PlaylistSegmentsTest, OtherSchemesReachNoServerAndBrokenSegmentsAreErrors) {
  const size_t before = cloud_->requests().size();
  const std::string host = cloud_->hostPort();
  for (const std::string& entry :
       std::vector<std::string>{"http://" + host + "/recordings/seg0.ts", "concat:" + url("seg0.ts"),
                                "crypto+" + url("seg0.ts"), "tcp://" + host + "/recordings/seg0.ts",
                                "https://user:pw@" + host + "/recordings/seg0.ts"}) {
    SCOPED_TRACE(entry);
    EXPECT_EQ(ReadAll(Playlist("refused.m3u8", {entry})).first, -1);
  }
  EXPECT_EQ(cloud_->requests().size(), before);

  // Local files other than those beside the playlist are never opened, however named.
  const fs::path folder = dir_->path().toStdString();
  fs::create_directories(folder / "inner");
  const std::string outside = (folder / "seg0.ts").string();
  for (const std::string& entry : std::vector<std::string>{"../seg0.ts", "file:" + outside, "file://" + outside, "inner/../../seg0.ts"}) {
    SCOPED_TRACE(entry);
    EXPECT_LT(ReadAll(Playlist("inner/local.m3u8", {entry})).first, 1);
  }

  // A segment cut off mid-body ends in a read error, which the playlist demuxer
  // takes as the end of that segment: its missing pictures stay missing.
  const auto frames = ReadAll(Playlist("broken.m3u8", {url("seg0.ts"), url("break1.ts"), url("seg2.ts")})).first;
  EXPECT_GE(frames, kFramesPerSegment);
  EXPECT_LT(frames, kSegments * kFramesPerSegment);
}

}  // namespace
