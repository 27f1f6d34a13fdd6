// Media-file sources (type 6) over local files made with the ffmpeg tool: tracks per
// video stream with their heads and Annex B payloads, AAC sound, dealing a single
// stream to several tracks, seeks, the cache MP4 (checked with ffprobe) and the
// inputs that make no source.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <fstream>
#include <nlohmann/json.hpp>

#include "demux_pictures.h"
#include "p2p/app_source.h"

namespace {

using namespace playertest;
namespace fs = std::filesystem;

bool StartsWithStartCode(const std::vector<uint8_t>& payload) {
  return payload.size() > 4 && payload[0] == 0 && payload[1] == 0 &&
         (payload[2] == 1 || (payload[2] == 0 && payload[3] == 1));
}

bool WaitUntilRead(app_source* source, app_source_frame& frame, int track) {
  for (int i = 0; i < 2000; ++i) {
    if (app_source_video_read_track(source, &frame, track) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

class DemuxSourceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir();
    ASSERT_TRUE(MakeColourMp4(Path("three.mp4"), {0, 1, 2}, true));
    ASSERT_TRUE(MakeColourMp4(Path("one.mp4"), {3}, false));
    ASSERT_TRUE(MakeColourMp4(Path("other.mp4"), {4}, true));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static fs::path Path(const std::string& name) { return fs::path(dir_->path().toStdString()) / name; }

  static QTemporaryDir* dir_;
};

QTemporaryDir* DemuxSourceTest::dir_ = nullptr;

TEST_F(DemuxSourceTest, StreamsOfOneFileBecomeTracksWithTheirPictures) {
  app_source_ptr source = CreateMedia({Path("three.mp4")});
  ASSERT_TRUE(source);
  EXPECT_EQ(app_source_video_track_count(source.get()), 3);
  const auto tracks = ReadAllTracks(source.get(), 3);
  for (int t = 0; t < 3; ++t) {
    const auto& frames = tracks[static_cast<size_t>(t)].frames;
    ASSERT_EQ(frames.size(), 30u) << "track " << t;
    EXPECT_EQ(frames[0].head.type, media::kFrameH264Key);
    EXPECT_EQ(frames[1].head.type, media::kFrameH264);
    EXPECT_EQ(frames[15].head.type, media::kFrameH264Key);
    EXPECT_EQ(frames[0].head.streamTag, 131 + t);
    EXPECT_EQ(app_source_frame_stream(&frames[0]), t);
    EXPECT_EQ(frames[0].head.rate, 15);
    EXPECT_TRUE(StartsWithStartCode(frames[0].payload));
    EXPECT_NEAR(frames[15].head.time, 1000, 70);
    MeanColour colour;
    ASSERT_TRUE(DecodeMeanColour(Payloads(tracks[static_cast<size_t>(t)], 3), colour));
    EXPECT_TRUE(ColourMatches(colour, t)) << "track " << t << " y=" << colour.y << " u=" << colour.u
                                          << " v=" << colour.v;
  }
  // The sound: ADTS frames of type 9 with the sample rate.
  app_source_frame sound;
  ASSERT_GT(app_source_voice_read(source.get(), &sound), 0);
  EXPECT_EQ(sound.head.type, media::kFrameAac);
  EXPECT_EQ(sound.head.rate, 16000);
  ASSERT_GT(sound.payload.size(), 7u);
  EXPECT_EQ(sound.payload[0], 0xFF);
  EXPECT_EQ(sound.payload[1] & 0xF6, 0xF0);

  app_source_description info;
  ASSERT_TRUE(app_source_info(source.get(), &info));
  EXPECT_EQ(info.loadingStatus, APP_SOURCE_COMPLETE);
  EXPECT_EQ(info.cacheProgress, 100);
  EXPECT_EQ(info.frameRate, 15);
  EXPECT_GE(info.cacheDuration, 1);
  EXPECT_GT(info.trackTimes[2], 1800u);
  EXPECT_EQ(info.trackTimes[3], 0u);
}

TEST_F(DemuxSourceTest, OneTrackPerFileAndSeeksByIndex) {
  app_source_ptr source = CreateMedia({Path("one.mp4"), Path("other.mp4")});
  ASSERT_TRUE(source);
  EXPECT_EQ(app_source_video_track_count(source.get()), 2);
  // Local files read on after a stop.
  app_source_start(source.get());
  app_source_stop(source.get());
  const auto tracks = ReadAllTracks(source.get(), 2);
  for (int t = 0; t < 2; ++t) {
    ASSERT_EQ(tracks[static_cast<size_t>(t)].frames.size(), 30u);
    MeanColour colour;
    ASSERT_TRUE(DecodeMeanColour(Payloads(tracks[static_cast<size_t>(t)], 3), colour));
    EXPECT_TRUE(ColourMatches(colour, t + 3)) << "track " << t;
  }
  // The key frame at one second, then past the end.
  EXPECT_EQ(app_source_seek(source.get(), 1, 0, 0), 1);
  app_source_frame frame;
  ASSERT_GT(app_source_video_read_track(source.get(), &frame, 0), 0);
  EXPECT_EQ(frame.head.type, media::kFrameH264Key);
  EXPECT_NEAR(frame.head.time, 1000, 70);
  EXPECT_EQ(app_source_seek(source.get(), 30, 0, 0), -1);
}

TEST_F(DemuxSourceTest, ASingleStreamIsDealtToTheTrackCount) {
  app_source_ptr source = CreateMedia({Path("one.mp4")});
  ASSERT_TRUE(source);
  EXPECT_EQ(app_source_video_track_count(source.get()), 1);
  app_source_set_track_count(source.get(), 2);
  app_source_start(source.get());
  // A track that delivered its first frame (play time 0) reads as ready.
  app_source_frame first;
  ASSERT_TRUE(WaitUntilRead(source.get(), first, 0));
  EXPECT_EQ(first.head.time, 0u);
  app_source_description info;
  ASSERT_TRUE(app_source_info(source.get(), &info));
  EXPECT_NE(info.trackTimes[0], 0u);
  EXPECT_EQ(info.trackTimes[1], 0u);
  EXPECT_EQ(app_source_seek(source.get(), 0, 0, 0), 0);
  const auto tracks = ReadAllTracks(source.get(), 2);
  ASSERT_EQ(tracks[0].frames.size(), 15u);
  ASSERT_EQ(tracks[1].frames.size(), 15u);
  // Frame 0 (a key frame) on track 0, frame 1 on track 1, frame 2 on track 0 ...
  EXPECT_EQ(tracks[0].frames[0].head.type, media::kFrameH264Key);
  EXPECT_EQ(tracks[1].frames[0].head.type, media::kFrameH264);
  EXPECT_LT(tracks[0].frames[0].head.time, tracks[1].frames[0].head.time);
  EXPECT_LT(tracks[1].frames[0].head.time, tracks[0].frames[1].head.time);
  EXPECT_EQ(tracks[1].frames[0].head.streamTag, 132);
}

TEST_F(DemuxSourceTest, CacheHoldsOneVideoStreamPerTrackAndTheSound) {
  struct Case {
    std::vector<std::string> files;
    int dealt;
    size_t videoStreams;
  };
  const std::vector<Case> cases{{{"three.mp4"}, 1, 3}, {{"one.mp4", "other.mp4"}, 1, 2}, {{"one.mp4"}, 2, 2}};
  for (size_t i = 0; i < cases.size(); ++i) {
    const fs::path cache = Path("cache" + std::to_string(i) + ".mp4");
    std::vector<std::string> inputs;
    for (const auto& f : cases[i].files) inputs.push_back(Path(f));
    app_source_ptr source = CreateMedia(inputs, cache);
    ASSERT_TRUE(source);
    app_source_set_track_count(source.get(), cases[i].dealt);
    const auto tracks = ReadAllTracks(source.get(), static_cast<int>(cases[i].videoStreams));
    source.reset();
    ASSERT_TRUE(fs::exists(cache)) << i;
    EXPECT_FALSE(fs::exists(cache.string() + ".part"));
    const nlohmann::json probe = ProbeStreams(cache);
    size_t video = 0;
    size_t audio = 0;
    for (const auto& stream : probe["streams"]) {
      if (stream["codec_type"] == "video") {
        ++video;
        EXPECT_EQ(stream["codec_name"], "h264");
        EXPECT_EQ(stream["nb_read_packets"], std::to_string(30 / cases[i].dealt)) << i;
      }
      if (stream["codec_type"] == "audio") ++audio;
    }
    EXPECT_EQ(video, cases[i].videoStreams) << i;
    std::string errors;
    EXPECT_TRUE(RunFfmpeg({"-v", "error", "-i", QString::fromStdString(cache.string()), "-map", "0", "-f", "null", "-"},
                          &errors));
    EXPECT_EQ(errors, "") << i;
    EXPECT_EQ(audio, i == 0 || i == 1 ? 1u : 0u) << i;
  }
}

TEST_F(DemuxSourceTest, InputsThatMakeNoSource) {
  const std::string text = Path("notes.mp4");
  std::ofstream(text) << "not a media file";
  const std::string media = Path("one.mp4");
  const std::vector<std::vector<std::string>> cases{
      {},
      {"file:///etc/passwd"},
      {"concat:" + media + "|" + media},
      {"subfile,,start,0,end,0,,:" + media},
      {"pipe:0"},
      {"http://127.0.0.1:9/a.mp4"},  // plain http is off unless allowed
      {"https://user:secret@127.0.0.1:9/a.mp4"},
      {Path("missing.mp4")},
      {text},
      {dir_->path().toStdString()},
      {media, "file:" + media},
      std::vector<std::string>(9, media),
  };
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_FALSE(CreateMedia(cases[i])) << i;
}

}  // namespace
