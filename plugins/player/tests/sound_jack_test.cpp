// The sound roads through the real sound library on a JACK dummy server: replayed
// sound at speeds 1 and 2 (same pitch, half the length), the live output's volume,
// and the app's microphone hearing a tone and sending it to camsim as talk.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include <nlohmann/json.hpp>

#include "camsim_fixture.h"
#include "device_player/audio_output_queue.h"
#include "device_player/live_sound_output.h"
#include "device_player/replay_audio.h"
#include "device_player/ruv_device.h"
#include "jack_sound_fixture.h"
#include "p2p/command_wire.h"
#include "p2p/p2p_client.h"
#include "tone_recording.h"

namespace soundjacktest {

using namespace playertest;

// One sound server serves the whole suite, because the static members outlive the single tests.
// Each test starts from a silent microphone and an empty recording, so its measurements hold
// nothing of the test before.
class JackSound : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    jack_ = new testsupport::JackSoundFixture();
    std::string error;
    // A failed start does not stop the suite here. The reason is kept, and SetUp then fails each
    // test with it.
    started_ = jack_->start(&error);
    if (!started_) startError_ = new std::string(error);
  }
  static void TearDownTestSuite() {
    delete jack_;
    jack_ = nullptr;
  }
  void SetUp() override {
    // The message is read just when the assertion fails, so startError_ may stay null after a good
    // start.
    ASSERT_TRUE(started_) << *startError_;
    jack_->feedTone(0);
    jack_->clearRecording();
  }
  // The limit counts the sleeps and not the time spent in check, so a slow check stretches it. The
  // last call catches a condition that came true during the final sleep.
  static bool Eventually(const std::function<bool()>& check, int ms = 20000) {
    for (int waited = 0; waited < ms; waited += 10) {
      if (check()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return check();
  }
  // Seconds of the recording that carry sound.
  static double SoundSeconds(const std::vector<float>& samples) {
    size_t loud = 0;
    // A window of 480 samples counts in full as soon as one sample in it reaches 0.01, so the zero
    // crossings of a tone do not shorten the result. A tail of fewer than 480 samples is left out.
    for (size_t start = 0; start + 480 <= samples.size(); start += 480) {
      float peak = 0;
      for (size_t i = start; i < start + 480; ++i) peak = std::max(peak, std::fabs(samples[i]));
      if (peak >= 0.01f) loud += 480;
    }
    return static_cast<double>(loud) / testsupport::JackSoundFixture::kRate;
  }

  static inline testsupport::JackSoundFixture* jack_ = nullptr;
  static inline bool started_ = false;
  static inline std::string* startError_ = nullptr;
  TempDir dir_;
};

// Plays the same recording twice and measures what the server heard. Merely playing the samples
// faster would halve the length too but double the frequency, so the pitch is checked at both
// speeds.
TEST_F(JackSound, ReplayAtDoubleSpeedKeepsThePitchAndHalvesTheLength) {
  double seconds[2] = {};
  for (int run = 0; run < 2; ++run) {
    WriteFile(dir_.path() / "tone.kq", ToneRecording(std::vector<uint8_t>(50, 7)));  // 2 s of tone
    const std::string path = (dir_.path() / "tone.kq").string();
    void* arguments[] = {const_cast<char*>(path.c_str())};
    app_source_ptr source = app_source_create(APP_SOURCE_FILE, arguments, 0, nullptr);
    ASSERT_TRUE(source);
    app_source_start(source.get());
    device_player::ReplayAudio audio;
    std::atomic<uint8_t> on{1};
    device_player::ReplayAudioStep step;
    step.speed = run == 0 ? 1.0 : 2.0;
    jack_->clearRecording();
    // Four seconds leave room for the whole two-second tone at speed 1 as well as for the start of
    // the stream.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while (std::chrono::steady_clock::now() < until) {
      device_player::PumpReplayAudio(source.get(), audio, on, step);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The pump gets this flag by reference, so a value still at 1 shows that it did not switch the
    // sound off on the way.
    ASSERT_EQ(on.load(), 1);
    device_player::CloseReplayAudio(audio.stream, audio.queue);
    const auto recorded = jack_->recorded();
    seconds[run] = SoundSeconds(recorded);
    const double hz = testsupport::ToneFrequency(recorded, testsupport::JackSoundFixture::kRate);
    std::printf("replay speed %.1f: %.2f s of sound at %.1f Hz\n", step.speed, seconds[run], hz);
    EXPECT_NEAR(hz, kToneHz, 15) << "speed " << step.speed;
  }
  EXPECT_NEAR(seconds[0], 2.0, 0.25);
  // The second run is judged against the first and not against a fixed length: after 2.0 s,
  // between 0.8 and 1.2 s pass.
  EXPECT_NEAR(seconds[1] / seconds[0], 0.5, 0.1) << seconds[1] << " s vs " << seconds[0] << " s";
}

// Each run changes the rate and the volume together. Frequency and length are checked for each run
// alone, the level as a ratio of the two runs.
TEST_F(JackSound, TheLiveOutputPlaysAtEachRateAndHalfVolumeHalvesTheLevel) {
  double level[2] = {};
  for (int run = 0; run < 2; ++run) {
    const int rate = run == 0 ? 8000 : 16000;
    device_player::AudioOutputQueue queue;
    std::atomic<float> volume{run == 0 ? 1.0f : 0.5f};
    // The queue holds a pointer to the volume, so the variable has to live until the output is
    // closed.
    queue.volume = &volume;
    queue.label = "Live";
    std::vector<int16_t> pcm(static_cast<size_t>(rate));  // 1 s
    for (size_t i = 0; i < pcm.size(); ++i) {
      pcm[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * kToneHz * static_cast<double>(i) / rate));
    }
    {
      std::lock_guard<std::mutex> guard(queue.mutex);
      queue.sampleRate = rate;
      // The size is in bytes, two for each sample. The limit of 0 leaves the full second in the
      // queue; a limit of 300 would trim it to 300 ms and fail the length check.
      queue.PushLive(reinterpret_cast<const uint8_t*>(pcm.data()), pcm.size() * 2, 0);
      queue.active = true;
    }
    device_player::LiveSoundOutput output;
    jack_->clearRecording();
    ASSERT_TRUE(output.Open(queue, rate));
    ASSERT_TRUE(Eventually([&] {
      // The sound callback takes blocks out on its own thread, so the queue is looked at under its
      // mutex.
      std::lock_guard<std::mutex> guard(queue.mutex);
      return queue.blocks.empty();
    }));
    // An empty queue means that the callback has fetched the last block, not that it has been
    // heard. The pause lets the rest reach the recording before the close.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    output.Close();
    const auto recorded = jack_->recorded();
    EXPECT_NEAR(testsupport::ToneFrequency(recorded, testsupport::JackSoundFixture::kRate), kToneHz, 15) << rate;
    EXPECT_NEAR(SoundSeconds(recorded), 1.0, 0.15) << rate;
    level[run] = testsupport::ToneLevel(recorded);
    std::printf("live output %d Hz: %.2f s at %.1f Hz, level %.4f\n", rate, SoundSeconds(recorded),
                testsupport::ToneFrequency(recorded, testsupport::JackSoundFixture::kRate), level[run]);
  }
  EXPECT_NEAR(level[1] / level[0], 0.5, 0.05) << level[1] << " vs " << level[0];
  EXPECT_EQ(device_player::PortAudioUsers(), 0);
}

// Follows the talk from end to end: a tone into the microphone, packets in the simulator's log,
// and the file it wrote decoded back to the tone.
TEST_F(JackSound, TheMicrophoneSendsWhatItHearsToTheDeviceAsTalk) {
  const nlohmann::json fixture = {
      {"devices",
       {{{"id", "CAM1"}, {"password", "pw"}, {"media", {{"talk_file", (dir_.path() / "talk.kq").string()}}}}}}};
  std::string error;
  auto camsim = testsupport::CamsimFixture::start(fixture, &error);
  ASSERT_TRUE(camsim) << error;
  int64_t handle = 0;
  ASSERT_EQ(p2p_client_create("CAM1", &handle), P2P_OK);
  ASSERT_EQ(p2p_client_connect(handle, camsim->initString().c_str(), 5000), P2P_OK);
  for (const std::string& message :
       {p2p::wire::encodeCommand(p2p::wire::kRequestLogin, p2p::wire::encodeLogin("admin", "pw")),
        p2p::wire::encodeCommand(p2p::wire::kRequestCgi, "livestream.cgi?streamid=10&substream=1&")}) {
    // The login goes out before the stream request, and a write that takes less than the whole
    // message fails the test.
    ASSERT_EQ(p2p_client_write(handle, 0, message.data(), static_cast<int>(message.size())),
              static_cast<int>(message.size()));
  }
  void* arguments[] = {&handle};
  app_source_ptr source = app_source_create(APP_SOURCE_LIVE, arguments, 1, nullptr);
  ASSERT_TRUE(source);
  app_source_start(source.get());
  {
    // The device lives in its own block, so it is gone before the source and the client handle it
    // works with are destroyed below.
    device_player::RUVDevice device(handle);
    device.UpdateDeviceInfo({{"id", "CAM1"}, {"support_g711a", "1"}});
    device.SetLiveSourceForTest(source);
    jack_->feedTone(kToneHz);
    std::vector<std::pair<std::string, int64_t>> replies;
    auto reply = [&](const std::string& e, int64_t v) { replies.emplace_back(e, v); };
    ASSERT_TRUE(device.SwitchInputAudio(true, reply));
    auto talk = [&] {
      std::vector<nlohmann::json> entries;
      // The log is read again on each call, so Eventually sees the packets that arrived since its
      // last look.
      for (const auto& entry : camsim->readLog())
        if (entry.value("event", "") == "talk") entries.push_back(entry);
      return entries;
    };
    EXPECT_TRUE(Eventually([&] { return talk().size() >= 20; }));  // 1.6 s of 80 ms packets
    // Switching on twice is no error: the call returns true again and the reply tells that the
    // input was already open.
    EXPECT_TRUE(device.SwitchInputAudio(true, reply));
    EXPECT_TRUE(device.SwitchInputAudio(false, reply));
    EXPECT_EQ(replies, (std::vector<std::pair<std::string, int64_t>>{
                           {"AudioInputOK", 1}, {"AudioInputAlreadyOpened", 1}, {"CloseAudioInputOK", 1}}));
    for (const auto& entry : talk()) {
      EXPECT_EQ(entry.value("type", -1), 8);
      EXPECT_EQ(entry.value("codec", -1), 7);
      // A-law takes one byte a sample, so 640 bytes are 640 samples, or 80 ms at 8 kHz.
      EXPECT_EQ(entry.value("length", 0), 640);
    }
  }
  // What the device received decodes to the microphone's tone at 8 kHz.
  const Bytes file = ReadFile(dir_.path() / "talk.kq");
  std::vector<float> pcm;
  app_voice_coder* decoder = app_voice_coder_create(APP_VOICE_ALAW_DECODER, 8000);
  for (size_t at = 0; at + media::kFrameHeadSize <= file.size();) {
    const media::DeviceFrameHead head = media::ParseFrameHead(file.data() + at);
    const size_t end = at + media::kFrameHeadSize + head.length;
    // A frame whose payload runs past the end of the file ends the walk, so the decoder reads no
    // bytes beyond it.
    if (end > file.size()) break;
    std::vector<uint8_t> out(head.length * 2);
    const int n = app_voice_coder_process(decoder, nullptr, file.data() + at + media::kFrameHeadSize,
                                          static_cast<int>(head.length), out.data(), static_cast<int>(out.size()));
    // The decoder gives low byte first: 0x00 0x40 becomes 16384 and then 0.5. A result of zero or
    // below adds no samples.
    for (int i = 0; i + 1 < n; i += 2) pcm.push_back(static_cast<int16_t>(out[i] | (out[i + 1] << 8)) / 32768.0f);
    at = end;
  }
  app_voice_coder_destroy(decoder);
  // Twenty packets of 640 samples would give 12800, so more than 8000 asks for over a second of
  // decoded talk.
  EXPECT_GT(pcm.size(), 8000u);
  std::printf("talk received: %zu samples at 8000 Hz, %.1f Hz\n", pcm.size(), testsupport::ToneFrequency(pcm, 8000));
  EXPECT_NEAR(testsupport::ToneFrequency(pcm, 8000), kToneHz, 15);
  app_source_destroy(source.get());
  p2p_client_destroy(handle);
}

}  // namespace soundjacktest
