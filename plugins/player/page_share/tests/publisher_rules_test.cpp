// The publisher's rules over a scripted WebRTC layer: start failures, descriptions,
// the early-candidate queue, states, the frame source, stop, and the two sound paths.
#include <gtest/gtest.h>

#include "fake_peers.h"
#include "page_share/page_share_native_webrtc_publisher.h"
#include "page_share/session_description_text.h"
#include "page_share_fakes.h"
#include "stdout_capture.h"

namespace page_share_test {
namespace {

using app_player_desktop::PageShareNativeWebRtcPublisher;
using namespace std::chrono_literals;

// GoogleTest builds a new fixture for each test, so scripts and logs do not leak between them. The
// publisher is declared last and so destroyed first among the members, while the event log and the
// call log that its callbacks may use still exist.
class PublisherRulesTest : public testing::Test {
 protected:
  // Only builds the publisher. A test calls Start itself, which leaves room to change the scripts
  // of the fakes before.
  std::shared_ptr<PageShareNativeWebRtcPublisher> make(int32_t fps = 30) {
    publisher = std::make_shared<PageShareNativeWebRtcPublisher>(
        peers, player::PublisherSettings{"s1", 2027, 640, 360, fps, 1500000}, events.callback(), frames,
        rtc::PeerConfig{});
    return publisher;
  }
  std::shared_ptr<rtc::PeerObserver> observer() { return peers->observer(); }

  std::shared_ptr<FakePeerFactory> peers = std::make_shared<FakePeerFactory>();
  std::shared_ptr<FakeFrames> frames = std::make_shared<FakeFrames>();
  EventLog events;
  playertest::CallLog calls;
  std::shared_ptr<PageShareNativeWebRtcPublisher> publisher;
};

// A lone CR or LF at the end is completed rather than added to: "v=0\n" becomes "v=0\r\n", not
// "v=0\n\r\n". Line ends inside the text stay as they are, and an empty text becomes a bare CRLF.
TEST(SessionDescriptionTextTest, EndsInExactlyOneCrLf) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"v=0\r\n", "v=0\r\n"},       {"v=0\n", "v=0\r\n"}, {"v=0\r", "v=0\r\n"},
      {"v=0", "v=0\r\n"},           {"", "\r\n"},         {"v=0\ns=-\r\n", "v=0\ns=-\r\n"},
      {"v=0\ns=-", "v=0\ns=-\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(app_player_desktop::WithCrLfEnd(c.in), c.out) << c.in;
}

// The cut runs from the quoted line to the last ", description=", because the quoted line is
// foreign text and may hold that marker itself, as in the second case. With no marker at all,
// everything from the line on goes. Errors that quote no line pass unchanged.
TEST(SessionDescriptionTextTest, ALoggedErrorLeavesTheQuotedLineOut) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"parse_session_description_failed: line=a=ice-pwd:S3cr3t, description=control character",
       "parse_session_description_failed, description=control character"},
      {"parse_session_description_failed: line=a=x:, description=y, description=not a type=value line",
       "parse_session_description_failed, description=not a type=value line"},
      {"parse_session_description_failed: line=a=fingerprint:sha-256 AB", "parse_session_description_failed"},
      {"parse_session_description_failed, description=no origin line",
       "parse_session_description_failed, description=no origin line"},
      {"set_remote_description_failed", "set_remote_description_failed"},
  };
  for (const auto& c : cases) EXPECT_EQ(app_player_desktop::WithoutDescriptionLine(c.in), c.out) << c.in;
}

TEST_F(PublisherRulesTest, EveryFailedCreationClosesEmitsItsCodeAndKeepsNothing) {
  const struct {
    FailAt failAt;
    const char* code;
    // False only where the peer connection itself could not be made, since then there is nothing
    // to close. From the video source on, a connection exists and has to be closed by the failing
    // start.
    bool closes;
  } cases[] = {
      {FailAt::peer, "create_peer_connection_failed", false},
      {FailAt::videoSource, "create_video_source_failed", true},
      {FailAt::videoTrack, "create_video_track_failed", true},
      {FailAt::audioSource, "create_audio_track_failed", true},
      {FailAt::audioTrack, "create_audio_track_failed", true},
      {FailAt::addVideo, "add_video_transceiver_failed", true},
      {FailAt::addAudio, "add_audio_track_failed", true},
  };
  for (const auto& c : cases) {
    // A new fake for each case, so that a "close" in its log can only come from this start.
    peers = std::make_shared<FakePeerFactory>();
    peers->script.failAt = c.failAt;
    EventLog log;
    auto p = std::make_shared<PageShareNativeWebRtcPublisher>(
        peers, player::PublisherSettings{"s1", 2027, 640, 360, 30, 1500000}, log.callback(), frames, rtc::PeerConfig{});
    EXPECT_FALSE(p->Start()) << c.code;
    // Compares the whole list, so a second error or an offer after the failure would fail here
    // too.
    ASSERT_EQ(log.types(), std::vector<std::string>{"error"}) << c.code;
    EXPECT_EQ(log.all()[0].error, c.code);
    EXPECT_EQ(log.all()[0].sessionId, "s1");
    const bool closed = std::find(peers->log.begin(), peers->log.end(), "close") != peers->log.end();
    EXPECT_EQ(closed, c.closes) << c.code;
    // Before an answer a live publisher queues candidates and returns true, so false here shows
    // that the connection was let go.
    EXPECT_FALSE(p->AddRemoteCandidate("candidate:1", "0", 0)) << "a failed start keeps no connection";
  }
}

TEST_F(PublisherRulesTest, StartOffersToReceiveSoundOnlyAndEmitsTheOffer) {
  ASSERT_TRUE(make()->Start());
  // Both tracks have to be added before the offer is made, or the offer would not describe them.
  // The flags concern receiving: sound comes back from the viewer, video does not.
  EXPECT_EQ(peers->log, (std::vector<std::string>{"addTrack video", "addTrack audio", "createOffer audio=1 video=0",
                                                  "setLocal offer"}));
  // No waiting time is needed: the scripted layer has already reported its result by the time
  // Start returns.
  const auto offer = events.wait("offer", 0ms);
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->sdp, kValidSdp);
  EXPECT_EQ(offer->sessionId, "s1");
}

TEST_F(PublisherRulesTest, LibraryMessagesReplaceTheCodes) {
  const struct {
    bool failOffer;
    const char* message;
    const char* expected;
  } cases[] = {
      {true, "", "create_offer_failed"},
      {true, "no codecs", "no codecs"},
  };
  for (const auto& c : cases) {
    peers = std::make_shared<FakePeerFactory>();
    peers->script.failOffer = c.failOffer;
    peers->script.failMessage = c.message;
    EventLog log;
    auto p = std::make_shared<PageShareNativeWebRtcPublisher>(peers, player::PublisherSettings{"s1", 1, 2, 2, 30, 1},
                                                              log.callback(), frames, rtc::PeerConfig{});
    // Start reports only whether the connection and its tracks were set up. A failure to make the
    // offer comes as an event, so the result is still true here.
    EXPECT_TRUE(p->Start());
    const auto error = log.wait("error", 0ms);
    ASSERT_TRUE(error);
    // The library's message wins when there is one, and the publisher's own code fills in for an
    // empty message.
    EXPECT_EQ(error->error, c.expected);
  }
}

TEST_F(PublisherRulesTest, AnUnparsableOfferOrAnswerIsOneParseError) {
  peers->script.offerText = "garbage";
  // The start succeeds although the offer text is useless; the viewer's side learns of it by the
  // error event, and no offer goes out.
  ASSERT_TRUE(make()->Start());
  auto error = events.wait("error", 0ms);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->error.rfind("parse_session_description_failed: line=garbage", 0), 0u) << error->error;
  EXPECT_EQ(events.count("offer"), 0);

  EXPECT_FALSE(publisher->SetRemoteAnswer("not an answer"));
  EXPECT_EQ(events.count("error"), 2);
  EXPECT_EQ(events.all().back().error.rfind("parse_session_description_failed", 0), 0u);
  // The event quotes the viewer's bad line; the plugin's log line does not.
  {
    StdoutCapture log;
    // The control character \x01 sits on the password line, so that this is the line the parser
    // rejects and quotes. The capture has to be open before the call and is read only once
    // finished.
    EXPECT_FALSE(publisher->SetRemoteAnswer("v=0\r\na=ice-pwd:S3cr3tPassw0rd\x01\r\n"));
    const std::string written = log.finish();
    EXPECT_NE(events.all().back().error.find("S3cr3tPassw0rd"), std::string::npos);
    EXPECT_NE(written.find("error session=s1 detail=parse_session_description_failed, description=control character"),
              std::string::npos)
        << written;
    EXPECT_EQ(written.find("S3cr3tPassw0rd"), std::string::npos) << written;
  }
  EXPECT_FALSE(publisher->SetRemoteAnswer(""));
  EXPECT_FALSE(publisher->SetRemoteOffer(""));
  // The three are the garbage offer, "not an answer" and the password line. The two empty texts
  // return false and add nothing.
  EXPECT_EQ(events.count("error"), 3) << "an empty text is refused without an event";
}

TEST_F(PublisherRulesTest, TheNewestSixtyFourEarlyCandidatesGoInOrderBeforeAnswerApplied) {
  ASSERT_TRUE(make()->Start());
  EXPECT_FALSE(publisher->AddRemoteCandidate("", "0", 0));
  // One more than the queue holds: c0 to c64 are 65 candidates, so c0 is pushed out when c64
  // arrives. The call still returns true, as the new candidate was taken.
  for (int i = 0; i < 65; ++i) EXPECT_TRUE(publisher->AddRemoteCandidate("c" + std::to_string(i), "0", i % 2));
  peers->log.clear();
  // The answer is passed without its last two characters and has to be accepted all the same.
  ASSERT_TRUE(publisher->SetRemoteAnswer(std::string(kValidSdp).substr(0, std::string(kValidSdp).size() - 2)));
  // One entry for the remote answer and 64 for the queue. Candidates follow the description, as
  // WebRTC refuses them without one. The first left is c1 with index 1 % 2 = 1, the last c64 with
  // index 0.
  ASSERT_EQ(peers->log.size(), 65u);
  EXPECT_EQ(peers->log[0], "setRemote answer");
  EXPECT_EQ(peers->log[1], "candidate c1 1");
  EXPECT_EQ(peers->log[64], "candidate c64 0");
  EXPECT_EQ(events.types().back(), "answerApplied");
  EXPECT_TRUE(publisher->AddRemoteCandidate("late", "0", 0));
  EXPECT_EQ(peers->log.back(), "candidate late 0") << "after the answer a candidate goes at once";
}

TEST_F(PublisherRulesTest, ARenegotiationOfferIsAnswered) {
  ASSERT_TRUE(make()->Start());
  ASSERT_TRUE(publisher->SetRemoteAnswer(kValidSdp));
  peers->log.clear();
  ASSERT_TRUE(publisher->SetRemoteOffer(kValidSdp));
  // The remote offer has to be set before an answer can be created, and the answer is set locally
  // before it is sent out.
  EXPECT_EQ(peers->log, (std::vector<std::string>{"setRemote offer", "createAnswer", "setLocal answer"}));
  const auto answer = events.wait("renegotiationAnswer", 0ms);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->sdp, kValidSdp);
  peers->script.failRemote = true;
  // The result is true because the text itself could be parsed. That the library then refuses it
  // is known only from its callback and is reported as an event.
  ASSERT_TRUE(publisher->SetRemoteOffer(kValidSdp));
  EXPECT_EQ(events.all().back().error, "set_remote_offer_failed");
}

TEST_F(PublisherRulesTest, StatesAreNamedAndTheFrameSourceStartsOnceAtConnected) {
  // The fake turns down the first start of the frame source and accepts the next.
  frames->refuse = 1;
  ASSERT_TRUE(make()->Start());
  const auto o = observer();
  ASSERT_NE(o, nullptr);
  o->onIceConnectionState(rtc::IceConnectionState::completed);
  o->onIceConnectionState(rtc::IceConnectionState::disconnected);
  o->onConnectionState(rtc::PeerConnectionState::connecting);
  o->onConnectionState(rtc::PeerConnectionState::connected);  // refused: error, tried again later
  // The error is the last event, so the connected state was emitted before the frame source was
  // tried.
  EXPECT_EQ(events.all().back().error, "start_i420_frame_source_failed");
  o->onConnectionState(rtc::PeerConnectionState::disconnected);
  o->onConnectionState(rtc::PeerConnectionState::connected);
  // The source is running by now, so this repeated state is passed on but starts nothing.
  o->onConnectionState(rtc::PeerConnectionState::connected);
  std::vector<std::string> states;
  for (const auto& e : events.all()) {
    // Offers and errors carry no state and are left out, which leaves both kinds of state in the
    // order they came.
    if (!e.state.empty()) states.push_back(e.type + ":" + e.state);
  }
  EXPECT_EQ(states,
            (std::vector<std::string>{"iceState:completed", "iceState:disconnected", "connectionState:connecting",
                                      "connectionState:connected", "connectionState:disconnected",
                                      "connectionState:connected", "connectionState:connected"}));
  // Three times connected gives two starts: the refused one and its retry. A refusal must not
  // count as started, or the page would stay without frames.
  EXPECT_EQ(frames->calls(), (std::vector<std::string>{"Start(2027,s1,640,360,30)", "Start(2027,s1,640,360,30)"}));
}

TEST_F(PublisherRulesTest, FramesShorterThanTheirSizeAreDropped) {
  ASSERT_TRUE(make()->Start());
  observer()->onConnectionState(rtc::PeerConnectionState::connected);
  const auto push = frames->frameCallback();
  ASSERT_TRUE(push);
  push("s1", std::vector<uint8_t>(4 * 2 + 2 * 2, 0), 0, 4, 2);  // 4 × 2: 8 + 2 × 2
  // One byte short of the 12 that 4 × 2 needs: 8 for luma and 2 for each of the two chroma planes.
  push("s1", std::vector<uint8_t>(11, 0), 0, 4, 2);
  // A frame goes out in its own size, not in the 640 × 360 of the settings. Here 1278 × 718 × 3 /
  // 2 makes 1376406 bytes, just enough.
  push("s1", std::vector<uint8_t>(1278 * 718 * 3 / 2, 0), 0, 1278, 718);
  EXPECT_EQ(publisher->submittedFrames(), 2u);
  EXPECT_EQ(peers->video->sizes, (std::vector<std::pair<int32_t, int32_t>>{{4, 2}, {1278, 718}}));
}

TEST_F(PublisherRulesTest, StopIsSilentIdempotentAndEndsEverything) {
  auto device = std::make_shared<FakeTalkDevice>(calls, 7);
  ASSERT_TRUE(make()->Start());
  // Both sound paths and the frame source are set up first, so that the stop has something to undo
  // in all three.
  ASSERT_TRUE(publisher->SetListeningTarget(device, 7, 0));
  ASSERT_TRUE(publisher->SetTalkTarget(device, 7, 0));
  observer()->onConnectionState(rtc::PeerConnectionState::connected);
  (void)calls.Take();
  const size_t before = events.all().size();
  publisher->Stop();
  publisher->Stop();
  // The two calls appear once although Stop ran twice: the second finds nothing left to undo.
  EXPECT_EQ(calls.Take(), (std::vector<std::string>{"RemoveAudioListener(s1)", "ReleaseTalk(s1)"}));
  EXPECT_EQ(frames->calls().back(), "Stop(2027,s1)");
  EXPECT_EQ(std::count(peers->log.begin(), peers->log.end(), "close"), 1);
  // Nothing after the stop: no state, no candidate, no refusal.
  observer()->onConnectionState(rtc::PeerConnectionState::closed);
  // After the stop these entry points return false without an error event, and a stopped publisher
  // can't be started again.
  EXPECT_FALSE(publisher->Start());
  EXPECT_FALSE(publisher->SetRemoteAnswer(kValidSdp));
  EXPECT_FALSE(publisher->SetRemoteOffer(kValidSdp));
  EXPECT_FALSE(publisher->AddRemoteCandidate("c", "0", 0));
  EXPECT_FALSE(publisher->SetTalkTarget(device, 7, 0));
  EXPECT_FALSE(publisher->SetListeningTarget(device, 7, 0));
  EXPECT_EQ(events.all().size(), before);
  // The refused targets did not even reach the device, so no listener or talk is left behind that
  // nobody would release.
  EXPECT_TRUE(calls.Take().empty());
}

TEST_F(PublisherRulesTest, DeviceSoundGoesOutInTenMillisecondChunksOfMono) {
  auto device = std::make_shared<FakeTalkDevice>(calls, 7);
  ASSERT_TRUE(make()->Start());
  ASSERT_TRUE(publisher->SetListeningTarget(device, 7, 2));
  const auto listener = device->listener();
  ASSERT_TRUE(listener);
  // Takes the blocks out while reading them, under the lock that guards them, so that a row of the
  // table sees only what its own sound produced. "8000x80" is 80 samples at 8000 Hz.
  const auto blocks = [&] {
    std::lock_guard<std::mutex> lock(peers->audio->mutex);
    std::vector<std::string> out;
    for (const auto& b : peers->audio->blocks)
      out.push_back(std::to_string(b.rate) + "x" + std::to_string(b.samples.size()));
    peers->audio->blocks.clear();
    return out;
  };
  std::vector<int16_t> samples(480, 1);
  // The rows build on each other and can't be reordered, because an incomplete chunk is kept for
  // the next call. A chunk is a hundredth of the rate: 320 samples at 8000 Hz make four of 80, and
  // 100 make one with 20 left over. At 50 Hz the division gives 0, which must not be taken as a
  // chunk size.
  const struct {
    size_t count;
    int32_t rate;
    int32_t channels;
    std::vector<std::string> sent;
  } cases[] = {
      {320, 8000, 1, {"8000x80", "8000x80", "8000x80", "8000x80"}},
      {100, 8000, 1, {"8000x80"}},     // 20 wait
      {60, 8000, 1, {"8000x80"}},      // 20 + 60
      {70, 8000, 1, {}},               // 70 wait
      {160, 16000, 1, {"16000x160"}},  // the 8000 Hz rest is dropped
      {320, 16000, 2, {}},             // stereo is not forwarded
      {0, 16000, 1, {}},
      {50, 50, 1, {}},  // no 10 ms chunk below 100 Hz
  };
  for (const auto& c : cases) {
    listener(samples.data(), c.count, c.rate, c.channels);
    EXPECT_EQ(blocks(), c.sent) << c.count << " at " << c.rate;
  }
  // An empty device with -1 for both numbers clears the target. The test still holds the old
  // listener, as a device thread might in the middle of a call.
  ASSERT_TRUE(publisher->SetListeningTarget(nullptr, -1, -1));
  // 60 samples are below the 80 of a chunk at 8000 Hz, so nothing goes out.
  listener(samples.data(), 60, 8000, 1);  // the old listener's sound after the clear: accumulates afresh
  EXPECT_TRUE(blocks().empty());
}

TEST_F(PublisherRulesTest, ListeningAndTalkTargetsMoveAsTheDeviceAllows) {
  auto a = std::make_shared<FakeTalkDevice>(calls, 7);
  auto b = std::make_shared<FakeTalkDevice>(calls, 8);
  ASSERT_TRUE(make()->Start());
  // The steps share one publisher and run in order. A change of channel on the same device removes
  // the listener before it adds the new one, the same talk target again makes no calls, and
  // another device gets the talk only after the old one is released.
  const struct {
    std::function<bool()> call;
    bool result;
    std::vector<std::string> calls;
  } steps[] = {
      {[&] { return publisher->SetListeningTarget(a, 7, 0); }, true, {"AddAudioListener(s1,0)"}},
      {[&] { return publisher->SetListeningTarget(a, 7, 1); },
       true,
       {"RemoveAudioListener(s1)", "AddAudioListener(s1,1)"}},
      {[&] { return publisher->SetListeningTarget(nullptr, -1, -1); }, true, {"RemoveAudioListener(s1)"}},
      {[&] { return publisher->SetTalkTarget(a, 7, 0); }, true, {"AcquireTalk(s1)"}},
      {[&] { return publisher->SetTalkTarget(a, 7, 0); }, true, {}},
      {[&] { return publisher->SetTalkTarget(b, 8, 0); }, true, {"ReleaseTalk(s1)", "AcquireTalk(s1)"}},
      {[&] { return publisher->SetTalkTarget(nullptr, -1, -1); }, true, {"ReleaseTalk(s1)"}},
      {[&] {
         // Set inside the step and not before the table, since an earlier step needs this device
         // to accept. A refused target is not remembered, so clearing it next releases nothing.
         b->acceptTalk = false;
         return publisher->SetTalkTarget(b, 8, 0);
       },
       false,
       {"AcquireTalk(s1)"}},
      {[&] { return publisher->SetTalkTarget(nullptr, -1, -1); }, true, {}},  // the refusal left none
      {[&] {
         // The same for listening: after the refusal the last step clears the target without a
         // RemoveAudioListener.
         b->acceptListener = false;
         return publisher->SetListeningTarget(b, 8, 0);
       },
       false,
       {"AddAudioListener(s1,0)"}},
      {[&] { return publisher->SetListeningTarget(nullptr, -1, -1); }, true, {}},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_EQ(steps[i].call(), steps[i].result) << "step " << i;
    // Taking the calls also empties the log, so a step is compared with its own calls only.
    EXPECT_EQ(calls.Take(), steps[i].calls) << "step " << i;
  }
}

TEST_F(PublisherRulesTest, ViewerSoundReachesTheTalkTargetUntilTheLocalUserTakesIt) {
  auto device = std::make_shared<FakeTalkDevice>(calls, 7);
  ASSERT_TRUE(make()->Start());
  auto remote = std::make_shared<FakeTrack>("audio");
  observer()->onTrack(std::make_shared<FakeTrack>("video"));
  observer()->onTrack(remote);
  ASSERT_EQ(remote->sinks.size(), 1u);
  // The track holds its sinks weakly. Locking one here lets the test feed it sound as the library
  // would.
  const auto sink = remote->sinks[0].lock();
  // 480 samples are 10 ms of mono at 48000 Hz.
  std::vector<int16_t> pcm(480, 3);
  sink->onAudioData(pcm.data(), 16, 48000, 1, 480);  // no talk target: dropped
  ASSERT_TRUE(publisher->SetTalkTarget(device, 7, 0));
  sink->onAudioData(pcm.data(), 16, 48000, 1, 480);
  // 480 and not 960: the block that came before there was a talk target was dropped, not kept for
  // later.
  EXPECT_EQ(device->talkSamples(), 480u);
  EXPECT_EQ(device->talkFormat(), "s1 16 48000 1");
  (void)calls.Take();
  device->preempt();
  // The repeated preemption must not emit a second event, as the count below checks.
  device->preempt();
  sink->onAudioData(pcm.data(), 16, 48000, 1, 480);
  // Still the 480 from before, so the block after the preemption did not reach the device.
  EXPECT_EQ(device->talkSamples(), 480u);
  EXPECT_EQ(events.count("talkPreempted"), 1);
  // The talk already belongs to the local user, and a release now could take it from them.
  EXPECT_TRUE(calls.Take().empty()) << "a preempted owner does not release";
  observer()->onTrackRemoved(remote);
  // The sink has to be taken off the track when the track goes, and exactly once.
  EXPECT_EQ(remote->removed, 1);
}

}  // namespace
}  // namespace page_share_test
