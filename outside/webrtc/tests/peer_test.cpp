// Two peers over loopback in the test's own network namespace: one sends pictures
// and sound as the page share's publisher does, the other answers VP8-only, decodes,
// talks back and renegotiates.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <numbers>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "netns_main.h"
#include "peer_steps.h"
#include "rtc/peer.h"
#include "test_viewer.h"

namespace rtc_test {
namespace {

using namespace std::chrono_literals;

// A 64 × 48 picture whose bright bar sits at column `x`.
void pushPicture(rtc::VideoSource& source, int x) {
  // Luma 16 is black and 235 white in video range, and chroma 128 is neutral, so the picture is a
  // white bar on black.
  std::vector<uint8_t> y(64 * 48, 16);
  std::vector<uint8_t> uv(32 * 24, 128);
  for (int row = 0; row < 48; ++row) {
    // The bar is eight columns wide and is cut at the right edge: x = 60 would paint columns 60 to
    // 63 instead of running into the next row.
    for (int col = x; col < x + 8 && col < 64; ++col) y[static_cast<size_t>(row * 64 + col)] = 235;
  }
  (void)source.pushFrame({64, 48, y.data(), 64, uv.data(), 32, uv.data(), 32});
}

// Runs one connection through its life: the publisher offers, the viewer answers, media flows both
// ways, then the viewer offers and the publisher answers. Each description is applied before the
// next step starts, since an answer can only be made or applied against an offer already in place.
TEST(RtcPeerTest, VideoReachesAVp8OnlyViewerAndItsSoundComesBack) {
  // The skip returns from the function it stands in, so the macro belongs in the test body itself,
  // ahead of anything that uses the network.
  RTC_REQUIRE_PRIVATE_NETWORK();
  const auto factory = rtc::makePeerFactory();
  ASSERT_NE(factory, nullptr);
  rtc::PeerConfig config;
  config.localAddresses = {"127.0.0.1"};
  const auto pc = factory->createPeerConnection(config);
  ASSERT_NE(pc, nullptr);
  auto sender = std::make_shared<Endpoint>();
  // Registered before the first description, so that no candidate or track can arrive without an
  // observer.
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
  // A failure arrives as "failed: ...", which cannot start with "v=0", so this one check also
  // catches a refused offer and prints its reason. rfind with position 0 matches at the very start
  // only.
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
  // Ends when both directions have delivered enough or the time is up; the expectations after the
  // loop then tell which direction fell short.
  while (std::chrono::steady_clock::now() < deadline && (viewer->frames() < 10 || sender->pcm->samples < 9600)) {
    // Candidates may turn up at any time while the connection is being made, so both sides are
    // drained on each round and not just once.
    for (const auto& c : sender->take()) (void)viewer->addCandidate(c);
    for (const auto& c : viewer->takeCandidates()) (void)pc->addIceCandidate(c.sdpMid, c.sdpMLineIndex, c.candidate);
    // Media is held back until the connection is up; until then the loop only passes candidates
    // and sleeps, so it does not spin.
    if (sender->connected) {
      pushPicture(*video, x);
      // The bar steps through 0, 4, ... 52 and then starts again at 0, because 56 % 56 is 0. At 52
      // it covers columns 52 to 59, so it is never cut, and successive pictures differ.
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
  // The answer is created inside the success callback because it needs the remote offer in place.
  // Both steps report to the same promise, and only one of the three outcomes can happen: an
  // answer, a failed answer or a refused offer.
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

  // Read before close(), while the connection still has its counters to tell.
  const rtc::PeerStats stats = pc->stats();
  EXPECT_GE(stats.videoFramesSent, 10u);
  EXPECT_GT(stats.audioBlocksDecoded, 0u);
  pc->close();
  viewer->close();
}

// The value of `key` in a video inbound report as an integer, or -1 when no such report has a
// number there. Checks for 0 or more therefore also prove that the value is present. Fractions are
// scaled by a thousand so that they survive the cast: a jitter of 0.5 seconds gives 500.
int64_t inboundVideo(const std::vector<rtc::StatsReport>& reports, const char* key) {
  for (const auto& report : reports) {
    const auto kind = report.values.find("kind");
    // A report without a kind is passed over before its iterator is read; the order of these
    // conditions matters.
    if (report.type != "inbound-rtp" || kind == report.values.end() ||
        kind->second != rtc::StatsValue(std::string("video"))) {
      continue;
    }
    const auto value = report.values.find(key);
    if (value == report.values.end()) return -1;
    if (const auto* n = std::get_if<int64_t>(&value->second)) return *n;
    if (const auto* d = std::get_if<double>(&value->second)) return static_cast<int64_t>(*d * 1000);
  }
  return -1;
}

// Plays whole 10 ms blocks in about real time, so the call blocks for roughly `ms`: 50 ms makes 5
// blocks, or 2400 samples, and 35 ms would make only 3. The caller keeps `sample` between calls,
// so the sine goes on where it stopped, without a jump in phase.
void pushTone(rtc::AudioSource& source, uint64_t& sample, std::chrono::milliseconds ms) {
  std::vector<int16_t> block(480);
  for (int64_t b = 0; b < ms.count() / 10; ++b) {
    for (auto& s : block) {
      s = static_cast<int16_t>(12000 * std::sin(2 * 3.141592653589793 * 440 * static_cast<double>(sample++) / 48000));
    }
    source.captureFrame(block.data(), 16, 48000, 1, block.size());
    std::this_thread::sleep_for(10ms);
  }
}

// The answering side restricts the picture to VP8 on the offer's transceiver, then
// adds its microphone and offers anew; the publisher answers and hears it. Its
// sender's track is replaced by none and back without a new offer.
TEST(RtcPeerTest, AnswererRestrictsToVp8ThenAddsItsMicrophoneByRenegotiation) {
  RTC_REQUIRE_PRIVATE_NETWORK();
  const auto factory = rtc::makePeerFactory();
  ASSERT_NE(factory, nullptr);
  const auto vp8 = factory->receiverCapabilities(rtc::MediaKind::video);
  ASSERT_EQ(vp8.size(), 1u);
  EXPECT_EQ(vp8[0].mimeType, "video/VP8");
  rtc::PeerConfig config;
  config.localAddresses = {"127.0.0.1"};
  const auto pc = factory->createPeerConnection(config);
  auto sender = std::make_shared<Endpoint>();
  pc->registerObserver(sender);
  const auto video = factory->createVideoSource("video");
  const auto audio = factory->createAudioSource("audio");
  ASSERT_TRUE(pc->addTrack(factory->createVideoTrack(video, "v"), {"s"}));
  ASSERT_TRUE(pc->addTrack(factory->createAudioTrack(audio, "a"), {"s"}));
  // The pictures' track was added before the sound's, and the transceiver order expected on the
  // other side rests on that.
  const std::string offer = awaitSdp(*pc, true);
  ASSERT_EQ(offer.rfind("v=0", 0), 0u) << offer;
  ASSERT_TRUE(awaitDescription(*pc, true, offer, "offer"));

  const auto rx = factory->createPeerConnection(config);
  auto receiver = std::make_shared<Endpoint>();
  rx->registerObserver(receiver);
  ASSERT_TRUE(awaitDescription(*rx, false, offer, "offer"));
  // The answering side has added no track of its own yet; these two transceivers come from the
  // remote offer, so it must be applied first.
  const auto transceivers = rx->transceivers();
  ASSERT_EQ(transceivers.size(), 2u);
  EXPECT_EQ(transceivers[0]->kind(), rtc::MediaKind::video);
  EXPECT_EQ(transceivers[1]->kind(), rtc::MediaKind::audio);
  // A codec of the other kind is refused, and the refusal must leave the transceiver usable for
  // the next call.
  EXPECT_FALSE(transceivers[0]->setCodecPreferences({{"audio/opus", 48000, 2}}));
  // Set before the answer is created, since the preferences decide which codecs the answer names.
  ASSERT_TRUE(transceivers[0]->setCodecPreferences(vp8));
  const std::string answer = awaitSdp(*rx, false);
  ASSERT_EQ(answer.rfind("v=0", 0), 0u) << answer;
  EXPECT_NE(answer.find("VP8/90000"), std::string::npos) << answer;
  ASSERT_TRUE(awaitDescription(*rx, true, answer, "answer"));
  ASSERT_TRUE(awaitDescription(*pc, false, answer, "answer"));

  // Hands each side's new candidates to the other. It can run as often as needed, because take()
  // empties the lists.
  const auto exchange = [&] {
    for (const auto& c : sender->take()) (void)rx->addIceCandidate(c.sdpMid, c.sdpMLineIndex, c.candidate);
    for (const auto& c : receiver->take()) (void)pc->addIceCandidate(c.sdpMid, c.sdpMLineIndex, c.candidate);
  };
  int x = 0;
  std::vector<int16_t> tone(480);
  for (size_t n = 0; n < tone.size(); ++n)
    tone[n] = static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 * double(n) / 48000));
  // Keeps media and candidates moving until `done` holds or the time is up. The condition is asked
  // once more at the end, so one that came true during the last round still counts.
  const auto pump = [&](const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kSignalling;
    while (std::chrono::steady_clock::now() < deadline && !done()) {
      exchange();
      pushPicture(*video, x);
      x = (x + 4) % 56;
      // Sound too, so that the bundle carries two inbound streams.
      for (int i = 0; i < 3; ++i) audio->captureFrame(tone.data(), 16, 48000, 1, tone.size());
      // Matches the sound just pushed: three blocks of 480 samples at 48 kHz are 30 ms.
      std::this_thread::sleep_for(30ms);
    }
    return done();
  };
  // Both streams must have arrived before the statistics are read, as the checks below expect an
  // inbound report for each kind.
  ASSERT_TRUE(pump([&] { return receiver->frames >= 10 && receiver->pcm->samples > 0; }));
  const auto remoteVideo = receiver->remote("video");
  ASSERT_NE(remoteVideo, nullptr);
  EXPECT_EQ(rx->connectionState(), rtc::PeerConnectionState::connected);
  const auto first = awaitStats(*rx);
  // Each inbound stream of the bundle has its own kind (the pictures' is not "audio").
  std::map<std::string, std::set<int64_t>> ssrcsByKind;
  for (const auto& report : first) {
    if (report.type != "inbound-rtp") continue;
    const auto kind = report.values.find("kind");
    const auto ssrc = report.values.find("ssrc");
    ASSERT_NE(kind, report.values.end());
    ASSERT_NE(ssrc, report.values.end());
    // A set, so two reports of the same SSRC count once, while a second stream filed under the
    // wrong kind raises the size to 2.
    ssrcsByKind[std::get<std::string>(kind->second)].insert(std::get<int64_t>(ssrc->second));
  }
  EXPECT_EQ(ssrcsByKind["video"].size(), 1u);
  EXPECT_EQ(ssrcsByKind["audio"].size(), 1u);
  EXPECT_GT(inboundVideo(first, "bytesReceived"), 0);
  EXPECT_GT(inboundVideo(first, "packetsReceived"), 0);
  EXPECT_GT(inboundVideo(first, "framesDecoded"), 0);
  EXPECT_GT(inboundVideo(first, "keyFramesDecoded"), 0);
  // Both numbers come from the same snapshot, so the comparison cannot be upset by frames arriving
  // between two reads.
  EXPECT_GE(inboundVideo(first, "framesReceived"), inboundVideo(first, "framesDecoded"));
  EXPECT_GE(inboundVideo(first, "jitter"), 0);
  // A disabled remote track hands its sinks nothing.
  remoteVideo->setEnabled(false);
  // Pictures already on their way may still land, so the baseline is taken after a pause.
  std::this_thread::sleep_for(200ms);
  const uint64_t frozen = receiver->frames;
  for (int i = 0; i < 10; ++i) {
    pushPicture(*video, x);
    std::this_thread::sleep_for(30ms);
  }
  // Ten more pictures were pushed over some 300 ms; one straggler is allowed for.
  EXPECT_LE(receiver->frames, frozen + 1);
  remoteVideo->setEnabled(true);

  // Talk: the microphone goes on the offer's audio m-line; the receiver offers.
  const auto microphone = factory->createAudioSource("microphone");
  const auto talk = rx->addTrack(factory->createAudioTrack(microphone, "talk"), {"talk"});
  ASSERT_NE(talk, nullptr);
  const std::string reoffer = awaitSdp(*rx, true);
  ASSERT_EQ(reoffer.rfind("v=0", 0), 0u) << reoffer;
  EXPECT_NE(reoffer.find("m=audio"), std::string::npos);
  // The roles are now swapped: the receiver offers and the publisher answers. The order stays the
  // same, with each description set locally by its maker and then remotely by the other side.
  ASSERT_TRUE(awaitDescription(*rx, true, reoffer, "offer"));
  ASSERT_TRUE(awaitDescription(*pc, false, reoffer, "offer"));
  const std::string reanswer = awaitSdp(*pc, false);
  ASSERT_EQ(reanswer.rfind("v=0", 0), 0u) << reanswer;
  ASSERT_TRUE(awaitDescription(*pc, true, reanswer, "answer")) << reoffer << "\n----\n" << reanswer;
  ASSERT_TRUE(awaitDescription(*rx, false, reanswer, "answer"));
  uint64_t sample = 0;
  // Compares the running total and not the rise since the call. The first use asks for 9600
  // samples, 200 ms of sound, which takes at least four rounds of 50 ms.
  const auto heard = [&](uint64_t samples) {
    const auto deadline = std::chrono::steady_clock::now() + kSignalling;
    while (std::chrono::steady_clock::now() < deadline && sender->pcm->samples < samples) {
      exchange();
      pushTone(*microphone, sample, 50ms);
    }
    return sender->pcm->samples >= samples;
  };
  ASSERT_TRUE(heard(9600)) << reoffer;
  // By none and back: the same sender, no new offer.
  ASSERT_TRUE(talk->replaceTrack(nullptr));
  EXPECT_EQ(talk->track(), nullptr);
  // Sound sent before the replacement may still be in the buffers; this stretch lets it play out
  // before the baseline is read.
  pushTone(*microphone, sample, 300ms);
  std::this_thread::sleep_for(300ms);
  const uint64_t silent = sender->pcm->samples;
  pushTone(*microphone, sample, 300ms);
  std::this_thread::sleep_for(300ms);
  // The 300 ms pushed since the baseline hold 14400 samples. A late remainder of up to 4800, or
  // 100 ms, passes, but a track that still flows does not.
  EXPECT_LE(sender->pcm->samples, silent + 4800) << "the replaced track still reaches the publisher";
  const auto microphone2 = factory->createAudioSource("microphone-2");
  const auto again = factory->createAudioTrack(microphone2, "talk-2");
  ASSERT_TRUE(talk->replaceTrack(again));
  EXPECT_EQ(talk->track(), again);
  const uint64_t before = sender->pcm->samples;
  pushTone(*microphone2, sample, 500ms);
  std::this_thread::sleep_for(200ms);
  // Of the 24000 samples in 500 ms, more than 9600 must arrive, which leaves room for a slow start
  // after the switch.
  EXPECT_GT(sender->pcm->samples, before + 9600) << "the new track does not reach the publisher";
  // A sender keeps its kind: one made for sound takes no picture track.
  EXPECT_FALSE(talk->replaceTrack(factory->createVideoTrack(video, "v2")));
  ASSERT_TRUE(rx->removeTrack(talk));
  EXPECT_FALSE(rx->removeTrack(talk));
  // Null was accepted while the sender was in use, so this refusal comes from its removal.
  EXPECT_FALSE(talk->replaceTrack(nullptr));
  pc->close();
  rx->close();
  EXPECT_EQ(rx->connectionState(), rtc::PeerConnectionState::closed);
}

TEST(RtcPeerTest, ClosedConnectionRefusesAndCallsNothingBack) {
  RTC_REQUIRE_PRIVATE_NETWORK();
  const auto factory = rtc::makePeerFactory();
  ASSERT_NE(factory, nullptr);
  const auto pc = factory->createPeerConnection({});
  ASSERT_NE(pc, nullptr);
  pc->close();
  // Closing twice must do no harm.
  pc->close();
  // A plain string with no wait: the failure callback has to run before createOffer returns, or
  // the check below would still read "none".
  std::string failure = "none";
  pc->createOffer(
      {}, [&](const std::string&, const std::string&) { failure = "offered"; },
      [&](const std::string& m) { failure = m; });
  EXPECT_EQ(failure, "closed");
  EXPECT_FALSE(pc->addIceCandidate("0", 0, "candidate:1 1 UDP 1 127.0.0.1 9 typ host"));
  EXPECT_FALSE(pc->addTrack(factory->createVideoTrack(factory->createVideoSource("v"), "v"), {}));
}

// Lines may end in CRLF or a bare LF. Refused are an empty text, a malformed line, lines out of
// order, a missing origin line and the type "rollback".
TEST(RtcSessionDescriptionTest, RefusesTextsThatAreNoDescription) {
  const struct {
    const char* type;
    const char* sdp;
    bool parses;
    // The line the parser is expected to blame, without its line ending. It stays empty where no
    // single line is at fault, as with a missing origin line.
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
    // A fresh error for each case, so that nothing is carried over from the one before.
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
