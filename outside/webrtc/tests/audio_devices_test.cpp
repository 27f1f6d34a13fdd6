// The sound devices over real GStreamer on a JACK dummy server (no sound hardware):
// the list, an output playing pushed PCM at a volume and moving between outputs, the
// microphone through the echo canceller, refusals, and teardown while sound flows.
#include "rtc/audio_devices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <numbers>
#include <set>
#include <thread>

#include "audio_endpoints.h"
#include "jack_sound_fixture.h"
#include "test_viewer.h"

namespace {

using namespace std::chrono_literals;
using testsupport::JackSoundFixture;

constexpr double kToneHz = 440;
constexpr int kRate = 48000;

// The tone's level in a recording: the median Goertzel level of its loud 20 ms windows,
// so that the silence before the sound and the seams of an output's underruns (a jump
// in phase) do not lower it.
double toneLevelOf(const std::vector<float>& samples, double hz) {
  constexpr size_t kWindow = 960;
  std::vector<double> levels;
  for (size_t start = 0; start + kWindow <= samples.size(); start += kWindow) {
    std::vector<int16_t> window;
    float peak = 0;
    for (size_t i = start; i < start + kWindow; ++i) {
      peak = std::max(peak, std::fabs(samples[i]));
      window.push_back(static_cast<int16_t>(std::clamp(samples[i], -1.0f, 1.0f) * 32767));
    }
    if (peak >= 0.01f) levels.push_back(rtc_test::toneLevel(window, hz, kRate));
  }
  if (levels.empty()) return 0;
  std::nth_element(levels.begin(), levels.begin() + static_cast<long>(levels.size() / 2), levels.end());
  return levels[levels.size() / 2];
}

// Feeds `ms` of a sine of `amplitude` (0..1) at 48 kHz mono in 10 ms blocks, paced like
// a remote track.
void playTone(rtc::AudioSink& sink, std::chrono::milliseconds ms, double amplitude = 0.3, double hz = kToneHz) {
  std::vector<int16_t> block(480);
  auto next = std::chrono::steady_clock::now();
  for (int64_t n = 0, blocks = ms.count() / 10; blocks > 0; --blocks) {
    for (auto& s : block)
      s = static_cast<int16_t>(32767 * amplitude *
                               std::sin(2 * std::numbers::pi * hz * static_cast<double>(n++) / kRate));
    sink.onAudioData(block.data(), 16, kRate, 1, block.size());
    next += 10ms;
    std::this_thread::sleep_until(next);
  }
}

// A local source that records what a capture hands it and checks the block shape.
class RecordingSource final : public rtc::AudioSource {
 public:
  void captureFrame(const int16_t* pcm, int32_t bits, int32_t sampleRate, size_t channels, size_t frames) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++blocks_;
    if (bits != 16 || sampleRate != kRate || channels != 1 || frames != 480) ++misshapen_;
    for (size_t i = 0; i < frames * channels; ++i) sound_.push_back(pcm[i] / 32768.0f);
  }
  size_t blocks() {
    std::lock_guard<std::mutex> lock(mutex_);
    return blocks_;
  }
  size_t misshapen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return misshapen_;
  }
  std::vector<float> sound() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sound_;
  }

 private:
  std::mutex mutex_;
  size_t blocks_ = 0;
  size_t misshapen_ = 0;
  std::vector<float> sound_;
};

class AudioDevicesTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    jack_ = new JackSoundFixture();
    std::string error;
    if (!jack_->start(&error)) startError_ = new std::string(error);
  }
  static void TearDownTestSuite() {
    delete jack_;
    jack_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(startError_, nullptr) << *startError_;
    devices_ = rtc::makeAudioDevices();
    ASSERT_NE(devices_, nullptr);
    jack_->feedTone(0);
    jack_->clearRecording();
  }
  // What `sink` makes the server record while it plays a second of the tone. Sound
  // queued before (at an earlier volume or on an earlier output) plays out first.
  std::vector<float> recordedWhilePlaying(rtc::AudioSink& sink, double amplitude = 0.3) {
    std::this_thread::sleep_for(500ms);
    jack_->clearRecording();
    playTone(sink, 1000ms, amplitude);
    std::this_thread::sleep_for(300ms);  // the output's buffer drains
    return jack_->recorded();
  }

  static inline JackSoundFixture* jack_ = nullptr;
  static inline std::string* startError_ = nullptr;
  std::shared_ptr<rtc::AudioDevices> devices_;
};

TEST_F(AudioDevicesTest, ListsTheServersClientsAsOutputsAndInputs) {
  const auto devices = devices_->listDevices();
  std::set<std::pair<std::string, std::string>> seen;
  bool inputsBegan = false;
  for (const auto& device : devices) {
    EXPECT_TRUE(device.kind == "audiooutput" || device.kind == "audioinput") << device.kind;
    EXPECT_FALSE(device.label.empty()) << device.deviceId;
    EXPECT_TRUE(seen.insert({device.kind, device.deviceId}).second) << "twice: " << device.deviceId;
    inputsBegan = inputsBegan || device.kind == "audioinput";
    EXPECT_FALSE(inputsBegan && device.kind == "audiooutput") << "outputs come first";
  }
  // The recorder's client takes sound and gives the tone; the dummy driver has both.
  for (const char* id : {"jack:corvane_sound", "jack:system"}) {
    EXPECT_TRUE(seen.contains({"audiooutput", id})) << id;
    EXPECT_TRUE(seen.contains({"audioinput", id})) << id;
  }
}

TEST_F(AudioDevicesTest, ListLeavesOutTheStreamsOfThisProcess) {
  // Our own output and microphone, on ALSA's default and on a JACK client, are JACK
  // clients too; offered as devices they would feed our sound back into us.
  std::vector<std::shared_ptr<rtc::AudioOutput>> outputs;
  std::vector<std::unique_ptr<rtc::MicrophoneCapture>> captures;
  for (const char* id : {"", "jack:corvane_sound"}) {
    outputs.push_back(devices_->createOutput(id, nullptr));
    captures.push_back(devices_->startMicrophone({.deviceId = id}, std::make_shared<RecordingSource>(), nullptr));
    ASSERT_NE(outputs.back(), nullptr) << id;
    ASSERT_NE(captures.back(), nullptr) << id;
  }
  std::set<std::string> ids;
  for (const auto& device : devices_->listDevices()) ids.insert(device.deviceId);
  EXPECT_EQ(ids, (std::set<std::string>{"jack:corvane_sound", "jack:system"}));
}

// ALSA's JACK plug-in cuts a long program's client name to 31 characters, pid and all:
// such a name still counts as ours, a cut name of another program or pid does not.
TEST(AudioDeviceNamesTest, OwnStreamsAreKnownByTheirNamesCutOrWhole) {
  const std::string longProgram = "app_services_page_share_guest_end_to_end_test";
  struct Row {
    std::string name, program, pid;
    bool own;
  } rows[] = {
      {"corvane-audio-out", "any", "1", true},
      {"rtc_audio.C.4242.0", "rtc_audio", "4242", true},
      {"rtc_audio.P.4242.1", "rtc_audio", "4242", true},
      {"rtc_audio.P.42421.1", "rtc_audio", "4242", false},
      {longProgram.substr(0, 31), longProgram, "4242", true},
      {longProgram.substr(0, 31) + "-01", longProgram, "4242", true},
      {"page_share_sender_helper.C.3175", "page_share_sender_helper", "31750", true},
      {"page_share_sender_helper.C.3175", "page_share_sender_helper", "4175", false},
      {longProgram.substr(0, 30), longProgram, "4242", false},
      {"other_program_with_a_long_name_", longProgram, "4242", false},
      {"corvane_sound", longProgram, "4242", false},
      {"system", "system", "1", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(rtc::detail::isOwnJackClientName(row.name, row.program, row.pid), row.own)
        << row.name << " of " << row.program << " " << row.pid;
  }
}

TEST_F(AudioDevicesTest, OutputPlaysPushedSoundAtItsClampedVolume) {
  std::string error;
  auto output = devices_->createOutput("", &error);
  ASSERT_NE(output, nullptr) << error;
  const auto full = recordedWhilePlaying(*output);
  EXPECT_NEAR(testsupport::ToneFrequency(full, kRate), kToneHz, 5);
  const double fullLevel = toneLevelOf(full, kToneHz);
  EXPECT_NEAR(fullLevel, 0.3, 0.06);

  struct Case {
    double volume;
    double ratio;  // of the level at 1.0
  };
  for (const Case c : {Case{2.0, 1.5}, Case{1.5, 1.5}, Case{0.5, 0.5}, Case{0.0, 0.0}, Case{-1.0, 0.0}}) {
    SCOPED_TRACE(c.volume);
    output->setVolume(c.volume);
    const auto sound = recordedWhilePlaying(*output);
    if (c.ratio == 0) {
      EXPECT_LT(testsupport::ToneLevel(sound, 0.001f), 0.001);
    } else {
      EXPECT_NEAR(toneLevelOf(sound, kToneHz) / fullLevel, c.ratio, 0.1);
    }
  }
}

TEST_F(AudioDevicesTest, OutputMovesOnlyToAnOutputThatOpens) {
  auto output = devices_->createOutput("", nullptr);
  ASSERT_NE(output, nullptr);
  output->setVolume(0.5);
  struct Case {
    const char* deviceId;
    bool moves;
  };
  for (const Case c :
       {Case{"no-such-output", false}, Case{"jack:corvane_sound", true}, Case{"jack:none", false}, Case{"", true}}) {
    SCOPED_TRACE(c.deviceId);
    EXPECT_EQ(output->setDevice(c.deviceId), c.moves);
    // Wherever it plays now, the recorder hears it at the volume set before the move.
    const auto sound = recordedWhilePlaying(*output);
    EXPECT_NEAR(testsupport::ToneFrequency(sound, kRate), kToneHz, 5);
    EXPECT_NEAR(toneLevelOf(sound, kToneHz), 0.15, 0.04);
  }
}

TEST_F(AudioDevicesTest, MicrophoneDeliversTenMillisecondBlocksOfTheInputsTone) {
  jack_->feedTone(kToneHz);
  struct Case {
    const char* deviceId;
    bool withOutput;  // an output exists: its probe is the canceller's reference
  };
  for (const Case c : {Case{"", false}, Case{"jack:corvane_sound", false}, Case{"", true}}) {
    SCOPED_TRACE(std::string(c.deviceId) + (c.withOutput ? " with an output" : ""));
    std::shared_ptr<rtc::AudioOutput> output;
    std::atomic<bool> playing{c.withOutput};
    std::thread player;
    if (c.withOutput) {
      output = devices_->createOutput("", nullptr);
      ASSERT_NE(output, nullptr);
      player = std::thread([&] {
        while (playing) playTone(*output, 100ms, 0.2, 1000);
      });
    }
    auto source = std::make_shared<RecordingSource>();
    std::string error;
    auto capture = devices_->startMicrophone({.deviceId = c.deviceId}, source, &error);
    ASSERT_NE(capture, nullptr) << error;
    std::this_thread::sleep_for(1500ms);
    capture.reset();
    playing = false;
    if (player.joinable()) player.join();

    EXPECT_GT(source->blocks(), 100u);
    EXPECT_EQ(source->misshapen(), 0u);
    const auto sound = source->sound();
    EXPECT_NEAR(testsupport::ToneFrequency(sound, kRate), kToneHz, 5);
    EXPECT_GT(toneLevelOf(sound, kToneHz), 0.02);
  }
}

TEST_F(AudioDevicesTest, DevicesThatCannotOpenGiveNullWithTheReason) {
  std::string error;
  EXPECT_EQ(devices_->createOutput("no-such-output", &error), nullptr);
  EXPECT_NE(error.find("no-such-output"), std::string::npos) << error;
  error.clear();
  EXPECT_EQ(devices_->startMicrophone({.deviceId = "no-such-input"}, std::make_shared<RecordingSource>(), &error),
            nullptr);
  EXPECT_NE(error.find("no-such-input"), std::string::npos) << error;
  error.clear();
  EXPECT_EQ(devices_->startMicrophone({}, nullptr, &error), nullptr);
  EXPECT_FALSE(error.empty());
  // Without a place for the reason.
  EXPECT_EQ(devices_->createOutput("no-such-output", nullptr), nullptr);
}

TEST_F(AudioDevicesTest, EndsSafelyWhileSoundFlows) {
  // A remote track holds its sink weakly and calls it on its own thread, as here; the
  // output moves and then goes while the calls go on.
  auto output = devices_->createOutput("", nullptr);
  ASSERT_NE(output, nullptr);
  std::weak_ptr<rtc::AudioOutput> weak = output;
  std::atomic<int> calls{0};
  std::thread track([&] {
    std::vector<int16_t> block(480, 1000);
    while (const auto sink = weak.lock()) {
      sink->onAudioData(block.data(), 16, calls % 2 == 0 ? kRate : 16000, 1, calls % 2 == 0 ? 480 : 160);
      ++calls;
      std::this_thread::sleep_for(1ms);
    }
  });
  for (const char* id : {"jack:corvane_sound", "", "jack:corvane_sound"}) EXPECT_TRUE(output->setDevice(id));
  output.reset();
  track.join();
  EXPECT_GT(calls.load(), 0);

  // A capture ends while blocks arrive; none comes after it is gone.
  jack_->feedTone(kToneHz);
  auto source = std::make_shared<RecordingSource>();
  auto capture = devices_->startMicrophone({}, source, nullptr);
  ASSERT_NE(capture, nullptr);
  const auto deadline = std::chrono::steady_clock::now() + 10s;  // a loaded machine is slow to start
  while (source->blocks() < 5 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  ASSERT_GE(source->blocks(), 5u);
  capture.reset();
  const size_t blocks = source->blocks();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(source->blocks(), blocks);
}

}  // namespace
