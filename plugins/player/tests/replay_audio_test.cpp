// Replay sound against the fake sound device: the tempo rule, the lead over the
// picture, late blocks, a coder change that reopens the output at the new rate, and
// speed 2.0 through the time stretch: half the length, the same pitch.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

#include "device_player/record_audio_processor.h"
#include "device_player/replay_audio.h"
#include "fake_sound.h"
#include "media/voice_coder.h"
#include "record_bytes.h"
#include "tone_recording.h"
#include "stdout_capture.h"

namespace replayaudiotest {

using namespace playertest;
using device_player::ReplayAudio;
using device_player::ReplayAudioStep;

class ReplaySound : public testing::Test {
 protected:
  app_source_ptr Open(const Bytes& bytes) {
    WriteFile(dir_.path() / "r.kq", bytes);
    const std::string path = (dir_.path() / "r.kq").string();
    void* arguments[] = {const_cast<char*>(path.c_str())};
    app_source_ptr source = app_source_create(APP_SOURCE_FILE, arguments, 0, nullptr);
    if (source) app_source_start(source.get());
    app_source_description info;
    for (int i = 0; i < 2000 && !(app_source_info(source.get(), &info) && info.loadingStatus == 1); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return source;
  }
  // Plays what the queue holds through the stream's callback, 10 ms at a time.
  std::vector<int16_t> Drain(ReplayAudio& audio) {
    std::vector<int16_t> played;
    const auto request = system_.lastRequest();
    const size_t frames = request.framesPerBuffer;
    std::vector<int16_t> out(frames * static_cast<size_t>(request.outputChannels));
    for (;;) {
      {
        std::lock_guard<std::mutex> guard(audio.queue.mutex);
        if (audio.queue.blocks.empty()) break;
      }
      request.callback(nullptr, out.data(), frames, request.user);
      played.insert(played.end(), out.begin(), out.end());
    }
    return played;
  }
  TempDir dir_;
  fakesound::FakeSoundSystem system_;
  fakesound::FakeSoundClock clock_;
};

// Frequency of a tone from its zero crossings.
double Frequency(const std::vector<int16_t>& pcm, int rate) {
  size_t crossings = 0;
  for (size_t i = 1; i < pcm.size(); ++i) crossings += (pcm[i - 1] < 0) != (pcm[i] < 0);
  return pcm.empty() ? 0 : static_cast<double>(crossings) / 2 * rate / static_cast<double>(pcm.size());
}

TEST(ReplayTempo, FollowsThePicturesProgressButNeverBelowAQuarter) {
  struct Case {
    double speed;
    int64_t played, start, now;
    double tempo;
  };
  for (const Case c : {Case{2.0, 480, 10000, 10600, 0.8}, Case{2.0, 60, 10000, 10600, 0.25},
                       Case{1.0, 618, 10000, 10600, 1.0}, Case{2.0, 1190, 10000, 10600, 2.0},
                       Case{-1.0, 0, 0, 0, 1.0}, Case{std::nan(""), 0, 0, 0, 1.0}, Case{2.0, 100, 10000, 10400, 2.0},
                       Case{2.0, 100, 0, 10400, 2.0}}) {
    EXPECT_DOUBLE_EQ(device_player::EffectiveAudioSpeed(c.speed, c.played, c.start, c.now), c.tempo)
        << c.speed << " " << c.played << " " << c.now - c.start;
  }
}

TEST_F(ReplaySound, AFrameAheadOfThePictureStaysPendingAndLateBlocksAreDropped) {
  app_source_ptr source = Open(ToneRecording({7, 7, 7}, 200));  // blocks at 200, 240, 280 ms
  ReplayAudio audio;
  std::atomic<uint8_t> on{1};
  ReplayAudioStep step;
  step.videoMs = 0;  // 200 ms ahead, lead 180
  device_player::PumpReplayAudio(source.get(), audio, on, step);
  EXPECT_TRUE(audio.pending);
  EXPECT_EQ(audio.stream, nullptr);
  EXPECT_FALSE(audio.coder);
  // The picture moves on: the block ending at 240 lies 300 ms behind 540 (dropped),
  // the one ending at 280 lies 260 behind (dropped), the one ending at 320 220 behind (played).
  step.videoMs = 540;
  StdoutCapture log;
  device_player::PumpReplayAudio(source.get(), audio, on, step);
  EXPECT_NE(log.text().find("Local replay audio drop late block audio_end=240 video=540 lag=300ms pcm=640 "
                            "sample_rate=8000 channels=1"),
            std::string::npos);
  EXPECT_NE(log.text().find("audio_end=280 video=540 lag=260ms"), std::string::npos);
  EXPECT_EQ(log.text().find("audio_end=320"), std::string::npos);
  std::lock_guard<std::mutex> guard(audio.queue.mutex);
  EXPECT_EQ(audio.queue.BufferedMs(), 40);
  EXPECT_EQ(on.load(), 1);
}

TEST_F(ReplaySound, ACoderChangeReopensTheOutputAtTheNewRate) {
  app_source_ptr source = Open(ToneRecording({7, 7, 12, 12}));
  ReplayAudio audio;
  std::atomic<uint8_t> on{1};
  ReplayAudioStep step;
  step.label = "Cloud replay";
  step.targetMs = 1000;
  device_player::PumpReplayAudio(source.get(), audio, on, step);
  ASSERT_GE(system_.requests.size(), 2u);
  EXPECT_EQ(system_.requests[0].sampleRate, 8000);
  EXPECT_EQ(system_.requests[0].framesPerBuffer, 80u);
  EXPECT_EQ(system_.requests.back().sampleRate, 16000);
  EXPECT_EQ(system_.requests.back().framesPerBuffer, 160u);
  EXPECT_EQ(system_.openStreams(), 1);
  std::lock_guard<std::mutex> guard(audio.queue.mutex);
  EXPECT_EQ(audio.queue.sampleRate, 16000);
  EXPECT_EQ(audio.queue.BufferedMs(), 80) << "only the 16 kHz blocks: the 8 kHz ones went with the old output";
}

TEST_F(ReplaySound, AtSpeedTwoTheSoundKeepsItsPitchAndTakesHalfTheTime) {
  const std::vector<uint8_t> types(50, 7);  // 2 s
  std::vector<int16_t> played[2];
  for (int run = 0; run < 2; ++run) {
    app_source_ptr source = Open(ToneRecording(types));
    ReplayAudio audio;
    std::atomic<uint8_t> on{1};
    ReplayAudioStep step;
    step.speed = run == 0 ? 1.0 : 2.0;
    for (int pass = 0; pass < 200; ++pass) {
      device_player::PumpReplayAudio(source.get(), audio, on, step);
      const auto more = Drain(audio);
      played[run].insert(played[run].end(), more.begin(), more.end());
    }
    ASSERT_EQ(on.load(), 1);
  }
  ASSERT_GT(played[0].size(), 15000u);
  const double ratio = static_cast<double>(played[1].size()) / static_cast<double>(played[0].size());
  EXPECT_NEAR(ratio, 0.5, 0.06) << played[1].size() << " vs " << played[0].size();
  EXPECT_NEAR(Frequency(played[0], 8000), kToneHz, 10);
  EXPECT_NEAR(Frequency(played[1], 8000), kToneHz, 15) << "the same pitch at twice the speed";
}

TEST_F(ReplaySound, NoOutputSwitchesTheSoundOff) {
  system_.hasOutput = false;
  app_source_ptr source = Open(ToneRecording({7, 7}));
  ReplayAudio audio;
  std::atomic<uint8_t> on{1};
  StdoutCapture log;
  device_player::PumpReplayAudio(source.get(), audio, on, ReplayAudioStep{});
  EXPECT_EQ(on.load(), 0);
  EXPECT_NE(log.text().find("Local replay failed to open output stream: fake error -9996"), std::string::npos);
  EXPECT_EQ(device_player::PortAudioUsers(), 0);
  EXPECT_FALSE(audio.queue.active);
}

TEST_F(ReplaySound, AnOutputLeftOpenEndsWithTheReplaysSoundAndReleasesTheLibrary) {
  {
    app_source_ptr source = Open(ToneRecording({7, 7}));
    ReplayAudio audio;
    std::atomic<uint8_t> on{1};
    device_player::PumpReplayAudio(source.get(), audio, on, ReplayAudioStep{});
    ASSERT_EQ(system_.openStreams(), 1);
    ASSERT_EQ(device_player::PortAudioUsers(), 1);
  }
  EXPECT_EQ(system_.openStreams(), 0);
  EXPECT_EQ(device_player::PortAudioUsers(), 0);
}

TEST_F(ReplaySound, TheProcessorKeepsTwentyBlocksMutedDropsAndVolumeIsClamped) {
  device_player::RecordAudioProcessor processor(nullptr, nullptr, static_cast<uint8_t*>(nullptr), nullptr);
  const std::vector<uint8_t> block(320, 1);
  StdoutCapture log;
  for (int i = 0; i < 21; ++i) {
    clock_.advance(20);
    processor.Enqueue(block.data(), block.size(), 8000);
  }
  EXPECT_EQ(processor.QueuedBlocks(), 20u);
  for (int i = 0; i < 3; ++i) processor.Enqueue(block.data(), block.size(), 8000);
  EXPECT_EQ(processor.QueuedBlocks(), 20u);
  const std::string text = log.text();
  size_t trims = 0;
  for (size_t at = text.find("Replay audio queue trim(label=cache-replay) queue=21 max=20 pcm=320b sample_rate=8000");
       at != std::string::npos; at = text.find("Replay audio queue trim", at + 1))
    ++trims;
  EXPECT_EQ(trims, 1u) << "one trim line a second";
  EXPECT_EQ(processor.SetMuted(1), 0);
  EXPECT_EQ(processor.QueuedBlocks(), 0u);
  processor.Enqueue(block.data(), block.size(), 8000);
  EXPECT_EQ(processor.QueuedBlocks(), 0u) << "muted: the block goes";
  EXPECT_FALSE(processor.EnsureOutput(8000));
  EXPECT_EQ(processor.SetMuted(0), 1);
  for (const auto& [in, stored] : {std::pair{2.0f, 1.5f}, std::pair{-1.0f, 0.0f}, std::pair{0.7f, 0.7f}}) {
    processor.SetVolume(in);
    EXPECT_FLOAT_EQ(processor.Volume(), stored);
  }
}

TEST_F(ReplaySound, FeedingAFileWithATypeChangeReopensTheProcessorsOutputAt16k) {
  app_source_ptr source = Open(ToneRecording({7, 7, 12, 12, 12, 12}));
  std::atomic<uint8_t> on{1};
  std::atomic<int32_t> channel{0};
  device_player::RecordAudioProcessor processor(nullptr, nullptr, &on, &channel);
  processor.Feed(source.get());
  ASSERT_GE(system_.requests.size(), 2u);
  EXPECT_EQ(system_.requests.front().sampleRate, 8000);
  EXPECT_EQ(system_.requests.back().sampleRate, 16000);
  EXPECT_EQ(system_.openStreams(), 1);
  EXPECT_EQ(processor.BufferedMs(), 120) << "decoded 120 ms ahead at most";
}

// The worker on its own clock: plays the tone, and goes silent (output closed, queue
// empty) within a pass once its channel becomes -1.
TEST(RecordAudioProcessorWorker, PlaysTheToneAndStopsWhenItsChannelGoesNegative) {
  fakesound::FakeSoundSystem system;
  TempDir dir;
  WriteFile(dir.path() / "r.kq", ToneRecording(std::vector<uint8_t>(100, 7)));
  const std::string path = (dir.path() / "r.kq").string();
  void* arguments[] = {const_cast<char*>(path.c_str())};
  app_source_ptr source = app_source_create(APP_SOURCE_FILE, arguments, 0, nullptr);
  ASSERT_TRUE(source);
  app_source_start(source.get());
  std::atomic<uint8_t> stop{0};
  uint8_t on = 1;
  std::atomic<int32_t> channel{2};
  device_player::RecordAudioProcessor processor(source.get(), &stop, &on, &channel);
  processor.Start();
  auto eventually = [](const std::function<bool()>& check) {
    for (int i = 0; i < 2000; ++i) {
      if (check()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  ASSERT_TRUE(eventually([&] { return system.openStreams() == 1 && processor.BufferedMs() >= 120; }));
  const auto request = system.lastRequest();
  std::vector<int16_t> played;
  std::vector<int16_t> out(80);
  for (int i = 0; i < 50; ++i) {
    request.callback(nullptr, out.data(), 80, request.user);
    played.insert(played.end(), out.begin(), out.end());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_NEAR(Frequency(played, 8000), kToneHz, 10);
  channel = -1;
  EXPECT_TRUE(eventually([&] { return system.openStreams() == 0 && processor.BufferedMs() == 0; }));
  EXPECT_EQ(on, 1);
  processor.Stop();
  EXPECT_EQ(device_player::PortAudioUsers(), 0);
}

}  // namespace replayaudiotest
