// The sound paths against a fake sound device and clock: the output queue's
// callback, trims, jitter and gain; the live output's failures; listeners; talk
// ownership, PCM pushes, the talk queue and the sender's pacing; the microphone
// switch and its replies.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>

#include "device_player/audio_output_queue.h"
#include "device_player/live_sound_output.h"
#include "device_player/ruv_device.h"
#include "device_player/talk_delivery.h"
#include "device_player/talk_pcm.h"
#include "alsa_null_device.h"
#include "fake_sound.h"
#include "record_bytes.h"
#include "stdout_capture.h"

namespace soundtest {
namespace {

using device_player::AudioOutputQueue;
using device_player::RUVDevice;
using fakesound::FakeSoundClock;
using fakesound::FakeSoundSystem;

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Builds a block of equal samples as bytes, low byte first: 1000 becomes 0xE8 0x03. The result is
// twice as long as the sample count, which the byte sizes in the expected log lines rest on.
std::vector<uint8_t> Pcm(size_t samples, int16_t value) {
  std::vector<uint8_t> bytes(samples * 2);
  for (size_t i = 0; i < samples; ++i) {
    bytes[2 * i] = static_cast<uint8_t>(value & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
  }
  return bytes;
}

// 1.5 x 30000 is 45000 and stops at 32767, and 0.5 x -1001 is -500.5 and loses its fraction
// towards zero. 1.0005 x 12345 would be 12351, so the unchanged 12345 shows that a gain this close
// to 1 is not applied.
TEST(PcmGain, ScalesTruncatesAndSaturates) {
  struct Case {
    float gain;
    int16_t in;
    int16_t out;
  };
  for (const Case c : {Case{1.5f, 30000, 32767}, Case{1.5f, -30000, -32768}, Case{1.0005f, 12345, 12345},
                       Case{0.5f, 1001, 500}, Case{0.5f, -1001, -500}, Case{0.0f, 777, 0}}) {
    int16_t sample = c.in;
    device_player::ApplyPcmGain(&sample, 1, c.gain);
    EXPECT_EQ(sample, c.out) << c.gain << " x " << c.in;
  }
}

TEST(OutputQueue, TheCallbackPlaysTheQueueWithTheVolumeThenSilenceWithOneUnderrunLineASecond) {
  FakeSoundClock clock;
  AudioOutputQueue queue;
  // The buffer starts at 99, so a zero found in it later was written by the callback and not left
  // over.
  std::vector<int16_t> out(160, 99);
  EXPECT_EQ(AudioOutputQueue::OutputCallback(nullptr, out.data(), 160, &queue), 1);  // inactive: complete
  EXPECT_EQ(AudioOutputQueue::OutputCallback(nullptr, out.data(), 160, nullptr), 1);
  std::atomic<float> volume{0.5f};
  queue.active = true;
  queue.label = "Live";
  queue.sampleRate = 8000;
  queue.volume = &volume;
  const auto block = Pcm(100, 1000);
  queue.PushLive(block.data(), block.size(), 0);
  StdoutCapture log;
  // The callback wants 160 samples, or 320 bytes, and the queue holds 100, or 200 bytes. It plays
  // those at half volume, fills the other 60 with silence and returns 0 to keep the stream
  // running.
  ASSERT_EQ(AudioOutputQueue::OutputCallback(nullptr, out.data(), 160, &queue), 0);
  EXPECT_EQ(out[0], 500);
  EXPECT_EQ(out[99], 500);
  EXPECT_EQ(out[100], 0);  // ran dry: silence
  EXPECT_TRUE(queue.blocks.empty());
  ASSERT_EQ(AudioOutputQueue::OutputCallback(nullptr, out.data(), 160, &queue), 0);
  // The second underrun comes at the same moment as the first and the third 999 ms later, so both
  // stay unlogged. One more millisecond completes the second and allows the next line, now with
  // nothing written.
  clock.advance(999);
  ASSERT_EQ(AudioOutputQueue::OutputCallback(nullptr, out.data(), 160, &queue), 0);
  EXPECT_EQ(Count(log.text(), "Live audio underrun requested=320 written=200 queue=0 sample_rate=8000"), 1u);
  EXPECT_EQ(Count(log.text(), "audio underrun"), 1u);
  clock.advance(1);
  ASSERT_EQ(AudioOutputQueue::OutputCallback(nullptr, out.data(), 160, &queue), 0);
  EXPECT_EQ(Count(log.text(), "Live audio underrun requested=320 written=0"), 1u);
}

TEST(OutputQueue, StereoCountsFourBytesAFrame) {
  AudioOutputQueue queue;
  queue.sampleRate = 8000;
  queue.channels = 2;
  const auto block = Pcm(1600, 1);  // 800 stereo frames
  queue.PushLive(block.data(), block.size(), 0);
  // 3200 bytes at four bytes a frame are 800 frames, or 100 ms at 8 kHz. Counting two bytes a
  // frame would give 200 ms.
  EXPECT_EQ(queue.BufferedMs(), 100);
  queue.active = true;
  std::vector<int16_t> out(2 * 100);
  ASSERT_EQ(AudioOutputQueue::OutputCallback(nullptr, out.data(), 100, &queue), 0);
  // 700 frames are 87.5 ms, and the fraction is cut off.
  EXPECT_EQ(queue.BufferedMs(), 87);  // 700 frames left
}

TEST(OutputQueue, TheNinthReplayBlockDropsTheOldestWithOneTrimLineASecond) {
  FakeSoundClock clock;
  AudioOutputQueue queue;
  queue.label = "Local replay";
  queue.sampleRate = 8000;
  StdoutCapture log;
  for (int16_t i = 0; i < 10; ++i) {
    const auto block = Pcm(160, i);
    clock.advance(20);
    // The ninth push drops block 0 and the tenth drops block 1. They are 20 ms apart, so the
    // second drop adds no line. The log gives the queue length after the drop.
    queue.PushReplay(block.data(), block.size(), 8);
  }
  ASSERT_EQ(queue.blocks.size(), 8u);
  EXPECT_EQ(queue.blocks.front().pcm[0], 2);  // blocks 0 and 1 went
  EXPECT_EQ(Count(log.text(), "Local replay audio queue trim queue=8 max=8 pcm=320b sample_rate=8000"), 1u);
  clock.advance(1000);
  const auto block = Pcm(160, 7);
  // This push comes 1020 ms after the logged trim and drops a block again, so a second line is
  // due.
  queue.PushReplay(block.data(), block.size(), 8);
  EXPECT_EQ(Count(log.text(), "audio queue trim"), 2u);
}

TEST(OutputQueue, ReplayJitterIsLoggedAt55And9MsButNotAt30ForTwentyMsBlocks) {
  for (const auto& [gap, logged] : {std::pair{55, true}, std::pair{9, true}, std::pair{30, false}}) {
    FakeSoundClock clock;
    AudioOutputQueue queue;
    queue.label = "Cloud replay";
    queue.sampleRate = 8000;
    const auto block = Pcm(160, 1);  // 20 ms
    // The first push has no earlier one to be measured against. It sets the start of the gap and
    // leaves the one block that the line reports as queue_before=1.
    queue.PushReplay(block.data(), block.size(), 8);
    clock.advance(gap);
    StdoutCapture log;
    queue.PushReplay(block.data(), block.size(), 8);
    const std::string line = "Cloud replay audio enqueue jitter delta=" + std::to_string(gap) +
                             "ms expected=20ms pcm=320b queue_before=1 sample_rate=8000";
    // For blocks of 20 ms, 55 ms is too late and 9 ms too early, while 30 ms is still within the
    // tolerance.
    EXPECT_EQ(Count(log.text(), line), logged ? 1u : 0u) << gap;
  }
}

TEST(OutputQueue, LiveTrimKeepsAtMost300MsWithOneLineASecond) {
  FakeSoundClock clock;
  AudioOutputQueue queue;
  queue.sampleRate = 8000;
  StdoutCapture log;
  const auto block = Pcm(800, 1);  // 100 ms
  // The fourth push makes 400 ms and trims to 300, and so do the fifth and sixth. The clock stands
  // still, so just the first trim is logged. No label is set, hence the default "Live" at the
  // start of the line.
  for (int i = 0; i < 6; ++i) queue.PushLive(block.data(), block.size(), 300);
  EXPECT_EQ(queue.BufferedMs(), 300);
  EXPECT_EQ(Count(log.text(), "Live live audio buffer trim buffered_ms=300 queue=3 sample_rate=8000"), 1u);
}

TEST(LiveSoundOutput, OpensMonoAtTheRateAndCountsTheSoundUsers) {
  FakeSoundSystem system;
  AudioOutputQueue queue;
  {
    // There is no call to Close: leaving the block destroys the output, and that alone has to
    // close the stream, give back the user and shut the library down once.
    device_player::LiveSoundOutput output;
    ASSERT_TRUE(output.Open(queue, 16000));
    EXPECT_EQ(queue.sampleRate, 16000);
    const auto request = system.lastRequest();
    EXPECT_EQ(request.outputChannels, 1);
    EXPECT_EQ(request.inputChannels, 0);
    EXPECT_EQ(request.sampleRate, 16000);
    // The stream's user pointer has to be the queue, because OutputCallback finds its blocks
    // through it.
    EXPECT_EQ(request.user, &queue);
    EXPECT_EQ(device_player::PortAudioUsers(), 1);
  }
  EXPECT_EQ(system.openStreams(), 0);
  EXPECT_EQ(device_player::PortAudioUsers(), 0);
  EXPECT_EQ(system.terminations, 1);
}

// Each row breaks one step of Open: starting the library, finding a device, or starting a stream
// that is already open. The missing device gives two lines, one for the search and one for the
// failed open.
TEST(LiveSoundOutput, EveryFailureIsLoggedAndLeavesNoUser) {
  struct Case {
    const char* name;
    int initError;
    bool hasOutput;
    int startError;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"no library", -10000, true, 0, {"Failed to initialize PortAudio for live audio: fake error -10000"}},
      {"no device",
       0,
       false,
       0,
       {"Live audio open failed: no default output device deviceCount=1 hostApiCount=1",
        "Failed to open audio stream: fake error -9996 sampleRate=8000"}},
      {"no start", 0, true, -9999, {"Failed to start audio stream: fake error -9999"}},
  };
  for (const Case& c : cases) {
    FakeSoundSystem system;
    system.initError = c.initError;
    system.hasOutput = c.hasOutput;
    system.startError = c.startError;
    AudioOutputQueue queue;
    device_player::LiveSoundOutput output;
    StdoutCapture log;
    EXPECT_FALSE(output.Open(queue, 8000)) << c.name;
    EXPECT_FALSE(output.isOpen());
    for (const std::string& line : c.lines) EXPECT_EQ(Count(log.text(), line), 1u) << c.name << ": " << line;
    // The output still exists here, so the user and the stream were given back by the failing Open
    // itself and not by the destructor.
    EXPECT_EQ(device_player::PortAudioUsers(), 0) << c.name;
    EXPECT_EQ(system.openStreams(), 0) << c.name;
  }
}

// The real sound library on ALSA's null device: the live output opens, the queue is
// played (unpaced) and the close leaves no user behind.
TEST(RealSoundLibrary, TheLiveOutputOpensAndClosesOnTheNullDevice) {
  testsupport::ScopedAlsaNullDevice null_device;
  AudioOutputQueue queue;
  const auto block = Pcm(800, 1000);
  {
    std::lock_guard<std::mutex> guard(queue.mutex);
    queue.sampleRate = 8000;
    // The block is queued and the queue marked active before the stream opens, because the
    // callback ends the stream when it finds an inactive queue.
    queue.PushLive(block.data(), block.size(), 0);
    queue.active = true;
  }
  device_player::LiveSoundOutput output;
  ASSERT_TRUE(output.Open(queue, 8000));
  bool drained = false;
  for (int i = 0; i < 2000 && !drained; ++i) {
    {
      std::lock_guard<std::mutex> guard(queue.mutex);
      drained = queue.blocks.empty();
    }
    // The sleep is outside the lock, so that the callback can get the mutex and empty the queue.
    // The loop gives up after about 20 seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(drained);
  output.Close();
  EXPECT_EQ(device_player::PortAudioUsers(), 0);
}

// A device with a stand-in live source (a recording file) so that talk and listeners work.
class TalkDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file has to exist before the source is created from it. It is made from an empty list.
    playertest::WriteFile(dir_.path() / "live.kq", playertest::RecordBytes({}));
    device_.SetLiveSourceForTest(FileSource());
  }
  app_source_ptr FileSource() {
    const std::string path = (dir_.path() / "live.kq").string();
    void* arguments[] = {const_cast<char*>(path.c_str())};
    return app_source_create(APP_SOURCE_FILE, arguments, 0, nullptr);
  }
  // Sets what decides the talk format. With G.711 a chunk is 1280 bytes, which is 80 ms at 8 kHz
  // and 40 ms at 16 kHz; without it a chunk is 1024 bytes, or 64 ms at 8 kHz.
  void Describe(bool g711, bool rate16k, bool nvr = false) {
    device_.UpdateDeviceInfo({{"id", "CAM1"},
                              {"isNvr", nvr ? "1" : "0"},
                              {"support_g711a", g711 ? "1" : "0"},
                              {"audio_16k", rate16k ? "1" : "0"}});
  }
  playertest::TempDir dir_;
  // The fakes are declared before the device, so they are there when it is built and are destroyed
  // after it. Its teardown can then still close streams and use the clock.
  FakeSoundSystem system_;
  FakeSoundClock clock_;
  RUVDevice device_{41};
};

TEST_F(TalkDevice, ListenersNeedALiveSourceAndAnNvrListenerHearsItsChannel) {
  RUVDevice idle(42);
  // Three refusals: a device without a live source, an empty name and a missing callback.
  EXPECT_FALSE(idle.AddAudioListener("a", -1, [](const int16_t*, size_t, int32_t, int32_t) {}));
  EXPECT_FALSE(device_.AddAudioListener("", -1, [](const int16_t*, size_t, int32_t, int32_t) {}));
  EXPECT_FALSE(device_.AddAudioListener("a", -1, nullptr));
  Describe(true, false, true);
  std::vector<std::string> heard;
  auto listener = [&](const std::string& name) {
    return [&heard, name](const int16_t*, size_t count, int32_t rate, int32_t channels) {
      heard.push_back(name + ":" + std::to_string(count) + "@" + std::to_string(rate) + "x" + std::to_string(channels));
    };
  };
  ASSERT_TRUE(device_.AddAudioListener("two", 5, listener("old")));
  // The same name takes the place of the earlier entry, channel included, so the count stays at
  // two and "old" on channel 5 is not heard.
  ASSERT_TRUE(device_.AddAudioListener("two", 2, listener("two")));  // replaces
  ASSERT_TRUE(device_.AddAudioListener("all", -1, listener("all")));
  EXPECT_EQ(device_.audioListenerCountValue(), 2u);
  const int16_t pcm[4] = {1, 2, 3, 4};
  // Channel 1 reaches just "all", and channel 2 reaches both listeners. The call without samples
  // and the one with a rate of 0 reach neither, which makes three calls in total.
  device_.DispatchLiveAudio(1, pcm, 4, 8000);
  device_.DispatchLiveAudio(2, pcm, 4, 8000);
  device_.DispatchLiveAudio(2, nullptr, 4, 8000);
  device_.DispatchLiveAudio(2, pcm, 4, 0);
  // The order in which listeners are called is not part of the check, so the names are sorted
  // first.
  std::sort(heard.begin(), heard.end());
  EXPECT_EQ(heard, (std::vector<std::string>{"all:4@8000x1", "all:4@8000x1", "two:4@8000x1"}));
  // Channel -1 takes in channel 7 too. Once "all" is removed, just channel 2 still has a listener.
  EXPECT_TRUE(device_.HasAudioListenerFor(true, 7));
  device_.RemoveAudioListener("all");
  EXPECT_FALSE(device_.HasAudioListenerFor(true, 7));
  EXPECT_TRUE(device_.HasAudioListenerFor(true, 2));
  EXPECT_EQ(device_.audioListenerCountValue(), 1u);
}

// A caller may free what its listener uses once the removal returns, so the removal has to wait
// for a call in progress. On the thread of that call itself such a wait would hang.
TEST_F(TalkDevice, RemovingAListenerWaitsForItsRunningCallAndMayRunInsideIt) {
  std::atomic<bool> inside{false};
  std::atomic<bool> release{false};
  std::atomic<bool> finished{false};
  ASSERT_TRUE(device_.AddAudioListener("slow", -1, [&](const int16_t*, size_t, int32_t, int32_t) {
    inside = true;
    while (!release) std::this_thread::yield();
    finished = true;
  }));
  const int16_t pcm[2] = {1, 2};
  std::thread live([&] { device_.DispatchLiveAudio(0, pcm, 2, 8000); });
  while (!inside) std::this_thread::yield();
  std::thread remover([&] {
    device_.RemoveAudioListener("slow");
    EXPECT_TRUE(finished.load());  // never returns while the call runs
  });
  // The listener is still held here. The pause gives a removal that does not wait the time to
  // return and find finished still false.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  release = true;
  remover.join();
  live.join();
  // A listener that removes itself from its own call does not wait for itself.
  ASSERT_TRUE(device_.AddAudioListener("self", -1, [&](const int16_t*, size_t, int32_t, int32_t) {
    device_.RemoveAudioListener("self");
  }));
  // The listener removes itself on this same thread. If the removal waited for the running call,
  // the test would hang here.
  device_.DispatchLiveAudio(0, pcm, 2, 8000);
  EXPECT_EQ(device_.audioListenerCountValue(), 0u);
}

// Takes the talk through its owners in turn: A, A again, B refused, B after A's release, then the
// microphone, which takes it from whoever has it.
TEST_F(TalkDevice, OneOwnerAtATimeAndTheMicrophonePreemptsIt) {
  Describe(true, false);
  RUVDevice idle(43);
  EXPECT_FALSE(idle.AcquireTalk("A", [] {}));  // no live source
  EXPECT_FALSE(device_.AcquireTalk("", [] {}));
  int preempted = 0;
  ASSERT_TRUE(device_.AcquireTalk("A", [&] { ++preempted; }));
  EXPECT_TRUE(device_.AcquireTalk("A", [&] { ++preempted; }));  // the same owner again
  EXPECT_FALSE(device_.AcquireTalk("B", [] {}));
  // A release under a name that does not own the talk changes nothing, as the second refusal of B
  // shows.
  device_.ReleaseTalk("B");  // not the owner: nothing
  EXPECT_FALSE(device_.AcquireTalk("B", [] {}));
  device_.ReleaseTalk("A");
  ASSERT_TRUE(device_.AcquireTalk("B", [] {}));
  device_.ReleaseTalk("B");
  ASSERT_TRUE(device_.AcquireTalk("A", [&] { ++preempted; }));
  std::vector<std::pair<std::string, int64_t>> replies;
  auto reply = [&](const std::string& event, int64_t value) { replies.emplace_back(event, value); };
  EXPECT_TRUE(device_.SwitchInputAudio(true, reply));
  // Just the microphone ran A's callback. The repeated acquire and the earlier releases did not,
  // or the count would be higher.
  EXPECT_EQ(preempted, 1);
  EXPECT_TRUE(device_.SwitchInputAudio(true, reply));
  EXPECT_EQ(preempted, 1);
  EXPECT_FALSE(device_.AcquireTalk("B", [] {}));  // the app's talk is on
  EXPECT_TRUE(device_.SwitchInputAudio(false, reply));
  // Closing a microphone that is already closed succeeds and sends the same reply again.
  EXPECT_TRUE(device_.SwitchInputAudio(false, reply));
  EXPECT_EQ(replies, (std::vector<std::pair<std::string, int64_t>>{{"AudioInputOK", 1},
                                                                   {"AudioInputAlreadyOpened", 1},
                                                                   {"CloseAudioInputOK", 1},
                                                                   {"CloseAudioInputOK", 1}}));
  EXPECT_FALSE(device_.appTalkActiveValue());
  EXPECT_EQ(device_player::PortAudioUsers(), 0);
  EXPECT_TRUE(device_.AcquireTalk("B", [] {}));
}

TEST_F(TalkDevice, AReleaseFromThePreemptionCallbackDoesNotWaitForItself) {
  Describe(false, false);
  // The callback runs inside SwitchInputAudio and calls back into the device. A release that
  // waited for the running callback would block the switch for good.
  ASSERT_TRUE(device_.AcquireTalk("A", [&] { device_.ReleaseTalk("A"); }));
  EXPECT_TRUE(device_.SwitchInputAudio(true, nullptr));
  EXPECT_TRUE(device_.micOpen());
}

// Each row stops the switch at another step and expects exactly one reply. Afterwards the talk is
// free, the microphone closed and the library without a user, whichever step failed.
TEST_F(TalkDevice, MicrophoneRepliesForEveryFailure) {
  struct Case {
    const char* name;
    int initError;
    bool hasInput;
    int openError;
    int startError;
    bool live;
    std::pair<std::string, int64_t> reply;
  };
  const std::vector<Case> cases = {
      {"no live play", 0, true, 0, 0, false, {"AudioInputErr.client_ptr.nullptr", -2}},
      {"no library", -10000, true, 0, 0, true, {"AudioInputErr.portaudio.init", -1}},
      {"no input device", 0, false, 0, 0, true, {"NoAudioInputDevice", -1}},
      {"open fails", 0, true, -9998, 0, true, {"AudioInputErr", -1}},
      {"start fails", 0, true, 0, -9997, true, {"AudioInputErr", -1}},
  };
  for (const Case& c : cases) {
    // The fake system is shared by the rows, so all four settings are written each time and no
    // fault carries over from the row before.
    system_.initError = c.initError;
    system_.hasInput = c.hasInput;
    system_.openError = c.openError;
    system_.startError = c.startError;
    RUVDevice device(50);
    if (c.live) device.SetLiveSourceForTest(FileSource());
    std::vector<std::pair<std::string, int64_t>> replies;
    StdoutCapture log;
    EXPECT_FALSE(device.SwitchInputAudio(true, [&](const std::string& e, int64_t v) { replies.emplace_back(e, v); }))
        << c.name;
    EXPECT_EQ(replies, (std::vector<std::pair<std::string, int64_t>>{c.reply})) << c.name;
    EXPECT_FALSE(device.appTalkActiveValue()) << c.name;
    // The device is still alive at these checks, so the clean-up was done by the failed switch and
    // not by the destructor.
    EXPECT_FALSE(device.micOpen()) << c.name;
    EXPECT_EQ(device_player::PortAudioUsers(), 0) << c.name;
    EXPECT_EQ(system_.openStreams(), 0) << c.name;
    if (std::string(c.name) == "no input device") {
      EXPECT_EQ(Count(log.text(), "AudioInput no default input device: no default input device deviceCount=1"), 1u);
    }
    if (std::string(c.name) == "start fails") {
      // 160 frames at 8000 Hz are 20 ms, the size of one capture callback.
      EXPECT_EQ(Count(log.text(), "AudioInputErr step:start error:fake error -9997 sample_rate:8000 frames_per_callback:160"),
                1u);
    }
  }
}

TEST_F(TalkDevice, TheCaptureRateFollowsTheDeviceOrTheLiveStream) {
  struct Case {
    bool device16k;
    int32_t liveRate;
    int rate;
    unsigned long frames;
  };
  // A live rate of 16000 gives 16 kHz talk even if the device does not report it. A live rate of 0
  // means unknown, and the device's own flag decides. The frame count is 20 ms in each case: 320
  // or 160.
  for (const Case c : {Case{false, 16000, 16000, 320}, Case{true, 0, 16000, 320}, Case{false, 8000, 8000, 160},
                       Case{false, 0, 8000, 160}}) {
    RUVDevice device(51);
    device.SetLiveSourceForTest(FileSource());
    device.UpdateDeviceInfo({{"id", "CAM1"}, {"audio_16k", c.device16k ? "1" : "0"}});
    if (c.liveRate > 0) device.SwitchAudio(0, false, -1);
    {
      // The live loop stores the rate of the live sound in its queue.
      AudioOutputQueue& queue = device.liveQueue();
      // The queue's fields are shared with the sound threads, so the rate is set under the mutex,
      // and before the switch that reads it.
      std::lock_guard<std::mutex> guard(queue.mutex);
      queue.sampleRate = c.liveRate;
    }
    ASSERT_TRUE(device.SwitchInputAudio(true, nullptr));
    EXPECT_EQ(system_.lastRequest().sampleRate, c.rate);
    EXPECT_EQ(system_.lastRequest().framesPerBuffer, c.frames);
    EXPECT_EQ(system_.lastRequest().inputChannels, 1);
    EXPECT_EQ(device.talkSampleRateValue(), c.rate);
    EXPECT_TRUE(clock_.sleeps().empty());  // live sound off: no wait for its rate
  }
}

TEST_F(TalkDevice, WithLiveSoundOnTheSwitchWaitsASecondAtMostForTheLiveRate) {
  device_.SwitchAudio(0, true, -1);
  ASSERT_TRUE(device_.SwitchInputAudio(true, nullptr));
  const auto sleeps = clock_.sleeps();
  // 50 sleeps of 20 ms make the one second. No live rate turns up in that time, so the talk falls
  // back to 8000 Hz.
  EXPECT_EQ(sleeps.size(), 50u);
  EXPECT_EQ(sleeps.front(), 20);
  EXPECT_EQ(system_.lastRequest().sampleRate, 8000);
}

// The device takes the talk while the channel's queue is empty or shrinking. Each row is
// a packet every 80 ms from 0; `queued` gives the bytes waiting after packet i
// (-1: unknown, no source); the first packet at which the talk counts as stalled.
TEST(TalkDelivery, NothingTakenForTenSecondsIsAStall) {
  // 125 packets of 80 ms are 10 s, so a queue that does not shrink from the start stalls at packet
  // 125. The one that drains at packet 100, or 8 s, starts a new wait there and stalls at 100 +
  // 125 = 225.
  struct Row {
    const char* name;
    std::function<int64_t(int)> queued;
    std::optional<int> stallsAt;
  };
  const std::vector<Row> rows = {
      {"all handed to the network", [](int) { return 0; }, std::nullopt},
      {"a queue that grows from the first packet", [](int i) { return 672 * (i + 1); }, 125},
      {"a queue that stands still", [](int) { return 5000; }, 125},
      {"a full queue that shrinks now and then", [](int i) { return 300000 - (i % 100 == 0 ? i : 0); }, std::nullopt},
      {"a queue that drained once at 8 s", [](int i) { return i == 100 ? 0 : 672 * (i + 1); }, 225},
      {"no live source", [](int) { return -1; }, 125},
  };
  for (const Row& row : rows) {
    device_player::TalkDelivery delivery(0);
    std::optional<int> stalled;
    // 750 packets cover a minute, six times the limit, so a row that expects no stall is watched
    // well past the first ten seconds.
    for (int i = 0; i < 750 && !stalled; ++i) {
      const int64_t q = row.queued(i);
      // A negative value stands for an unknown queue and is passed as an empty optional, which
      // counts as nothing taken.
      if (delivery.Pass(q < 0 ? std::nullopt : std::optional<uint32_t>(static_cast<uint32_t>(q)), i * 80)) stalled = i;
    }
    EXPECT_EQ(stalled, row.stallsAt) << row.name;
  }
}

TEST(TalkPcm, StereoAt48kBecomesMonoAtTheTalkRateByTheNearestEarlierFrame) {
  std::vector<int16_t> stereo(960);
  for (size_t i = 0; i < 480; ++i) {
    stereo[2 * i] = static_cast<int16_t>(-static_cast<int>(i));
    stereo[2 * i + 1] = static_cast<int16_t>(-static_cast<int>(i) - 3);
  }
  // Going from 48 to 16 kHz takes every third frame. For i = 1 that is frame 3 with -3 and -6: the
  // sum -9 halves to -4, cut towards zero, where a shift would give -5.
  const auto mono = device_player::MixDownTalkPcm(stereo.data(), 48000, 2, 480, 16000);
  ASSERT_EQ(mono.size(), 160u);
  for (size_t i = 0; i < 160; ++i) EXPECT_EQ(mono[i], static_cast<int16_t>((-6 * static_cast<int>(i) - 3) / 2)) << i;
  // One frame at 48 kHz is just a sixth of a sample at 8 kHz, yet a non-empty push still gives one
  // sample.
  EXPECT_EQ(device_player::MixDownTalkPcm(stereo.data(), 48000, 2, 1, 8000).size(), 1u);  // one frame: one sample
  EXPECT_EQ(device_player::MixDownTalkPcm(stereo.data(), 48000, 2, 480, 8000).size(), 80u);
}

TEST_F(TalkDevice, PushedPcmIsMixedResampledEncodedAndQueued) {
  Describe(true, true);  // G.711, 16 kHz talk
  clock_.holdSleeps(true);
  ASSERT_TRUE(device_.AcquireTalk("A", [] {}));
  EXPECT_EQ(device_.talkSampleRateValue(), 16000);
  EXPECT_EQ(device_.talkChunkBytesValue(), 1280u);
  // 480 stereo frames at 48 kHz → 160 mono samples at 16 kHz; 4 pushes make one 640-sample chunk.
  std::vector<int16_t> stereo(960);
  for (size_t i = 0; i < 480; ++i) {
    stereo[2 * i] = static_cast<int16_t>(i);
    stereo[2 * i + 1] = static_cast<int16_t>(i + 2);
  }
  device_.PushTalkPcm("B", stereo.data(), 16, 48000, 2, 480);  // not the owner
  device_.PushTalkPcm("A", stereo.data(), 8, 48000, 2, 480);   // not 16-bit
  for (int i = 0; i < 3; ++i) device_.PushTalkPcm("A", stereo.data(), 16, 48000, 2, 480);
  // Three pushes make 480 of the 640 samples. Had either refused push been counted, a packet would
  // exist by now. Paced and queued packets are added up, since the sender may already have taken
  // one out.
  EXPECT_EQ(device_.talkPacketsPacedValue() + device_.QueuedTalkFrameNumbers().size(), 0u);
  device_.PushTalkPcm("A", stereo.data(), 16, 48000, 2, 480);
  // The first packet goes at once; nothing more is queued.
  for (int i = 0; i < 2000 && device_.talkPacketsPacedValue() == 0; ++i) {
    // The sender works on its own thread, so the wait uses real time even though the sound clock
    // is a fake.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(device_.talkPacketsPacedValue(), 1u);
  // Held sleeps are let go before the release, so that the sender is not stuck in one while the
  // talk is closed.
  clock_.holdSleeps(false);
  device_.ReleaseTalk("A");
}

// Puts finished frames straight into the talk queue, past the PCM ring and the encoder, so that
// the frame numbers show which packets were dropped.
TEST_F(TalkDevice, AFifthPacketDropsTheOldestAndALateSenderSendsAtOnceThenPaces) {
  Describe(false, false);  // IMA ADPCM: 1024-byte chunks, 64 ms packets
  ASSERT_TRUE(device_.OpenTalkEncoder(8000));
  auto queue = [&](uint32_t number) {
    app_source_frame frame;
    frame.head.type = media::kFrameTalk;
    frame.head.frameNumber = number;
    // At four bits a sample, 256 bytes are 512 samples, or 64 ms at 8 kHz. The pacing below
    // follows from this.
    frame.head.length = 256;
    device_.QueueTalkFrame(frame);
  };
  auto waitPaced = [&](uint64_t n) {
    // Waits up to about 20 seconds of real time for the sender's thread and returns false if the
    // packets do not come.
    for (int i = 0; i < 2000 && device_.talkPacketsPacedValue() < n; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return device_.talkPacketsPacedValue() >= n;
  };
  queue(1);
  ASSERT_TRUE(waitPaced(1));  // the first packet: at once
  clock_.advance(500);        // the sender was blocked for 500 ms
  queue(2);
  // Three packets are 192 ms and the sender is 500 ms late. It starts its schedule afresh here
  // instead of rushing out packets to catch up.
  ASSERT_TRUE(waitPaced(2));  // more than three packets behind: at once again
  EXPECT_TRUE(clock_.sleeps().empty());
  clock_.holdSleeps(true);
  queue(3);
  ASSERT_TRUE(clock_.waitForSleeps(1));  // then paced: 64 ms after the second
  EXPECT_EQ(clock_.sleeps(), (std::vector<int64_t>{64}));
  // The sender holds packet 3 in its sleep, so 4 to 8 pile up behind it. The queue takes four, and
  // packet 8 pushes out packet 4.
  for (uint32_t n = 4; n <= 8; ++n) queue(n);
  EXPECT_EQ(device_.QueuedTalkFrameNumbers(), (std::vector<uint32_t>{5, 6, 7, 8}));
  clock_.holdSleeps(false);
  device_.CloseTalkEncoder();
  // Closing the encoder throws away what still waits; these packets are not sent later.
  EXPECT_TRUE(device_.QueuedTalkFrameNumbers().empty());
}

TEST_F(TalkDevice, ALiveQuitWhileTheSenderWritesLeavesTheTalkPathSafe) {
  Describe(false, false);
  ASSERT_TRUE(device_.AcquireTalk("A", [] {}));
  std::atomic<bool> done{false};
  std::thread pusher([&] {
    // 1024 samples are 2048 bytes, so each push fills two chunks of 1024 bytes and gives two
    // packets.
    std::vector<int16_t> mono(1024, 100);
    while (!done) {
      device_.PushTalkPcm("A", mono.data(), 16, 8000, 1, mono.size());
      // The fake clock has to be moved by hand, or the sender would find no time passing between
      // its packets.
      clock_.advance(64);
      std::this_thread::yield();
    }
  });
  // Five packets must have gone out first, so that the quit hits a sender in full work.
  for (int i = 0; i < 2000 && device_.talkPacketsPacedValue() < 5; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  device_.QuitLivePlay(-1, 0);  // takes the source out while packets are written
  const uint64_t paced = device_.talkPacketsPacedValue();
  // What was queued, the packet the sender holds and the two of a push already past its check
  // still go on; after that the pushes stop at the ring while the pusher keeps pushing.
  uint64_t settled = paced;
  for (int still = 0, i = 0; still < 3 && i < 200; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint64_t now = device_.talkPacketsPacedValue();
    // The count has to stay the same with an empty queue for three looks in a row, 20 ms apart.
    // Any change starts the count of looks again, and after 200 looks the loop gives up.
    still = now == settled && device_.QueuedTalkFrameNumbers().empty() ? still + 1 : 0;
    settled = now;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The pusher uses done and the device by reference, so it is stopped and joined before the test
  // goes on to its checks.
  done = true;
  pusher.join();
  EXPECT_GE(paced, 1u);
  // The seven are the four packets a full queue holds, the one in the sender's hands and the two
  // of a push already under way.
  EXPECT_LE(settled, paced + 7);
  EXPECT_EQ(device_.talkPacketsPacedValue(), settled)
      << "without a live source the pushes stop at the ring";
  EXPECT_FALSE(device_.AcquireTalk("B", [] {}));
  device_.ReleaseTalk("A");
}

// Calls the microphone's callback by hand, as the sound library would, with blocks of 160 samples
// or 320 bytes. Four of them fill the 1280 bytes of a G.711 chunk, and no packet may appear before
// that.
TEST_F(TalkDevice, TheMicrophoneCallbackEncodesWholeChunksWithTheGain) {
  Describe(true, false);
  clock_.holdSleeps(true);
  device_.SetAudioInputVolume(50);
  ASSERT_TRUE(device_.SwitchInputAudio(true, nullptr));
  const auto request = system_.lastRequest();
  ASSERT_NE(request.callback, nullptr);
  std::vector<int16_t> input(160, 1000);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(request.callback(input.data(), nullptr, 160, request.user), 0);
  EXPECT_EQ(device_.talkPacketsPacedValue(), 0u);  // 960 of 1280 bytes
  EXPECT_EQ(request.callback(input.data(), nullptr, 160, request.user), 0);
  for (int i = 0; i < 2000 && device_.talkPacketsPacedValue() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(device_.talkPacketsPacedValue(), 1u);
  clock_.holdSleeps(false);
  EXPECT_TRUE(device_.SwitchInputAudio(false, nullptr));
  // The stream's request was copied, so the callback can still be called after the close. It must
  // accept the block quietly and return 0, since a last call may arrive late.
  EXPECT_EQ(request.callback(input.data(), nullptr, 160, request.user), 0);  // closed: dropped
}

}  // namespace
}  // namespace soundtest
