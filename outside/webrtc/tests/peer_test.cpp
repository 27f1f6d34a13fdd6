// Two peers over loopback in the test's own network namespace: one sends pictures
// and sound as the page share's publisher does, the other answers VP8-only, decodes,
// talks back and renegotiates.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

#include "netns_main.h"
#include "rtc/peer.h"
#include "test_viewer.h"

namespace rtc_test {
namespace {

using namespace std::chrono_literals;

// The most any signalling step may take: a loaded machine makes the certificates and
// the offer slowly.
constexpr auto kSignalling = 20s;

class PcmCounter final : public rtc::AudioSink {
 public:
  void onAudioData(const int16_t*, int32_t bits, int32_t, size_t channels, size_t frames) override {
    if (bits == 16 && channels == 1) samples += frames;
  }
  std::atomic<uint64_t> samples{0};
};

class Sender final : public rtc::PeerObserver {
 public:
  void onConnectionState(rtc::PeerConnectionState s) override {
    if (s == rtc::PeerConnectionState::connected) connected = true;
  }
  void onIceConnectionState(rtc::IceConnectionState) override {}
  void onIceCandidate(const rtc::IceCandidate& c) override {
    std::lock_guard<std::mutex> lock(mutex);
    candidates.push_back(c);
  }
  void onTrack(std::shared_ptr<rtc::MediaTrack> track) override {
    if (track->kind() != "audio") return;
    track->addAudioSink(pcm);
    std::lock_guard<std::mutex> lock(mutex);
    remote.push_back(track);
  }
  void onTrackRemoved(std::shared_ptr<rtc::MediaTrack>) override {}
  std::vector<rtc::IceCandidate> take() {
    std::lock_guard<std::mutex> lock(mutex);
    return std::exchange(candidates, {});
  }
  std::mutex mutex;
  std::vector<rtc::IceCandidate> candidates;
  std::vector<std::shared_ptr<rtc::MediaTrack>> remote;
  std::shared_ptr<PcmCounter> pcm = std::make_shared<PcmCounter>();
  std::atomic<bool> connected{false};
};

// A 64 × 48 picture whose bright bar sits at column `x`.
void pushPicture(rtc::VideoSource& source, int x) {
  std::vector<uint8_t> y(64 * 48, 16);
  std::vector<uint8_t> uv(32 * 24, 128);
  for (int row = 0; row < 48; ++row) {
    for (int col = x; col < x + 8 && col < 64; ++col) y[static_cast<size_t>(row * 64 + col)] = 235;
  }
  (void)source.pushFrame({64, 48, y.data(), 64, uv.data(), 32, uv.data(), 32});
}

TEST(RtcPeerTest, VideoReachesAVp8OnlyViewerAndItsSoundComesBack) {
  RTC_REQUIRE_PRIVATE_NETWORK();
  const auto factory = rtc::makePeerFactory();
  ASSERT_NE(factory, nullptr);
  rtc::PeerConfig config;
  config.localAddresses = {"127.0.0.1"};
  const auto pc = factory->createPeerConnection(config);
  ASSERT_NE(pc, nullptr);
  auto sender = std::make_shared<Sender>();
  pc->registerObserver(sender);
  const auto video = factory->createVideoSource("video");
  const auto audio = factory->createAudioSource("audio");
  ASSERT_TRUE(pc->addTrack(factory->createVideoTrack(video, "v"), {"s"}));
  ASSERT_TRUE(pc->addTrack(factory->createAudioTrack(audio, "a"), {"s"}));

  std::promise<std::string> offered;
  pc->createOffer(
      {true, false}, [&](const std::string& sdp, const std::string&) { offered.set_value(sdp); },
      [&](const std::string& m) { offered.set_value("failed: " + m); });
  auto offerFuture = offered.get_future();
  ASSERT_EQ(offerFuture.wait_for(kSignalling), std::future_status::ready);
  const std::string offer = offerFuture.get();
  ASSERT_EQ(offer.rfind("v=0", 0), 0u) << offer;
  EXPECT_NE(offer.find("VP8/90000"), std::string::npos);
  EXPECT_NE(offer.find("OPUS/48000"), std::string::npos);
  EXPECT_NE(offer.find("a=sendonly"), std::string::npos) << offer;  // pictures go one way
  EXPECT_NE(offer.find("a=sendrecv"), std::string::npos);           // sound both
  // Each stream's SSRC is named, so the bundled receiver maps its first packet right.
  EXPECT_NE(offer.find("a=ssrc:"), std::string::npos) << offer;
  std::promise<bool> localSet;
  pc->setLocalDescription(
      offer, "offer", [&] { localSet.set_value(true); }, [&](const std::string&) { localSet.set_value(false); });
  ASSERT_TRUE(localSet.get_future().get());

  const auto viewer = TestViewer::create(*factory, true);
  ASSERT_NE(viewer, nullptr);
  const auto answer = viewer->answer(offer, kSignalling);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->find("H264"), std::string::npos);
  std::promise<bool> remoteSet;
  pc->setRemoteDescription(
      *answer, "answer", [&] { remoteSet.set_value(true); }, [&](const std::string&) { remoteSet.set_value(false); });
  ASSERT_TRUE(remoteSet.get_future().get());

  const auto deadline = std::chrono::steady_clock::now() + kSignalling;
  int x = 0;
  while (std::chrono::steady_clock::now() < deadline && (viewer->frames() < 10 || sender->pcm->samples < 9600)) {
    for (const auto& c : sender->take()) (void)viewer->addCandidate(c);
    for (const auto& c : viewer->takeCandidates()) (void)pc->addIceCandidate(c.sdpMid, c.sdpMLineIndex, c.candidate);
    if (sender->connected) {
      pushPicture(*video, x);
      x = (x + 4) % 56;
      viewer->sendTone(1000, 30ms);
    } else {
      std::this_thread::sleep_for(10ms);
    }
  }
  EXPECT_TRUE(sender->connected);
  EXPECT_TRUE(viewer->waitConnected(1s));
  EXPECT_GE(viewer->frames(), 10u);
  const DecodedPicture picture = viewer->lastPicture();
  EXPECT_EQ(picture.width, 64);
  EXPECT_EQ(picture.height, 48);
  EXPECT_GE(sender->pcm->samples, 9600u);  // 200 ms of the viewer's microphone
  // The viewer offers anew (renegotiation); the sender answers it.
  const auto again = viewer->offer(5s);
  ASSERT_TRUE(again.has_value());
  std::promise<std::string> answered;
  pc->setRemoteDescription(
      *again, "offer",
      [&] {
        pc->createAnswer([&](const std::string& sdp, const std::string&) { answered.set_value(sdp); },
                         [&](const std::string& m) { answered.set_value("failed: " + m); });
      },
      [&](const std::string& m) { answered.set_value("failed: " + m); });
  auto answeredFuture = answered.get_future();
  ASSERT_EQ(answeredFuture.wait_for(kSignalling), std::future_status::ready);
  const std::string reanswer = answeredFuture.get();
  ASSERT_EQ(reanswer.rfind("v=0", 0), 0u) << reanswer;
  std::promise<bool> reanswerSet;
  pc->setLocalDescription(
      reanswer, "answer", [&] { reanswerSet.set_value(true); },
      [&](const std::string&) { reanswerSet.set_value(false); });
  ASSERT_TRUE(reanswerSet.get_future().get());
  EXPECT_TRUE(viewer->applyAnswer(reanswer, kSignalling));

  const rtc::PeerStats stats = pc->stats();
  EXPECT_GE(stats.videoFramesSent, 10u);
  EXPECT_GT(stats.audioBlocksDecoded, 0u);
  pc->close();
  viewer->close();
}

TEST(RtcPeerTest, ClosedConnectionRefusesAndCallsNothingBack) {
  RTC_REQUIRE_PRIVATE_NETWORK();
  const auto factory = rtc::makePeerFactory();
  ASSERT_NE(factory, nullptr);
  const auto pc = factory->createPeerConnection({});
  ASSERT_NE(pc, nullptr);
  pc->close();
  pc->close();
  std::string failure = "none";
  pc->createOffer(
      {}, [&](const std::string&, const std::string&) { failure = "offered"; },
      [&](const std::string& m) { failure = m; });
  EXPECT_EQ(failure, "closed");
  EXPECT_FALSE(pc->addIceCandidate("0", 0, "candidate:1 1 UDP 1 127.0.0.1 9 typ host"));
  EXPECT_FALSE(pc->addTrack(factory->createVideoTrack(factory->createVideoSource("v"), "v"), {}));
}

TEST(RtcSessionDescriptionTest, RefusesTextsThatAreNoDescription) {
  const struct {
    const char* type;
    const char* sdp;
    bool parses;
    const char* line;
  } cases[] = {
      {"offer", "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\n", true, ""},
      {"answer", "v=0\no=- 1 1 IN IP4 0.0.0.0\ns=-\nt=0 0\n", true, ""},
      {"offer", "", false, ""},
      {"offer", "hello world\r\n", false, "hello world"},
      {"offer", "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\nX=bad\r\n", false, "X=bad"},
      {"offer", "s=-\r\nv=0\r\n", false, "s=-"},
      {"rollback", "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\n", false, ""},
      {"offer", "v=0\r\ns=-\r\n", false, ""},
  };
  for (const auto& c : cases) {
    rtc::SdpParseError error;
    const auto parsed = rtc::parseSessionDescription(c.type, c.sdp, &error);
    EXPECT_EQ(parsed.has_value(), c.parses) << c.sdp;
    if (!c.parses) {
      EXPECT_EQ(error.line, c.line) << c.sdp;
      EXPECT_FALSE(error.description.empty());
    }
  }
}

}  // namespace
}  // namespace rtc_test
