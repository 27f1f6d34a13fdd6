// The publisher against a real peer on loopback, in the test's own network
// namespace: the viewer answers VP8-only, the connection comes up, the page's frames
// arrive decoded and moving, the listened device's sound reaches the viewer and the
// viewer's sound reaches the talk target, and the viewer renegotiates.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <thread>

#include "connected_viewer.h"
#include "netns_main.h"
#include "page_share/page_share_native_webrtc_publisher.h"
#include "page_share_fakes.h"
#include "test_viewer.h"

namespace page_share_test {
namespace {

using app_player_desktop::PageShareNativeWebRtcPublisher;
using namespace std::chrono_literals;

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 180;

// Packed I420 of a dark page with a bright square whose place moves with `step`.
std::vector<uint8_t> PagePicture(int step) {
  std::vector<uint8_t> bytes(kWidth * kHeight * 3 / 2, 128);
  std::fill(bytes.begin(), bytes.begin() + kWidth * kHeight, 30);
  const int x0 = (step * 6) % (kWidth - 40);
  for (int y = 60; y < 100; ++y) {
    for (int x = x0; x < x0 + 40; ++x) bytes[static_cast<size_t>(y * kWidth + x)] = 220;
  }
  return bytes;
}

// The decoded luma as a PGM picture in the test's output folder, to look at.
void SavePicture(const rtc_test::DecodedPicture& picture, const std::string& name) {
  const char* root = std::getenv("CORVANE_TEST_OUTPUT");
  if (root == nullptr || picture.luma.empty()) return;
  std::ofstream out(std::string(root) + "/" + name + ".pgm", std::ios::binary);
  out << "P5\n" << picture.width << " " << picture.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(picture.luma.data()), static_cast<std::streamsize>(picture.luma.size()));
}

// A started publisher of the page "share-1" on loopback and its first offer.
class PublisherWebRtcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RTC_REQUIRE_PRIVATE_NETWORK();
    ASSERT_NE(factory, nullptr);
    rtc::PeerConfig network;
    network.localAddresses = {"127.0.0.1"};
    publisher = std::make_shared<PageShareNativeWebRtcPublisher>(
        factory, player::PublisherSettings{"share-1", 2027, kWidth, kHeight, 30, 800000}, events.callback(), frames,
        network);
    ASSERT_TRUE(publisher->Start());
    offer = events.wait("offer", kSignalling);
    ASSERT_TRUE(offer);
  }

  const std::shared_ptr<rtc::PeerFactory> factory = rtc::makePeerFactory();
  const std::shared_ptr<FakeFrames> frames = std::make_shared<FakeFrames>();
  EventLog events;
  playertest::CallLog calls;
  std::shared_ptr<PageShareNativeWebRtcPublisher> publisher;
  std::optional<player::PageShareNativeWebRtcEvent> offer;
};

TEST_F(PublisherWebRtcTest, AVp8OnlyViewerSeesThePageMovingHearsTheDeviceAndTalksToIt) {
  const auto viewer = rtc_test::TestViewer::create(*factory, true);
  ASSERT_NE(viewer, nullptr);
  const auto answer = viewer->answer(offer->sdp, kSignalling);
  ASSERT_TRUE(answer);
  EXPECT_NE(answer->find("VP8"), std::string::npos);
  // The viewer's first candidates come before its answer is applied: they wait.
  std::this_thread::sleep_for(200ms);
  for (const auto& c : viewer->takeCandidates()) {
    EXPECT_TRUE(publisher->AddRemoteCandidate(c.candidate, c.sdpMid, c.sdpMLineIndex));
  }
  ASSERT_TRUE(publisher->SetRemoteAnswer(*answer));
  ASSERT_TRUE(events.wait("answerApplied", kSignalling));

  auto device = std::make_shared<FakeTalkDevice>(calls, 7);
  ASSERT_TRUE(publisher->SetListeningTarget(device, 7, 0));
  ASSERT_TRUE(publisher->SetTalkTarget(device, 7, 0));
  const auto listener = device->listener();
  ASSERT_TRUE(listener);

  ASSERT_TRUE(WaitConnected(*publisher, events, *viewer, kSignalling));
  ASSERT_TRUE(frames->waitStarted(kSignalling));
  const auto push = frames->frameCallback();
  ASSERT_TRUE(push) << "the frame source starts at the first connected";
  EXPECT_EQ(frames->calls().front(), "Start(2027,share-1,320,180,30)");

  // About 1.6 s of the page, the device's 440 Hz tone at 16 kHz and the viewer's 1 kHz.
  std::vector<int16_t> tone(320);
  uint64_t toneSample = 0;
  rtc_test::DecodedPicture early;
  for (int step = 0; step < 80; ++step) {
    PumpCandidates(*publisher, events, *viewer);
    if (step % 2 == 0) push("share-1", PagePicture(step), 0, kWidth, kHeight);
    for (auto& s : tone) {
      s = static_cast<int16_t>(10000 *
                               std::sin(2 * std::numbers::pi * 440 * static_cast<double>(toneSample++) / 16000));
    }
    listener(tone.data(), tone.size(), 16000, 1);
    viewer->sendTone(1000, 20ms);
    if (step == 25) early = viewer->lastPicture();
  }
  EXPECT_TRUE(viewer->waitConnected(1s));
  const rtc_test::DecodedPicture late = viewer->lastPicture();
  EXPECT_GE(viewer->frames(), 15u);
  EXPECT_GE(publisher->submittedFrames(), 40u);
  ASSERT_EQ(late.width, kWidth);
  ASSERT_EQ(late.height, kHeight);
  ASSERT_EQ(early.luma.size(), late.luma.size());
  EXPECT_NE(early.luma, late.luma) << "the page moves";
  SavePicture(early, "page_share_early");
  SavePicture(late, "page_share_late");

  EXPECT_GT(viewer->toneLevel(440), 4 * viewer->toneLevel(1000)) << "the viewer hears the listened device";
  EXPECT_GT(viewer->toneLevel(440), 0.05);
  const std::vector<int16_t> talk = device->talk();
  EXPECT_GT(talk.size(), 48000u / 4) << "a quarter second of the viewer's sound at least";
  EXPECT_GT(rtc_test::toneLevel(talk, 1000, 48000), 4 * rtc_test::toneLevel(talk, 440, 48000))
      << "the talk target gets the viewer's tone";
  EXPECT_EQ(device->talkFormat(), "share-1 16 48000 1");

  // The viewer renegotiates (as when it adds its microphone) and gets an answer.
  const auto again = viewer->offer(5s);
  ASSERT_TRUE(again);
  ASSERT_TRUE(publisher->SetRemoteOffer(*again));
  const auto renegotiated = events.wait("renegotiationAnswer", kSignalling);
  ASSERT_TRUE(renegotiated);
  EXPECT_TRUE(viewer->applyAnswer(renegotiated->sdp, kSignalling));

  device->preempt();
  EXPECT_EQ(events.count("talkPreempted"), 1);
  EXPECT_EQ(events.count("error"), 0);
  const size_t before = events.all().size();
  publisher->Stop();
  viewer->close();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(events.all().size(), before) << "nothing after the stop, not even a closed state";
  EXPECT_EQ(frames->calls().back(), "Stop(2027,share-1)");
}

// A viewer that answered without a microphone adds it later and offers, as the
// receiver does for talk: its sound comes on an m-line of its own and reaches the
// talk target.
TEST_F(PublisherWebRtcTest, AMicrophoneAddedByTheViewersOwnOfferReachesTheTalkTarget) {
  const auto viewer = rtc_test::TestViewer::create(*factory, false);
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(ConnectViewer(*publisher, events, *viewer, offer->sdp, kSignalling));
  auto device = std::make_shared<FakeTalkDevice>(calls, 7);
  ASSERT_TRUE(publisher->SetTalkTarget(device, 7, 0));

  ASSERT_TRUE(viewer->addMicrophone(*factory));
  const auto again = viewer->offer(5s);
  ASSERT_TRUE(again);
  ASSERT_TRUE(publisher->SetRemoteOffer(*again));
  const auto renegotiated = events.wait("renegotiationAnswer", kSignalling);
  ASSERT_TRUE(renegotiated);
  ASSERT_TRUE(viewer->applyAnswer(renegotiated->sdp, kSignalling));
  const auto until = std::chrono::steady_clock::now() + kSignalling;
  while (std::chrono::steady_clock::now() < until && device->talk().size() < 48000u / 4) {
    PumpCandidates(*publisher, events, *viewer);
    viewer->sendTone(1000, 20ms);
  }
  const std::vector<int16_t> talk = device->talk();
  EXPECT_GE(talk.size(), 48000u / 4) << "a quarter second of the viewer's sound at least";
  EXPECT_GT(rtc_test::toneLevel(talk, 1000, 48000), 0.05);
  EXPECT_EQ(events.count("error"), 0);
  publisher->Stop();
  viewer->close();
}

}  // namespace
}  // namespace page_share_test
