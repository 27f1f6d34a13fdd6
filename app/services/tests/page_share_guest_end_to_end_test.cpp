// The receiver end to end in one process, in a network namespace of the test's own: the
// real guest service and its real media session (the WebRTC layer, the sound devices on
// a JACK dummy server) join a share of the real LAN host over a real share service,
// whose publisher is a publisher end of the same WebRTC layer sending a moving picture
// and a tone.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/fake_clock.h"
#include "core/kv_store.h"
#include "core/secret_protector.h"
#include "crash_report.h"
#include "jack_sound_fixture.h"
#include "netns_main.h"
#include "page_share/mdns/page_share_mdns_names.h"
#include "page_share/page_share_audio_desk.h"
#include "page_share/page_share_lan_crypto.h"
#include "page_share/page_share_lan_host_environment.h"
#include "page_share/page_share_lan_host_service.h"
#include "page_share/page_share_media_host_service.h"
#include "page_share/page_share_session_service.h"
#include "page_share_guest_known_browse.h"
#include "page_share_guest_test_ends.h"
#include "page_share_session_fixture.h"
#include "peer_steps.h"
#include "process_temp_folder.h"
#include "rtc/audio_devices.h"
#include "rtc/peer.h"
#include "services/page_share_guest/page_share_guest_media_service.h"
#include "services/page_share_guest/page_share_guest_service.h"
#include "test_viewer.h"

namespace services {
namespace {

using guest_test::announcementOf;
using guest_test::KnownBrowse;
using guest_test::kToneHz;
using guest_test::pcmOf;
using guest_test::Receiver;
using guest_test::Sender;
using guest_test::SoundRecorder;
using guest_test::toneLevelOf;

using namespace std::chrono_literals;
using page_share::Json;
using page_share::PageShareCheck;
using page_share::PageShareJoinResult;
using page_share::PageShareJoinStatus;
using page_share::PageShareLanEndpoint;
using page_share::PageSharePublicSummary;
namespace mdns = page_share::mdns;

// Drives a receiver and a sender that live in one process through joining, watching, listening,
// talking, stalling and leaving. Both ends advance only while the test waits: pump turns the Qt
// event loop and moves the share world's clock with it, so a blocking wait would stop them both.
// The sender's approvals are given from inside those waits. The JACK fixture belongs to main and
// is shared by the tests, so SetUp resets its tone and its recording before each one.
testsupport::JackSoundFixture* gJack = nullptr;
// Stays null when the sound server started, and also when it was not tried outside the private
// network. SetUp therefore has to check the network first.
std::string* gJackError = nullptr;

class GuestEndToEndTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!rtc_test::insidePrivateNetwork()) GTEST_SKIP() << "no private network namespace";
    // The message is evaluated only when the assertion fails, so the null pointer of the good case
    // is not dereferenced.
    ASSERT_EQ(gJackError, nullptr) << *gJackError;
    // The sound server outlives a single test, so a tone fed by the talk test, or sound recorded
    // earlier, would otherwise leak into the next reading.
    gJack->feedTone(0);
    gJack->clearRecording();
    factory = rtc::makePeerFactory();
    ASSERT_NE(factory, nullptr);
    // The sender comes before the receiver because the browse callback below looks into it
    // whenever the receiver starts a browse.
    sender = std::make_unique<Sender>(factory);
    // The browse knows the sender's announcement once its host runs.
    auto browse = [this](mdns::MdnsBrowser::Handlers, std::string*) {
      // Built anew for each browse, so a browse started before the first share finds nothing and a
      // later one finds the sender.
      std::vector<mdns::MdnsService> known;
      if (sender->host) known.push_back(announcementOf(sender->endpoint));
      return std::unique_ptr<PageShareGuestBrowse>(std::make_unique<KnownBrowse>(known));
    };
    // The list query succeeds with no shares. The tests hand the summary or the invite code to the
    // join themselves and do not depend on the list.
    auto noList = [](PageShareLanEndpoint) -> QCoro::Task<PageShareGuestPublicListAnswer> {
      co_return PageShareGuestPublicListAnswer::success({});
    };
    receiver = std::make_unique<Receiver>(factory, browse, noList);
  }
  // Runs also after a skipped or failed SetUp, when there may be no receiver yet. The receiver is
  // shut down and destroyed first because settleTask pumps with the sender's clock and publisher.
  void TearDown() override {
    if (receiver) (void)settleTask(receiver->service->shutdown());
    receiver.reset();
    sender.reset();
  }

  // Runs the event loop with the share world's clock kept near real time, handing the
  // publisher's candidates on, until `done` or `limit`.
  bool pump(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    // The limit is real time, not the fake clock's, so a wait ends even if the share world makes
    // no progress.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline && !done()) {
      // The publisher exists only while the sender serves a receiver. Candidates turn up over
      // time, so they are passed on in every round and not just once.
      if (sender->publisher) sender->publisher->trickle();
      // The time spent is measured and not assumed to be 10 ms: a round that takes 37 ms moves the
      // share world by 37 ms, which keeps its timers in step with the media's real time.
      const auto before = std::chrono::steady_clock::now();
      QTest::qWait(10);
      sender->world.clock.advance(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before));
    }
    // The condition is asked once more, so one that came true in the last round still counts. A
    // predicate with side effects must therefore bear being called again after it has returned
    // true.
    return done();
  }
  bool settleTask(QCoro::Task<void>&& task) {
    // On the heap and shared with the callback, because the task may finish after the 20 s have
    // run out and this call has returned.
    auto finished = std::make_shared<bool>(false);
    std::move(task).then([finished] { *finished = true; });
    return pump([&] { return *finished; }, 20s);
  }
  // Starts a task without waiting for it. The slot stays empty until the task ends, and the caller
  // has to pump for that; the callback shares the slot, so a late result still has somewhere to
  // go.
  template <typename T>
  std::shared_ptr<std::optional<T>> start(QCoro::Task<T>&& task) {
    auto slot = std::make_shared<std::optional<T>>();
    std::move(task).then([slot](T value) { *slot = std::move(value); });
    return slot;
  }

  // Approves the sender's newest join notice, if any.
  void approveJoins() {
    if (sender->world.notices.empty()) return;
    // Copied before the list is cleared, since a reference into it would dangle in the approval
    // below.
    const auto notice = sender->world.notices.back();
    sender->world.notices.clear();
    (void)testsupport::awaitTask(
        sender->world.service->resolvePendingReceiver(true, notice.receiverId, notice.sessionId));
  }
  // Runs `join` with the sender approving when asked; true once it is accepted and the
  // pictures show.
  bool joinedBy(QCoro::Task<PageShareJoinResult>&& join) {
    auto joined = start(std::move(join));
    if (!pump(
            [&] {
              // Approval is given from within the wait: the join cannot end without it where the
              // sender asks, and the moment of the request is not known in advance.
              approveJoins();
              return joined->has_value();
            },
            30s))
      return false;
    // Only records the mismatch. A join that ended otherwise still goes on to the wait for
    // pictures, which then decides the result.
    EXPECT_EQ((*joined)->status, PageShareJoinStatus::accepted);
    return pump([&] { return receiver->media->renderer().framesRendered() >= 10; }, 30s);
  }
  bool joinApproved(const page_share::PageShareSession& shared) {
    return joinedBy(receiver->service->joinPublicShare(sender->summaryOf(shared), std::nullopt));
  }

  // Pauses the publisher's pictures (its sound goes on): the media stalls, and the
  // reconnection joins again and shows pictures.
  void stallAndRejoin(const page_share::PageShareSession& shared) {
    // Waits for a diagnostics reading with received bytes, so that the pause below interrupts a
    // flow already seen to be running.
    ASSERT_TRUE(pump([&] { return receiver->media->diagnostics.value().bytesReceived.value_or(0) > 0; }, 5s));
    // Kept from before the stall to show later that the same receiver came back and not a second
    // one.
    const std::string firstReceiver = *sender->world.session(shared.sessionId).receiverId;
    sender->publisher->camera->pause(true);
    const auto pausedAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(pump([&] { return receiver->media->diagnostics.value().mediaStalled; }, 15s)) << "no stall";
    // Lower bound of the stall detection; the 15 s of the wait above are the upper one. A stall
    // reported sooner would turn a short hiccup into a reconnection.
    EXPECT_GE(std::chrono::steady_clock::now() - pausedAt, 2s) << "stalled before three polls without progress";
    ASSERT_TRUE(pump([&] { return receiver->service->state().lastErrorCode.value() == "media_reconnecting"; }, 5s));

    // Both conditions are needed: the second publisher start shows that the sender accepted a new
    // join, and the connected state shows that the receiver finished it. Approval is included in
    // case the sender asks again.
    const auto rejoined = [&] {
      approveJoins();
      return sender->publisherStarts == 2 &&
             receiver->service->state().joinState.value() == PageShareGuestJoinState::connected;
    };
    ASSERT_TRUE(pump(rejoined, 30s)) << "no reconnection join; last error "
                                     << receiver->service->state().lastErrorCode.value().value_or("none");
    EXPECT_EQ(sender->world.session(shared.sessionId).receiverId, std::optional<std::string>(firstReceiver));
    // The counter goes on from the first connection, so new pictures are counted from here: with
    // 45 rendered so far, the wait ends at 55.
    const uint64_t before = receiver->media->renderer().framesRendered();
    EXPECT_TRUE(pump([&] { return receiver->media->renderer().framesRendered() >= before + 10; }, 20s));
    EXPECT_EQ(receiver->media->state.value(), PageShareGuestMediaState::connected);
    // The new connection must also clear the stall mark.
    EXPECT_FALSE(receiver->media->diagnostics.value().mediaStalled);
  }

  // The share's cell as the receiver knows it.
  std::optional<page_share::PageShareDeviceTarget> receivedCell() {
    // The cells arrive as a message of their own and may come after the join has been answered.
    // Empty after 10 s without one.
    if (!pump([&] { return !receiver->service->state().deviceTargets.value().empty(); }, 10s)) return std::nullopt;
    return receiver->service->state().deviceTargets.value().front();
  }
  // Asks for `kind` on `cell` and has the sender approve it; the switch's answer.
  std::optional<bool> approvedAudio(QCoro::Task<bool>&& request, const page_share::PageShareSession& shared) {
    // The request waits for the sender's consent, so it is started first, then its notice is
    // awaited and approved, and only then its answer is collected. An empty result means that no
    // notice or no answer came in time, while false is a refusal by the switch itself.
    auto answer = start(std::move(request));
    const auto asked = [&] {
      // Join notices share this list but carry no audio request id.
      return std::any_of(sender->world.notices.begin(), sender->world.notices.end(),
                         [](const auto& notice) { return notice.audioRequestId.has_value(); });
    };
    if (!pump(asked, 10s)) return std::nullopt;
    std::string requestId;
    for (const auto& notice : sender->world.notices) {
      if (notice.audioRequestId) requestId = *notice.audioRequestId;
    }
    // Emptied so that the next audio request does not find this one and approve it again.
    sender->world.notices.clear();
    (void)testsupport::awaitTask(sender->world.service->resolvePendingAudioRequest(true, requestId, shared.sessionId));
    (void)pump([&] { return answer->has_value(); }, 20s);
    return *answer;
  }
  // What the receiver's output played over `span` of sound, after `settle` for sound
  // queued before.
  std::vector<int16_t> played(std::chrono::milliseconds span, std::chrono::milliseconds settle = 500ms) {
    (void)pump([] { return false; }, settle);
    // Cleared only after the settling time, so that sound queued before a switch does not count as
    // sound played after it.
    gJack->clearRecording();
    (void)pump([] { return false; }, span);
    return pcmOf(gJack->recorded());
  }
  // Allows both directions of sound, for the tests that listen or talk.
  static page_share::PageShareCreateOptions soundShare() {
    auto options = page_share_test::shareOptions("Lobby", true);
    options.permissions.listenDeviceAudio = true;
    options.permissions.requestTalkToDevice = true;
    return options;
  }

  // Both ends are built on this one factory. It is declared first and so released last among the
  // members.
  std::shared_ptr<rtc::PeerFactory> factory;
  std::unique_ptr<Sender> sender;
  std::unique_ptr<Receiver> receiver;
};

TEST_F(GuestEndToEndTest, APublicShareShowsMovingPicturesAndEndsThePeerOnLeave) {
  const auto shared = sender->share(page_share_test::shareOptions("Lobby", true));
  ASSERT_TRUE(joinApproved(shared));
  EXPECT_EQ(receiver->service->state().joinState.value(), PageShareGuestJoinState::connected);
  EXPECT_EQ(receiver->media->state.value(), PageShareGuestMediaState::connected);
  EXPECT_EQ(sender->publisherStarts, 1);

  // Copies of the rendered picture, so the first stays as it was while the renderer goes on.
  const QImage first = receiver->media->renderer().frame();
  EXPECT_EQ(first.size(), QSize(160, 120));
  (void)pump([] { return false; }, 1s);
  const QImage second = receiver->media->renderer().frame();
  EXPECT_NE(first, second) << "two pictures a second apart are the same";
  // Saves the two pictures for viewing by eye when the variable names a folder; without it nothing
  // is written.
  if (const char* folder = std::getenv("CORVANE_MEDIA_FRAMES")) {
    first.save(QString(folder) + "/end_to_end_first.png");
    second.save(QString(folder) + "/end_to_end_second.png");
  }
  ASSERT_TRUE(pump([&] { return receiver->media->diagnostics.value().bytesReceived.value_or(0) > 0; }, 5s));
  const auto early = receiver->media->diagnostics.value().bytesReceived;
  // An optional without a value compares less than one with a value, so a missing reading cannot
  // pass as progress.
  EXPECT_TRUE(pump([&] { return receiver->media->diagnostics.value().bytesReceived > early; }, 5s));
  {
    // One snapshot, so the numbers in the failure text belong together; -1 there marks a reading
    // that was absent, as opposed to 0.
    const auto d = receiver->media->diagnostics.value();
    EXPECT_GT(d.framesDecoded.value_or(0), 0)
        << "received " << d.framesReceived.value_or(-1) << " decoded " << d.framesDecoded.value_or(-1) << " packets "
        << d.packetsReceived.value_or(-1) << " bytes " << d.bytesReceived.value_or(-1);
  }
  EXPECT_FALSE(receiver->media->diagnostics.value().mediaStalled);

  ASSERT_TRUE(settleTask(receiver->service->leaveActiveShare()));
  EXPECT_EQ(receiver->service->state().joinState.value(), PageShareGuestJoinState::idle);
  EXPECT_EQ(receiver->media->state.value(), PageShareGuestMediaState::idle);
  // The sender hears "leave": it frees the receiver's place and stops its publisher.
  EXPECT_TRUE(pump([&] { return !sender->world.session(shared.sessionId).receiverId; }, 10s));
  // The publisher must go as well, or the sender would keep producing media for nobody.
  EXPECT_TRUE(pump([&] { return !sender->publisher; }, 10s));
}

TEST_F(GuestEndToEndTest, ListeningToACellPlaysThePublishersToneUntilItStops) {
  const auto shared = sender->share(soundShare());
  ASSERT_TRUE(joinApproved(shared));
  const auto cell = receivedCell();
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->deviceId, "CAM-A");
  // The publisher's tone runs from the start, so silence here shows that the receiver holds it
  // back until listening is on.
  EXPECT_LT(toneLevelOf(played(1500ms), kToneHz), 0.02) << "sound plays before listening";

  EXPECT_EQ(approvedAudio(receiver->service->setListeningTarget(*cell, true), shared), std::optional<bool>(true));
  EXPECT_TRUE(receiver->service->state().listeningEnabled.value());
  const double level = toneLevelOf(played(1500ms), kToneHz);
  EXPECT_GT(level, 0.1) << "the output does not carry the publisher's tone";

  // Switching off needs no consent from the sender, so nothing is approved in this wait.
  const auto stopped = start(receiver->service->setListeningTarget(*cell, false));
  ASSERT_TRUE(pump([&] { return stopped->has_value(); }, 20s));
  EXPECT_FALSE(receiver->service->state().listeningEnabled.value());
  EXPECT_LT(toneLevelOf(played(1500ms), kToneHz), 0.02) << "sound plays after the stop";
}

TEST_F(GuestEndToEndTest, TalkRenegotiatesAndThePublisherHearsTheMicrophone) {
  // Differs from the publisher's own tone, so that the microphone and an echo can be told apart in
  // one recording.
  constexpr double kVoiceHz = 1000;
  const auto shared = sender->share(soundShare());
  ASSERT_TRUE(joinApproved(shared));
  const auto cell = receivedCell();
  ASSERT_TRUE(cell);
  gJack->feedTone(kVoiceHz);

  EXPECT_EQ(approvedAudio(receiver->service->setTalkTarget(*cell, true), shared), std::optional<bool>(true));
  EXPECT_TRUE(receiver->service->state().talkEnabled.value());
  // The talk answer came back over the host: the publisher answered one renegotiation.
  EXPECT_EQ(sender->renegotiations, 1);
  ASSERT_TRUE(sender->publisher);
  // A copy of the publisher's end of the connection, used for the track and the sink below.
  const auto heard = sender->publisher->endpoint;
  ASSERT_TRUE(pump([&] { return heard->remote("audio") != nullptr; }, 10s)) << "no microphone track at the publisher";
  auto recorder = std::make_shared<SoundRecorder>();
  heard->remote("audio")->addAudioSink(recorder);
  (void)pump([] { return false; }, 2s);
  const std::vector<int16_t> voice = recorder->take();
  // Makes sure the levels below are measured on a real stretch of sound and not on a few stray
  // samples.
  EXPECT_GE(voice.size(), 48000u);
  const double level = toneLevelOf(voice, kVoiceHz);
  EXPECT_GT(level, 0.05) << "the publisher does not hear the microphone's tone";
  // Broadband noise would read about the same at both frequencies. With 0.06 at the voice and 0.02
  // at 700 Hz this fails, since four times 0.02 is 0.08.
  EXPECT_GT(level, 4 * toneLevelOf(voice, 700)) << "what the publisher hears is not the tone";
  // Talk plays the publisher's sound at the receiver; none of it may come back.
  EXPECT_LT(toneLevelOf(voice, kToneHz), 0.02) << "the publisher hears its own sound back";
  EXPECT_NE(receiver->media->state.value(), PageShareGuestMediaState::failed);
}

TEST_F(GuestEndToEndTest, PausedPicturesStallAPublicShareAndTheReceiverJoinsAgain) {
  const auto shared = sender->share(page_share_test::shareOptions("Lobby", true));
  ASSERT_TRUE(joinApproved(shared));
  stallAndRejoin(shared);
}

TEST_F(GuestEndToEndTest, PausedPicturesStallAPrivateShareAndTheReceiverJoinsAgain) {
  // A private share is joined by code and password, after the browse has supplied the sender's
  // announcement; the rejoin after the stall then has to work without the test giving either
  // again.
  const std::string password = "Pw-Secret-4711";
  const auto shared = sender->share(page_share_test::shareOptions("Back office", false, password));
  const auto code = sender->world.service->getInviteCode(shared.sessionId);
  ASSERT_TRUE(code);
  ASSERT_TRUE(joinedBy(receiver->service->joinByInviteCode(*code, password)));
  stallAndRejoin(shared);
}

}  // namespace
}  // namespace services

int main(int argc, char** argv) {
  // Comes first, so that the sound server, the sockets and the peers started later all live inside
  // the private network.
  rtc_test::enterPrivateNetwork(argc, argv);
  testsupport::reportCrashes();
  testsupport::useProcessTempFolder();
  // The sound card comes before the sound library starts.
  testsupport::JackSoundFixture jack;
  std::string error;
  services::gJack = &jack;
  // Outside the private network the server is not started and the tests skip. The error text is
  // kept on the heap until the process ends, and each test then fails with it.
  if (rtc_test::insidePrivateNetwork() && !jack.start(&error)) services::gJackError = new std::string(error);
  // The waits in the tests turn this application's event loop, so it must exist before they run.
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
