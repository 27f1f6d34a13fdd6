// A live source on camsim's stream: the pictures decode to the test pattern's
// size, the sound to PCM, talk packets reach the device, and a recording of the
// stream reads back frame for frame.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include <nlohmann/json.hpp>

#include "camsim_fixture.h"
#include "device_link.h"
#include "device_player/record_file_writer.h"
#include "h264_probe.h"
#include "media/record_file_reader.h"
#include "media/voice_coder.h"
#include "p2p/app_source.h"
#include "p2p/command_wire.h"
#include "plugin/kq_duration.h"

namespace {

using namespace playertest;

// Starts a camsim camera for each test, logs in through a p2p client and puts a live source on the
// same client handle. Commands go out through the handle while pictures and sound come back
// through the source, so a test asks for a stream first and then polls for its frames. Sound is
// judged by the share of its energy at one frequency, and a recording by comparing the frames read
// back with those delivered.
class CamsimLive : public testing::Test {
 protected:
  void SetUp() override {
    const nlohmann::json fixture = {
        {"devices",
         {{{"id", "CAM1"},
           {"password", "pw"},
           {"media", {{"width", 320}, {"height", 240}, {"fps", 15}, {"talk_file", (dir.path() / "talk.kq").string()}}}}}}};
    std::string error;
    camsim = testsupport::CamsimFixture::start(fixture, &error);
    ASSERT_TRUE(camsim) << error;
    ASSERT_EQ(p2p_client_create("CAM1", &handle), P2P_OK);
    ASSERT_EQ(p2p_client_connect(handle, camsim->initString().c_str(), 5000), P2P_OK);
    // camsim answers commands only after a login (its reply is not read here).
    const std::string login = p2p::wire::encodeCommand(p2p::wire::kRequestLogin, p2p::wire::encodeLogin("admin", "pw"));
    ASSERT_EQ(p2p_client_write(handle, 0, login.data(), static_cast<int>(login.size())), static_cast<int>(login.size()));
    void* arguments[] = {&handle};
    source = app_source_create(APP_SOURCE_LIVE, arguments, 1, nullptr);
    ASSERT_TRUE(source);
    app_source_start(source.get());
  }
  void TearDown() override {
    // TearDown also runs when an assertion stopped SetUp early, so the source may still be null.
    // It is destroyed before the client handle it was created on.
    if (source) app_source_destroy(source.get());
    p2p_client_destroy(handle);
  }

  void Command(const std::string& cgi) {
    const std::string message = p2p::wire::encodeCommand(p2p::wire::kRequestCgi, cgi);
    ASSERT_EQ(p2p_client_write(handle, 0, message.data(), static_cast<int>(message.size())),
              static_cast<int>(message.size()));
  }

  std::vector<app_source_frame> Video(size_t count) {
    return CollectFrom(count, [&](app_source_frame& f) { return app_source_video_read(source.get(), &f); });
  }
  std::vector<app_source_frame> Audio(size_t count) {
    return CollectFrom(count, [&](app_source_frame& f) { return app_source_voice_read(source.get(), &f); });
  }
  template <typename Read>
  static std::vector<app_source_frame> CollectFrom(size_t count, Read read) {
    std::vector<app_source_frame> frames;
    // The result of the wait is dropped: when time runs out, the frames collected so far are
    // returned, so callers must check the size.
    Eventually(
        [&] {
          app_source_frame frame;
          while (frames.size() < count && read(frame) > 0) frames.push_back(frame);
          return frames.size() >= count;
        },
        10000);
    return frames;
  }

  // Members are destroyed in reverse order, so the directory goes after camsim, which is given a
  // talk file inside it.
  TempDir dir;
  std::unique_ptr<testsupport::CamsimFixture> camsim;
  int64_t handle = 0;
  app_source_ptr source;
};

// Share of the signal's energy at `hz`, over the blocks that carry sound.
double ToneShare(const std::vector<int16_t>& pcm, double hz) {
  double re = 0, im = 0, energy = 0;
  size_t n = 0;
  for (size_t i = 0; i < pcm.size(); ++i) {
    // Skipped samples still advance i, so the reference waves keep their phase across the silence.
    if (std::abs(pcm[i]) < 64) continue;  // the tone's silent half (A-law has no exact 0)
    re += pcm[i] * std::cos(2 * M_PI * hz * i / 8000);
    im += pcm[i] * std::sin(2 * M_PI * hz * i / 8000);
    energy += double(pcm[i]) * pcm[i];
    ++n;
  }
  // A pure tone gives 1: with amplitude 1000 over 8000 samples, the squared sums come to 1.6e13
  // and the energy to 4e9, so 3.2e13 / 3.2e13.
  return n > 0 && energy > 0 ? 2 * (re * re + im * im) / (energy * n) : 0;
}

std::vector<int16_t> DecodeSound(const std::vector<app_source_frame>& frames) {
  std::vector<int16_t> pcm;
  app_voice_coder* decoder = nullptr;
  for (const app_source_frame& f : frames) {
    // The first frame's type picks the decoder for the whole list, so callers must pass frames of
    // a single codec.
    if (decoder == nullptr) decoder = app_voice_coder_create_for_frame(f.head.type, 1);
    // ADPCM packs a sample into 4 bits, so each input byte can become 4 bytes of 16-bit PCM; A-law
    // needs only 2.
    std::vector<uint8_t> out(f.payload.size() * 4);
    app_source_frame head = f;
    const int n = app_voice_coder_process(decoder, &head, f.payload.data(), static_cast<int>(f.payload.size()),
                                          out.data(), static_cast<int>(out.size()));
    for (int i = 0; i + 1 < n; i += 2) pcm.push_back(static_cast<int16_t>(out[i] | (out[i + 1] << 8)));
  }
  app_voice_coder_destroy(decoder);
  return pcm;
}

TEST_F(CamsimLive, PicturesDecodeToThePatternSizeAndSoundToPcm) {
  Command("livestream.cgi?streamid=10&substream=1&");
  Command("audiostream.cgi?streamid=7&");
  const auto video = Video(20);
  ASSERT_EQ(video.size(), 20u);
  EXPECT_EQ(video[0].head.type, media::kFrameH264Key);
  EXPECT_EQ(video[0].head.streamVariant, 1);
  H264Probe probe;
  int pictures = 0;
  for (const auto& frame : video) {
    for (const auto& [w, h] : probe.Decode(frame.payload)) {
      EXPECT_EQ(w, 320);
      EXPECT_EQ(h, 240);
      ++pictures;
    }
  }
  // The bound leaves room for one of the 20 frames giving no picture.
  EXPECT_GE(pictures, 19);
  // From frame 0 to frame 15 are 15 intervals, which at 15 frames a second take 1000 ms.
  EXPECT_NEAR(double(video[15].head.time - video[0].head.time), 1000.0, 250.0) << "15 frames a second";

  const auto alaw = Audio(30);
  ASSERT_EQ(alaw.size(), 30u);
  EXPECT_EQ(alaw[0].head.type, media::kFrameAlaw8k);
  const std::vector<int16_t> pcm = DecodeSound(alaw);
  // A-law holds one sample per byte, so each of the 30 frames carries 320 samples, or 40 ms at
  // 8000 Hz.
  EXPECT_EQ(pcm.size(), 30u * 320);
  EXPECT_GT(ToneShare(pcm, 440), 0.8);

  Command("audiostream.cgi?streamid=1&adpcm_ver=1&");
  std::vector<app_source_frame> adpcm;
  Eventually([&] {
    for (const auto& f : Audio(1)) {
      // A-law frames from before the switch may still be queued; one at the front would make
      // DecodeSound choose the wrong decoder.
      if (f.head.type == media::kFrameAdpcm) adpcm.push_back(f);
    }
    return adpcm.size() >= 30;
  }, 10000);
  ASSERT_GE(adpcm.size(), 30u);
  EXPECT_GT(ToneShare(DecodeSound(adpcm), 440), 0.8);

  Command("livestream.cgi?streamid=16&");
  Command("audiostream.cgi?streamid=16&");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  app_source_frame frame;
  // Empties the queue of frames that arrived before the stop took effect. A stream still running
  // would add about four more during the next 300 ms, and the last read would find them.
  while (app_source_video_read(source.get(), &frame) > 0) {
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(app_source_video_read(source.get(), &frame), 0) << "the stream stopped";
}

TEST_F(CamsimLive, TalkPacketsReachTheDevice) {
  Command("livestream.cgi?streamid=10&substream=0&");
  // A first picture shows that the live stream is running before talk is sent, as camsim reads
  // talk beside it.
  ASSERT_EQ(Video(1).size(), 1u);
  std::vector<uint8_t> sent;
  for (int i = 0; i < 5; ++i) {
    // The payload bytes and the frame number both follow i, so a lost, repeated or swapped packet
    // changes the expected file.
    app_source_frame talk = FrameOf({.type = media::kFrameTalk, .payload = std::vector<uint8_t>(160, uint8_t(i)),
                                     .timeMode = 0, .frameNumber = uint32_t(i)});
    talk.head.streamId = 1;
    talk.head.talkCodec = media::kTalkCodecAlaw;
    ASSERT_EQ(app_source_write(source.get(), 3, &talk), 192);
    Append(sent, talk);
  }
  // camsim writes the file in its own time, so the whole content is compared again until it
  // matches or the wait ends.
  EXPECT_TRUE(Eventually([&] { return ReadFile(dir.path() / "talk.kq") == sent; }));
}

TEST_F(CamsimLive, ARecordingOfTheStreamReadsBackFrameForFrame) {
  Command("livestream.cgi?streamid=10&substream=0&");
  Command("audiostream.cgi?streamid=1&adpcm_ver=1&");
  device_player::RecordFileWriter writer(dir.path());
  writer.enabled = 1;
  std::vector<app_source_frame> delivered;
  Eventually([&] {
    app_source_frame frame;
    while (app_source_video_read(source.get(), &frame) > 0) delivered.push_back(frame);
    return delivered.size() >= 40;
  }, 10000);
  ASSERT_GE(delivered.size(), 40u);
  for (const auto& frame : delivered) writer.Write(frame, frame.head.channel, "CAM1");
  // The path is taken before Reset, and the file is opened for reading only after it.
  const std::string path = writer.path();
  writer.Reset();

  app_source_file* reader = app_source_file_create(path.c_str());
  ASSERT_NE(reader, nullptr);
  std::vector<app_source_frame> back;
  app_source_frame frame;
  // A negative result ends the loop, 1 means a frame was filled in, and other results are passed
  // over.
  for (int r; (r = app_source_file_read(reader, nullptr, nullptr, &frame)) >= 0;) {
    if (r == 1) back.push_back(frame);
  }
  app_source_file_destroy(reader);
  // Must stop the test on a mismatch, because the loop below indexes both lists with the same i.
  ASSERT_EQ(back.size(), delivered.size());
  for (size_t i = 0; i < back.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(media::FrameHeadBytes(back[i].head), media::FrameHeadBytes(delivered[i].head));
    EXPECT_EQ(back[i].timeMs, delivered[i].timeMs);
    EXPECT_EQ(back[i].payload, delivered[i].payload);
  }
  // The expected length is the span rounded up to whole seconds, at least 1: 40 frames at 15 a
  // second span about 2600 ms, and (2600 + 999) / 1000 gives 3.
  const uint32_t span = delivered.back().head.time - delivered.front().head.time;
  EXPECT_EQ(player::ComputeKqFileDurationSeconds(path), std::max<int32_t>(1, int32_t((span + 999) / 1000)));
}

}  // namespace
