// Talk through camsim: a talk owner's pushed PCM (48 kHz stereo tone) reaches the
// device as paced type-8 packets on channel 3 with the device's talk codec, and the
// device's talk file decodes back to the tone at the talk rate; a device that stops
// reading its talk ends the talk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "camsim_fixture.h"
#include "camsim_talk_device.h"
#include "fake_sound.h"
#include "device_player/ruv_device.h"
#include "media/voice_coder.h"
#include "p2p/app_source.h"
#include "p2p/command_wire.h"
#include "p2p/p2p_client.h"
#include "record_bytes.h"

namespace talkcamsimtest {

using namespace playertest;

constexpr double kToneHz = 440;

// Milliseconds of the day of a camsim log time ("...THH:MM:SS.mmmZ").
int64_t LogMs(const std::string& time) {
  const size_t t = time.find('T');
  int h = 0, m = 0, s = 0, ms = 0;
  if (t == std::string::npos || std::sscanf(time.c_str() + t + 1, "%d:%d:%d.%d", &h, &m, &s, &ms) != 4) return -1;
  return ((h * 60 + m) * 60 + s) * 1000 + ms;
}

// One camera in camsim with live play on, and a player device on its session.
class CamsimTalkSession {
 public:
  void Open() {
    const nlohmann::json fixture = {
        {"devices",
         {{{"id", "CAM1"}, {"password", "pw"}, {"media", {{"talk_file", (dir.path() / "talk.kq").string()}}}}}}};
    std::string error;
    camsim = testsupport::CamsimFixture::start(fixture, &error);
    ASSERT_TRUE(camsim) << error;
    // Live play is on while the app talks (camsim reads talk with the live stream).
    ASSERT_NO_FATAL_FAILURE(link.open(*camsim, "CAM1", "pw"));
    device = std::make_unique<device_player::RUVDevice>(link.handle);
    device->SetLiveSourceForTest(link.source);
  }
  void Close() {
    device.reset();
    link.close();
  }
  size_t TalkPacketsLogged() {
    size_t n = 0;
    for (const auto& entry : camsim->readLog()) n += entry.value("event", "") == "talk" ? 1 : 0;
    return n;
  }

  TempDir dir;
  std::unique_ptr<testsupport::CamsimFixture> camsim;
  LiveCamsimDevice link;
  std::unique_ptr<device_player::RUVDevice> device;
};

class TalkCamsim : public testing::TestWithParam<std::tuple<bool, bool>>, public CamsimTalkSession {
 protected:
  void SetUp() override { Open(); }
  void TearDown() override { Close(); }
};

TEST_P(TalkCamsim, PushedToneReachesTheDeviceAsPacedPacketsOfItsCodec) {
  const auto [g711, rate16k] = GetParam();
  const int talk_rate = rate16k ? 16000 : 8000;
  device->UpdateDeviceInfo({{"id", "CAM1"}, {"support_g711a", g711 ? "1" : "0"}, {"audio_16k", rate16k ? "1" : "0"}});
  ASSERT_TRUE(device->AcquireTalk("viewer", [] {}));
  // 20 ms of a 48 kHz stereo tone at a time, in real time, for 1.6 s.
  constexpr int kFrames = 960;
  std::vector<int16_t> stereo(2 * kFrames);
  int64_t n = 0;
  auto next = std::chrono::steady_clock::now();
  for (int piece = 0; piece < 80; ++piece) {
    for (int i = 0; i < kFrames; ++i, ++n) {
      const auto v = static_cast<int16_t>(8000 * std::sin(2 * M_PI * kToneHz * static_cast<double>(n) / 48000));
      stereo[2 * i] = v;
      stereo[2 * i + 1] = v;
    }
    device->PushTalkPcm("viewer", stereo.data(), 16, 48000, 2, kFrames);
    next += std::chrono::milliseconds(20);
    std::this_thread::sleep_until(next);
  }
  const size_t chunk = g711 ? 1280 : 1024;
  const size_t packets_expected = 80 * 20 * static_cast<size_t>(talk_rate) / 1000 * 2 / chunk;
  auto talk_entries = [&] {
    std::vector<nlohmann::json> talk;
    for (const auto& entry : camsim->readLog())
      if (entry.value("event", "") == "talk") talk.push_back(entry);
    return talk;
  };
  // Every packet the sender wrote reaches camsim. A pusher held up by a loaded machine
  // catches up in a burst, whose oldest packets the four-packet queue drops as designed:
  // the count to wait for is the sender's, and most of the sound still goes.
  ASSERT_TRUE(camsim->waitForLog(
      [&](const nlohmann::json&) {
        return device->QueuedTalkFrameNumbers().empty() && talk_entries().size() >= device->talkPacketsPacedValue();
      },
      std::chrono::seconds(20)))
      << talk_entries().size() << " logged of " << device->talkPacketsPacedValue() << " sent";
  EXPECT_GE(talk_entries().size(), packets_expected / 2) << "of " << packets_expected;
  device->ReleaseTalk("viewer");
  // camsim writes a packet to the talk file and its log one after the other: wait until
  // the two agree on the last packet, then compare.
  std::vector<media::DeviceFrameHead> heads;
  std::vector<int16_t> pcm;
  std::vector<nlohmann::json> talk;
  const auto settled_by = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  do {
    talk = talk_entries();
    heads.clear();
    pcm = DecodeTalkFile(ReadFile(dir.path() / "talk.kq"), &heads);
    if (heads.size() == talk.size()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < settled_by);
  const int32_t duration = device_player::TalkPacketDurationMs(chunk, talk_rate);
  const size_t payload = g711 ? chunk / 2 : chunk / 4 + 4 * 0;
  for (size_t i = 0; i < talk.size(); ++i) {
    EXPECT_EQ(talk[i].value("type", -1), 8);
    EXPECT_EQ(talk[i].value("codec", -1), g711 ? 7 : 0);
    EXPECT_EQ(talk[i].value("length", 0u), payload) << i;
  }
  // Paced at the sound's rate over the talk. Single gaps say nothing: a sender that fell
  // behind sends the waiting packets back to back (up to four), and camsim stamps each
  // on receipt, so a slow read bunches them too.
  ASSERT_GE(talk.size(), 2u);
  const int64_t span = LogMs(talk.back()["time"]) - LogMs(talk.front()["time"]);
  EXPECT_GE(span, static_cast<int64_t>(talk.size() - 1) * duration / 2) << talk.size() << " packets";
  ASSERT_EQ(heads.size(), talk.size());
  EXPECT_EQ(heads[0].streamId, 1);
  EXPECT_EQ(pcm.size(), talk.size() * chunk / 2);
  EXPECT_GT(ToneShareAt(pcm, kToneHz, talk_rate), 0.8) << "the 440 Hz tone at " << talk_rate << " Hz";
  EXPECT_LT(ToneShareAt(pcm, kToneHz, talk_rate == 8000 ? 16000 : 8000), 0.1) << "not at the other rate";
}

INSTANTIATE_TEST_SUITE_P(Codecs, TalkCamsim,
                         testing::Values(std::tuple{true, false}, std::tuple{false, false}, std::tuple{true, true}),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) ? "G711" : "Adpcm") +
                                  (std::get<1>(info.param) ? "16k" : "8k");
                         });

// The app's microphone talking to a camera that stops reading its talk: the talk's
// channel stops draining, and after 10 s on the player's clock without the device taking
// anything the microphone is told once and the talk's frames go nowhere. A camera that
// reads keeps the talk going however long it lasts. The clock is the fake one: the sender
// paces on it, so minutes of talk take a moment.
class TalkStallCamsim : public testing::Test, public CamsimTalkSession {
 protected:
  void SetUp() override {
    Open();
    device->UpdateDeviceInfo({{"id", "CAM1"}, {"support_g711a", "1"}, {"audio_16k", "0"}});
  }
  void TearDown() override { Close(); }

  // Feeds the microphone 20 ms of a tone per call with `pause` between calls, until
  // `done` or `seconds` of sound. The sender runs on the fake clock, so its packets go
  // at the pace of the calls.
  void Speak(const device_player::SoundStreamRequest& mic, int seconds, std::chrono::microseconds pause,
             const std::function<bool()>& done) {
    std::vector<int16_t> pcm(160);
    for (int piece = 0; piece < seconds * 50 && !done(); ++piece) {
      for (size_t i = 0; i < pcm.size(); ++i) {
        pcm[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * kToneHz * static_cast<double>(piece * 160 + i) / 8000));
      }
      (void)mic.callback(pcm.data(), nullptr, pcm.size(), mic.user);
      std::this_thread::sleep_for(pause);
    }
  }

  fakesound::FakeSoundSystem system;
  fakesound::FakeSoundClock clock;
  std::mutex eventsMutex;
  std::vector<std::pair<std::string, int64_t>> events;
};

TEST_F(TalkStallCamsim, ADeviceThatStopsReadingEndsTheTalkOnceAndOneThatReadsNever) {
  const player::MicrophoneEventCallback onEvent = [this](const std::string& event, int64_t value) {
    std::lock_guard<std::mutex> guard(eventsMutex);
    events.emplace_back(event, value);
  };
  auto stalled = [this] {
    std::lock_guard<std::mutex> guard(eventsMutex);
    return std::count_if(events.begin(), events.end(), [](const auto& e) { return e.first == "AudioInputErr.talk.stalled"; });
  };
  ASSERT_TRUE(device->SwitchInputAudio(true, onEvent));
  const auto mic = system.lastRequest();
  ASSERT_NE(mic.callback, nullptr);

  // 40 s of talk (500 packets) that camsim reads, at ten times real time (camsim would
  // have to stop for seconds to fill the buffers): never a stall.
  Speak(mic, 40, std::chrono::milliseconds(2), [] { return false; });
  ASSERT_TRUE(camsim->waitForLog([&](const nlohmann::json&) { return TalkPacketsLogged() >= 400; },
                                 std::chrono::seconds(20)))
      << TalkPacketsLogged();
  EXPECT_EQ(stalled(), 0);
  EXPECT_FALSE(device->talkStalledValue());

  ASSERT_TRUE(camsim->control({{"cmd", "stall_media"}, {"device", "CAM1"}, {"state", "stall"}}));
  const uint64_t pacedAtStall = device->talkPacketsPacedValue();
  Speak(mic, 300, std::chrono::microseconds(500), [&] { return stalled() > 0; });
  ASSERT_EQ(stalled(), 1) << "no stall reported after " << device->talkPacketsPacedValue() - pacedAtStall << " packets";
  {
    std::lock_guard<std::mutex> guard(eventsMutex);
    EXPECT_EQ(events.back().second, -3);
  }
  // The buffers took a few seconds of talk before the stall time began: more than
  // 10 s of packets went after the stall.
  EXPECT_GT(device->talkPacketsPacedValue() - pacedAtStall, 125u);
  EXPECT_TRUE(device->talkStalledValue());

  // From now on nothing is queued and the event does not come again.
  const uint64_t pacedAfter = device->talkPacketsPacedValue();
  Speak(mic, 2, std::chrono::milliseconds(2), [] { return false; });
  EXPECT_TRUE(device->QueuedTalkFrameNumbers().empty());
  EXPECT_LE(device->talkPacketsPacedValue(), pacedAfter + 1);
  EXPECT_EQ(stalled(), 1);

  // Once the device reads again, a new talk gets through.
  ASSERT_TRUE(camsim->control({{"cmd", "stall_media"}, {"device", "CAM1"}, {"state", "resume"}}));
  EXPECT_TRUE(device->SwitchInputAudio(false, onEvent));
  ASSERT_TRUE(device->SwitchInputAudio(true, onEvent));
  EXPECT_FALSE(device->talkStalledValue());
  const auto again = system.lastRequest();
  const size_t before = TalkPacketsLogged();
  Speak(again, 2, std::chrono::milliseconds(2), [] { return false; });
  EXPECT_TRUE(camsim->waitForLog([&](const nlohmann::json&) { return TalkPacketsLogged() > before; },
                                 std::chrono::seconds(20)));
  EXPECT_TRUE(device->SwitchInputAudio(false, onEvent));
}

// The block share that reads a talk which crossed a real-time path: a tone keeps its
// share across the shifts of phase a few lost milliseconds leave (where the share of
// the whole signal falls away), and a talk without the tone has none of it.
TEST(TalkToneShare, BlocksKeepATonesShareAcrossLossesAndGiveNoneWithoutIt) {
  constexpr int kRate = 8000;
  constexpr size_t kTwoSeconds = 2 * kRate;
  const auto tone = [](double hz, size_t from, size_t count) {
    std::vector<int16_t> pcm(count);
    for (size_t i = 0; i < count; ++i)
      pcm[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * hz * double(from + i) / kRate));
    return pcm;
  };
  uint32_t seed = 1;
  const auto noise = [&](size_t count) {
    std::vector<int16_t> pcm(count);
    for (auto& v : pcm)
      v = static_cast<int16_t>(static_cast<int32_t>((seed = seed * 1664525u + 1013904223u) >> 16) % 16001 - 8000);
    return pcm;
  };
  // 1 kHz with three losses of a sound server's 5.3 ms period (43 samples, 135 degrees each).
  std::vector<int16_t> lossy;
  for (size_t at = 0, skipped = 0; lossy.size() < kTwoSeconds;) {
    const std::vector<int16_t> part = tone(1000, at + skipped, 4000);
    lossy.insert(lossy.end(), part.begin(), part.end());
    at += part.size();
    skipped += 43;
  }
  std::vector<int16_t> halfNoise = tone(1000, 0, kTwoSeconds / 2);
  const std::vector<int16_t> rest = noise(kTwoSeconds / 2);
  halfNoise.insert(halfNoise.end(), rest.begin(), rest.end());
  struct Case {
    const char* name;
    std::vector<int16_t> pcm;
    double low, high;
  };
  const Case cases[] = {
      {"a steady 1 kHz tone", tone(1000, 0, kTwoSeconds), 0.99, 1.01},
      {"the tone with lost periods", lossy, 0.85, 1.01},          // a block that holds a loss counts less
      {"the tone for half, noise after", halfNoise, 0.55, 0.65},  // the tone's part of the energy
      {"the camera's 700 Hz tone", tone(700, 0, kTwoSeconds), 0, 0.001},
      {"noise", noise(kTwoSeconds), 0, 0.01},
      {"silence", std::vector<int16_t>(kTwoSeconds, 0), 0, 0},
      {"nothing", {}, 0, 0},
  };
  for (const Case& c : cases) {
    const double share = BlockToneShareAt(c.pcm, 1000, kRate);
    EXPECT_GE(share, c.low) << c.name;
    EXPECT_LE(share, c.high) << c.name;
  }
  EXPECT_LT(ToneShareAt(lossy, 1000, kRate), 0.2) << "the whole signal's share keeps the tone across the losses";
}

}  // namespace talkcamsimtest
