// The .kq to MP4 export, checked with ffprobe and ffmpeg on the files it writes:
// H.264 tracks made by libx264, G.711 sound turned into AAC, track selection, and
// the failures that leave no file behind.
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <nlohmann/json.hpp>

#include "ffmpeg_tool.h"
#include "media/kq_mp4_export.h"
#include "media/voice_coder.h"
#include "record_bytes.h"

namespace {

using namespace playertest;
namespace fs = std::filesystem;

// Two seconds at 15 pictures per second, which gives two key frame groups of 15.
constexpr int kFrames = 30;

// The access units of a raw H.264 stream.
std::vector<Bytes> AccessUnits(const fs::path& raw) {
  std::vector<Bytes> units;
  AVFormatContext* input = nullptr;
  // On failure avformat_open_input frees the context itself, so there is nothing to close. The
  // caller gets an empty list and notices it by its size.
  if (avformat_open_input(&input, raw.c_str(), nullptr, nullptr) != 0) return units;
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(input, packet) == 0) {
    // The bytes are copied because av_packet_unref gives up the packet's data before the next
    // read.
    units.emplace_back(packet->data, packet->data + packet->size);
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&input);
  return units;
}

Bytes AlawBlock(int index) {
  // 320 samples at 8000 Hz are 40 ms. The sine is computed from index * 320 + i, so block 1 goes
  // on at sample 320 and the joined blocks make one unbroken tone.
  std::vector<int16_t> samples(320);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(6000 * std::sin(2 * M_PI * 440 * static_cast<double>(index * 320 + i) / 8000));
  app_voice_coder* encoder = app_voice_coder_create(APP_VOICE_ALAW_ENCODER, 8000);
  Bytes out(samples.size());
  const int bytes = app_voice_coder_process(encoder, nullptr, reinterpret_cast<const uint8_t*>(samples.data()),
                                            static_cast<int>(samples.size() * 2), out.data(), static_cast<int>(out.size()));
  app_voice_coder_destroy(encoder);
  // A negative result from the coder becomes an empty block; cast directly to size_t it would ask
  // for a huge size.
  out.resize(static_cast<size_t>(std::max(bytes, 0)));
  return out;
}

// Each test gets its own temporary folder, removed with the fixture, and a freshly encoded set of
// pictures from which it builds its recordings.
class KqMp4ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    const fs::path raw = path("pictures.h264");
    std::string log;
    // Without B-frames the stored order is the display order, so a picture's time can be derived
    // from its index. The group size of 15 has to match the i % 15 that marks key frames in
    // ThreeTrackRecording.
    ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=15", "-frames:v", QString::number(kFrames),
                           "-c:v", "libx264", "-g", "15", "-bf", "0", "-pix_fmt", "yuv420p", "-bsf:v", "h264_mp4toannexb", "-f",
                           "h264", QString::fromStdString(raw.string())},
                          &log))
        << log;
    units_ = AccessUnits(raw);
    // ThreeTrackRecording indexes units_ up to kFrames - 1, so a wrong count has to stop the test
    // here.
    ASSERT_EQ(units_.size(), static_cast<size_t>(kFrames));
  }
  fs::path path(const std::string& name) const { return fs::path(dir_.path().toStdString()) / name; }

  // Three tracks (stream tags 131..133) of the same pictures, 66 ms apart, and A-law
  // sound in 40 ms blocks, in time order.
  fs::path ThreeTrackRecording() {
    Bytes file;
    // Counts on across the pictures and is not reset, so no sound block is written twice or left
    // out.
    int block = 0;
    for (int i = 0; i < kFrames; ++i) {
      const auto time = static_cast<uint32_t>(i * 66);
      const uint8_t type = (i % 15 == 0) ? media::kFrameH264Key : media::kFrameH264;
      for (uint8_t track = 0; track < 3; ++track)
        Append(file, RecordBytes({.type = type, .time = time, .payload = units_[static_cast<size_t>(i)],
                                  .streamTag = static_cast<uint8_t>(131 + track), .channel = track}));
      // Writes the blocks that start before the next picture is due. Picture 0 has the limit 66
      // and takes blocks 0 and 40; picture 1 has the limit 132 and takes 80 and 120; picture 2 has
      // the limit 198 and takes only 160.
      for (; block * 40 < static_cast<int>(time) + 66; ++block)
        Append(file, RecordBytes({.type = media::kFrameAlaw8k, .time = static_cast<uint32_t>(block * 40),
                                  .payload = AlawBlock(block)}));
    }
    const fs::path kq = path("three.kq");
    WriteFile(kq, file);
    return kq;
  }

  QTemporaryDir dir_;
  std::vector<Bytes> units_;
};

TEST_F(KqMp4ExportTest, TracksBecomeVideoStreamsAndSoundBecomesAac) {
  const fs::path kq = ThreeTrackRecording();
  struct Case {
    // A bit mask with one bit per track: 0b010 picks the middle track alone, and 255 covers all
    // three.
    int32_t selection;
    size_t videoStreams;
  };
  for (const Case& c : {Case{255, 3}, Case{0b010, 1}}) {
    SCOPED_TRACE(c.selection);
    const fs::path mp4 = path("out-" + std::to_string(c.selection) + ".mp4");
    ASSERT_GE(app_source_save_mp4(kq.c_str(), mp4.c_str(), c.selection, 0, 0), 0);
    const auto probe = ProbeStreams(mp4);
    ASSERT_TRUE(probe.contains("streams")) << probe.dump();
    size_t videos = 0;
    size_t sounds = 0;
    for (const auto& stream : probe["streams"]) {
      if (stream["codec_type"] == "video") {
        ++videos;
        EXPECT_EQ(stream["codec_name"], "h264");
        EXPECT_EQ(stream["width"], 320);
        EXPECT_EQ(stream["height"], 240);
        // ffprobe reports the count as text, hence the string. Every picture must arrive in each
        // chosen track.
        EXPECT_EQ(stream["nb_read_frames"], std::to_string(kFrames)) << stream.dump();
      } else if (stream["codec_type"] == "audio") {
        ++sounds;
        EXPECT_EQ(stream["codec_name"], "aac");
        EXPECT_EQ(stream["sample_rate"], "8000");
      }
    }
    EXPECT_EQ(videos, c.videoStreams);
    // The selection concerns pictures only: the sound is kept when a single track is chosen too.
    EXPECT_EQ(sounds, 1u);
    // A clean decode of every stream: ffmpeg prints nothing.
    std::string log;
    // Without -map 0 ffmpeg would decode just one video stream and leave the other tracks
    // unchecked.
    EXPECT_TRUE(RunFfmpeg({"-i", QString::fromStdString(mp4.string()), "-map", "0", "-f", "null", "-"}, &log));
    EXPECT_EQ(log, "");
  }
}

// H.265 remuxed, JPEG pictures as MJPEG, AAC (ADTS records) copied.
TEST_F(KqMp4ExportTest, OtherCodecsKeepTheirKind) {
  struct Source {
    QStringList encode;  // ffmpeg output options of the raw stream
    // The first picture gets this type and the rest get otherType. JPEG pictures each stand alone,
    // so both are the same there.
    uint8_t keyType;
    uint8_t otherType;
    std::string codec;
  };
  // The tracks are appended one after another, each starting again at time 0, so unlike in
  // ThreeTrackRecording the records are not in time order across the file.
  Bytes file;
  int track = 0;
  // A keyint of 15 is more than the 10 pictures made, so only the first H.265 unit is a key frame,
  // as the i == 0 below assumes.
  for (const Source& source : {Source{{"-c:v", "libx265", "-x265-params", "log-level=error:bframes=0:keyint=15", "-f", "hevc"},
                                      media::kFrameH265Key, media::kFrameH265, "hevc"},
                               Source{{"-c:v", "mjpeg", "-pix_fmt", "yuvj420p", "-f", "mjpeg"}, media::kFrameJpeg,
                                      media::kFrameJpeg, "mjpeg"}}) {
    const fs::path raw = path("track" + std::to_string(track));
    std::string log;
    ASSERT_TRUE(RunFfmpeg(QStringList{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=15", "-frames:v", "10"} +
                              source.encode + QStringList{QString::fromStdString(raw.string())},
                          &log))
        << log;
    const auto units = AccessUnits(raw);
    ASSERT_EQ(units.size(), 10u) << source.codec;
    for (size_t i = 0; i < units.size(); ++i)
      Append(file, RecordBytes({.type = i == 0 ? source.keyType : source.otherType, .time = static_cast<uint32_t>(i * 66),
                                .payload = units[i], .streamTag = static_cast<uint8_t>(131 + track),
                                .channel = static_cast<uint8_t>(track)}));
    ++track;
  }
  const fs::path adts = path("sound.aac");
  std::string log;
  ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=16000", "-t", "0.6", "-c:a", "aac", "-f",
                         "adts", QString::fromStdString(adts.string())},
                        &log))
      << log;
  uint32_t time = 0;
  for (const Bytes& frame : AccessUnits(adts)) {
    Append(file, RecordBytes({.type = media::kFrameAac16k, .time = time, .payload = frame}));
    // An AAC frame holds 1024 samples, which last 64 ms at 16000 Hz.
    time += 64;
  }
  const fs::path kq = path("codecs.kq");
  WriteFile(kq, file);
  const fs::path mp4 = path("codecs.mp4");
  ASSERT_GE(app_source_save_mp4(kq.c_str(), mp4.c_str(), 255, 0, 0), 0);
  const auto probe = ProbeStreams(mp4);
  ASSERT_TRUE(probe.contains("streams")) << probe.dump();
  std::vector<std::string> codecs;
  for (const auto& stream : probe["streams"]) {
    codecs.push_back(stream["codec_name"]);
    if (stream["codec_type"] == "video") {
      EXPECT_EQ(stream["nb_read_frames"], "10") << stream.dump();
    }
  }
  // Compares the order as well: the two picture tracks as they were numbered, then the sound.
  EXPECT_EQ(codecs, (std::vector<std::string>{"hevc", "mjpeg", "aac"}));
  EXPECT_TRUE(RunFfmpeg({"-i", QString::fromStdString(mp4.string()), "-map", "0", "-f", "null", "-"}, &log));
  EXPECT_EQ(log, "");
}

TEST_F(KqMp4ExportTest, FailuresLeaveNoFile) {
  const fs::path kq = ThreeTrackRecording();
  // A readable recording without a single picture, which the export must turn down as well.
  Bytes soundOnly;
  Append(soundOnly, RecordBytes({.type = media::kFrameAlaw8k, .time = 0, .payload = AlawBlock(0)}));
  WriteFile(path("sound.kq"), soundOnly);
  struct Case {
    fs::path source;
    fs::path target;
    int32_t selection;
  };
  // The cases fail for different reasons: no source, no pictures, an empty selection and a target
  // folder that does not exist. Each has its own target name, so a file left by one cannot be
  // blamed on another.
  for (const Case& c : {Case{path("missing.kq"), path("a.mp4"), 255}, Case{path("sound.kq"), path("b.mp4"), 255},
                        Case{kq, path("c.mp4"), 0b1000},  // no such track
                        Case{kq, path("no-folder") / "d.mp4", 255}}) {
    SCOPED_TRACE(c.target.string());
    EXPECT_LT(app_source_save_mp4(c.source.c_str(), c.target.c_str(), c.selection, 0, 0), 0);
    // A negative result is not enough: a started but unfinished MP4 must not stay behind either.
    EXPECT_FALSE(fs::exists(c.target));
  }
}

}  // namespace
