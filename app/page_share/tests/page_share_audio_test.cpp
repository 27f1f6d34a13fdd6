// Device audio of a share's connected receiver: requests and their refusals, the
// decision, the downlink following talk then listening (with one sound stream for two
// cells of one device), rollback when the switch fails, takeover, and the endings that
// answer waiting requests. The live page's switches and the publisher are recording fakes.
#include <gtest/gtest.h>

#include "page_share_session_fixture.h"

namespace {

using namespace page_share_test;
using Kind = PageShareAudioControlKind;

// The device id doubles as the title. A plain camera's audio control key is its device id, while
// an NVR cell adds the channel, as in NVR-1:3, so two channels of one recorder have separate keys.
PageShareDeviceTarget cell(int64_t index, std::string device, int64_t channel = 0, bool nvr = false) {
  PageShareDeviceTarget target;
  target.cellIndex = index;
  target.deviceId = std::move(device);
  target.title = target.deviceId;
  target.channel = channel;
  target.isNvr = nvr;
  return target;
}

// Notes each call before it answers, so a refused call is in the list too. Setting answers to
// false makes both methods refuse, as if the share had no publisher able to take the target.
struct RecordingPublisher final : PageShareAudioPublisher {
  QCoro::Task<bool> setTalkTarget(std::string, std::optional<PageShareDeviceTarget> target) override {
    calls.push_back("talk:" + (target ? target->targetId() : std::string("none")));
    co_return answers;
  }
  QCoro::Task<bool> setListeningTarget(std::string, std::optional<PageShareDeviceTarget> target) override {
    calls.push_back("listen:" + (target ? target->targetId() : std::string("none")));
    co_return answers;
  }
  std::vector<std::string> calls;
  bool answers = true;
};

// A session world with one active share that permits listening and talk, and with receiver 1
// joined to it. The bridge's lambdas hold this object's address, so the service must not call them
// after it is gone.
struct AudioWorld : SessionWorld {
  AudioWorld() {
    PageShareDeviceAudioBridge bridge;
    // Gives the cells as they are at the moment of the call, so a test can take one away between a
    // request and its decision.
    bridge.resolveTargets = [this](const PageShareSource&) {
      return PageShareResult<std::vector<PageShareDeviceTarget>>::success(cells);
    };
    bridge.listening = [this](std::string, PageShareDeviceTarget target, bool on) -> QCoro::Task<bool> {
      // The switch is written down before soundWorks is returned. An entry therefore proves an
      // attempt, not that the sound started.
      switches.push_back(std::string(on ? "sound on " : "sound off ") + target.audioControlKey());
      co_return soundWorks;
    };
    bridge.talk = [this](std::string session, PageShareDeviceTarget target, bool on) -> QCoro::Task<bool> {
      switches.push_back(std::string(on ? "talk on " : "talk off ") + target.audioControlKey());
      // Asks the service in the middle of the switch whether the share may talk. This shows that
      // the grant is set before the device is switched, not only after it succeeded.
      mayTalkDuringSwitch = service->sessionMayTalk(session);
      co_return true;
    };
    service->registerDeviceAudioBridge(bridge);
    service->setAudioPublisher(&publisher);
    PageShareCreateOptions options = shareOptions("Sound");
    // Both permissions are needed for the requests of these tests. Options without them make the
    // service refuse new requests and drop the waiting ones.
    options.permissions.listenDeviceAudio = true;
    options.permissions.requestTalkToDevice = true;
    id = active(options).sessionId;
    PageShareJoinRequest request;
    request.receiver = receiver(1);
    request.inviteCode = *service->getInviteCode(id);
    EXPECT_EQ(join(request).status, PageShareJoinStatus::accepted);
  }
  // The shares end while the switches and the publisher are still here.
  ~AudioWorld() { (void)testsupport::awaitTaskVoid(service->stopAll(PageShareStopReason::applicationExit)); }
  std::optional<PageSharePendingAudioRequest> ask(Kind kind, const std::string& requestId, const PageShareDeviceTarget& t,
                                                  int who = 1) {
    // The outer optional is empty when the task did not answer in time, the inner one when the
    // service refused. Both come out as none here.
    return testsupport::awaitTask(
               service->requestAudioControl(kind, receiver(who).receiverId, requestId, id, t.targetId()))
        .value_or(std::nullopt);
  }
  PageShareAudioControlResult approve(const std::string& requestId, bool approved = true) {
    auto result = testsupport::awaitTask(service->resolvePendingAudioRequest(approved, requestId, id));
    // The code "none" is this helper's own mark for an unknown request or a task without an
    // answer. It keeps such cases apart from a real refusal, which carries a code from the
    // service.
    return result && *result ? **result : PageShareAudioControlResult{false, Kind::listening, {}, "none"};
  }
  std::string downlink() const {
    const auto target = service->activeAudioDownlinkTargetFor(id);
    return target ? target->targetId() : "none";
  }

  // Cells 0 and 5 show the same device, so they have two target ids and one audio key. The NVR
  // cell stands last so that pop_back can remove it.
  std::vector<PageShareDeviceTarget> cells = {cell(0, "CAM-A"), cell(1, "CAM-B"), cell(5, "CAM-A"),
                                              cell(2, "NVR-1", 3, true)};
  std::vector<std::string> switches;
  bool soundWorks = true;
  bool mayTalkDuringSwitch = false;
  RecordingPublisher publisher;
  std::string id;
};

TEST(PageShareAudioTest, RequestsThatCannotBeGrantedGiveNone) {
  AudioWorld world;
  const PageShareDeviceTarget a = world.cells[0];
  // Receiver 2 never joined this share, so knowing the session and a valid target is not enough.
  EXPECT_FALSE(world.ask(Kind::listening, "r1", a, 2)) << "not the connected receiver";
  EXPECT_FALSE(world.ask(Kind::listening, std::string(81, 'r'), a)) << "81 characters";
  EXPECT_FALSE(world.ask(Kind::listening, "", a)) << "empty id";
  EXPECT_FALSE(world.ask(Kind::listening, "r1", cell(9, "GONE"))) << "not a cell of the page";
  const auto first = world.ask(Kind::listening, "r1", a);
  ASSERT_TRUE(first);
  // Repeating an id gives back the waiting request and sends no new notice, so a receiver can ask
  // again without filling the list.
  EXPECT_EQ(world.ask(Kind::listening, "r1", a)->requestId, "r1") << "the same id again";
  // The limit counts per kind: a second listening request is refused while r1 waits, but a talk
  // request is taken.
  EXPECT_FALSE(world.ask(Kind::listening, "r2", world.cells[1])) << "one listening request per receiver";
  EXPECT_TRUE(world.ask(Kind::talk, "t1", world.cells[1])) << "a talk request beside it";
  // Five refusals and one repeat left no notice. Only r1 and t1 did, and the second one carries
  // sequence 2.
  ASSERT_EQ(world.notices.size(), 2u);
  EXPECT_EQ(world.notices[0].audioRequestId, "r1");
  EXPECT_EQ(world.notices[1].sequence, 2);

  // These options leave out the two audio permissions. The update ends the requests already
  // waiting, and the ones below fail on the permission although their target is on the page.
  PageShareCreateOptions noSound = shareOptions("Sound");
  ASSERT_TRUE(testsupport::awaitTask(world.service->updateShareOptions(world.id, noSound))->ok());
  EXPECT_TRUE(world.service->pendingAudioRequestsFor(world.id).empty()) << "both kinds revoked";
  EXPECT_FALSE(world.ask(Kind::listening, "r3", a)) << "listening not permitted";
  EXPECT_FALSE(world.ask(Kind::talk, "t3", a)) << "talk not permitted";
}

TEST(PageShareAudioTest, TheDownlinkFollowsTalkThenListeningAndOneDeviceKeepsOneStream) {
  AudioWorld world;
  const auto& cells = world.cells;
  ASSERT_TRUE(world.ask(Kind::listening, "l1", cells[0]));
  EXPECT_TRUE(world.approve("l1").approved);
  EXPECT_EQ(world.downlink(), cells[0].targetId());
  EXPECT_TRUE(world.service->sessionMayListen(world.id));
  EXPECT_FALSE(world.service->sessionMayTalk(world.id));

  // Talk to B: the downlink moves to B, the talk switch ran while the share may talk.
  ASSERT_TRUE(world.ask(Kind::talk, "t1", cells[1]));
  // Cleared after the request and before the decision, so the list compared below holds just what
  // the approval did.
  world.switches.clear();
  EXPECT_TRUE(world.approve("t1").approved);
  EXPECT_TRUE(world.mayTalkDuringSwitch);
  EXPECT_EQ(world.downlink(), cells[1].targetId());
  // The order matters: talk is switched first, then the old sound is stopped before the new one
  // starts, so two devices are not heard at once on the downlink.
  EXPECT_EQ(world.switches, (std::vector<std::string>{"talk on CAM-B", "sound off CAM-A", "sound on CAM-B"}));
  EXPECT_EQ(world.service->activeTalkTargetFor(world.id, receiver(1).receiverId)->targetId(), cells[1].targetId());

  // Stopping the talk brings the downlink back to A.
  world.switches.clear();
  // The listening grant for A stayed in place beneath the talk. Ending the talk uncovers it, and
  // no new request is needed.
  EXPECT_TRUE(testsupport::awaitTask(world.service->stopAudioControl(Kind::talk, receiver(1).receiverId, world.id))
                  .value_or(false));
  EXPECT_EQ(world.downlink(), cells[0].targetId());
  EXPECT_EQ(world.switches, (std::vector<std::string>{"talk off CAM-B", "sound off CAM-B", "sound on CAM-A"}));

  // Talking to cell 5 of device A while listening to cell 0 keeps A's one stream.
  ASSERT_TRUE(world.ask(Kind::talk, "t2", cells[2]));
  // Cell 5 has the audio key of cell 0, CAM-A, whose sound is running. The target id changes but
  // the stream does not, so no sound switch may appear; an off and on would break the sound for
  // nothing.
  world.switches.clear();
  EXPECT_TRUE(world.approve("t2").approved);
  EXPECT_EQ(world.switches, (std::vector<std::string>{"talk on CAM-A"}));
  EXPECT_EQ(world.downlink(), cells[2].targetId());

  // A takeover by the native side: no talk switch, the downlink back to cell 0.
  world.switches.clear();
  // The native side has taken the talk over already, so the service only drops its own record. A
  // talk off sent now could end the talk of whoever took over.
  EXPECT_TRUE(testsupport::awaitTaskVoid(world.service->handleNativeTalkPreempted(world.id)));
  // No sound switch either: the downlink moves from cell 5 to cell 0, which are the same device
  // and the same stream.
  EXPECT_TRUE(world.switches.empty());
  EXPECT_FALSE(world.service->activeTalkTargetFor(world.id, receiver(1).receiverId));
  EXPECT_EQ(world.downlink(), cells[0].targetId());
}

TEST(PageShareAudioTest, FailedSwitchesLeaveNothingActiveAndRollTheDownlinkBack) {
  AudioWorld world;
  const auto& cells = world.cells;
  // No publisher answers for the share: listening fails and leaves nothing.
  world.publisher.answers = false;
  // The approval fails when the publisher refuses, even though the receiver was entitled to listen
  // and the device's sound works.
  ASSERT_TRUE(world.ask(Kind::listening, "l1", cells[0]));
  const PageShareAudioControlResult failed = world.approve("l1");
  EXPECT_FALSE(failed.approved);
  EXPECT_EQ(failed.errorCode, "device_audio_unavailable");
  // Neither a grant nor a downlink target is left, so the share does not report a sound that
  // nobody publishes.
  EXPECT_FALSE(world.service->activeListeningTargetFor(world.id));
  EXPECT_EQ(world.downlink(), "none");

  // The failure freed the listening slot, so a new request under a new id is accepted as soon as
  // the publisher answers again.
  world.publisher.answers = true;
  ASSERT_TRUE(world.ask(Kind::listening, "l2", cells[0]));
  ASSERT_TRUE(world.approve("l2").approved);
  // B's sound cannot start: talk fails and A's sound comes back.
  world.soundWorks = false;
  // The talk switch itself succeeds here. It is the downlink's move to B that fails, so the
  // service has to undo a talk that had already begun.
  ASSERT_TRUE(world.ask(Kind::talk, "t1", cells[1]));
  world.switches.clear();
  world.publisher.calls.clear();
  EXPECT_FALSE(world.approve("t1").approved);
  // Set back only after the approval, so the return to A was tried while the fake still answered
  // false. The last entry below shows the attempt to bring A back.
  world.soundWorks = true;
  EXPECT_FALSE(world.service->activeTalkTargetFor(world.id, receiver(1).receiverId));
  // Only the ends of the list are checked: the steps start with the talk to B and finish with A's
  // sound, whatever the rollback does between them.
  EXPECT_EQ(world.switches.front(), "talk on CAM-B");
  EXPECT_EQ(world.switches.back(), "sound on CAM-A");
  EXPECT_EQ(world.publisher.calls.front(), "talk:" + cells[1].targetId());
  // The publisher is told the talk target at the start and none at the end, so it does not keep
  // publishing to B after the failure.
  EXPECT_EQ(world.publisher.calls.back(), "talk:none");

  // A cell that left the page.
  ASSERT_TRUE(world.ask(Kind::talk, "t2", cells[3]));
  // The cell was on the page when the request was made and is gone when it is approved. The
  // service resolves the targets again at the decision and does not trust the earlier answer.
  world.cells.pop_back();
  EXPECT_EQ(world.approve("t2").errorCode, "target_unavailable");
  EXPECT_EQ(world.approve("missing").errorCode, "none") << "no such request: none";
}

TEST(PageShareAudioTest, WaitingRequestsEndOnceWithTheirReason) {
  AudioWorld world;
  const auto& cells = world.cells;
  ASSERT_TRUE(world.ask(Kind::listening, "l1", cells[0]));
  // The wait is kept as a running task and not awaited yet, because it can end only after the
  // clock has been moved.
  auto timing = world.service->waitForAudioControlDecision("l1", world.id);
  // Lets the wait start before the clock moves, so that the 120 seconds are counted from a running
  // wait.
  QTest::qWait(10);
  // Moves the test clock by the whole approval time at once, with no real waiting.
  world.clock.advance(std::chrono::seconds(120));
  const auto timedOut = testsupport::awaitTask(std::move(timing));
  ASSERT_TRUE(timedOut && timedOut->ok());
  EXPECT_EQ(timedOut->value->errorCode, "approval_timeout");
  EXPECT_TRUE(world.service->pendingAudioRequestsFor(world.id).empty());
  // The timeout took the request away with its answer. Asking again for the same id is an error
  // and not a second timeout.
  EXPECT_EQ(testsupport::awaitTask(world.service->waitForAudioControlDecision("l1", world.id))->errorMessage,
            "page share audio approval is unavailable");

  // The request that timed out no longer fills the receiver's one listening place, so l2 is
  // accepted.
  ASSERT_TRUE(world.ask(Kind::listening, "l2", cells[0]));
  auto closing = world.service->waitForAudioControlDecision("l2", world.id);
  // Ends the receiver's waiting requests as when its connection closes. The waiting task gets an
  // ordinary result with a code and not an error.
  EXPECT_TRUE(testsupport::awaitTaskVoid(world.service->cancelPendingAudioRequests(receiver(1).receiverId, world.id)));
  EXPECT_EQ(testsupport::awaitTask(std::move(closing))->value->errorCode, "connection_closed");

  ASSERT_TRUE(world.ask(Kind::talk, "t1", cells[1]));
  auto stopping = world.service->waitForAudioControlDecision("t1", world.id);
  // A rejection for an unknown id must leave t1 alone: it goes on waiting and is answered by the
  // stop below.
  EXPECT_TRUE(world.approve("rejected-none", false).errorCode == "none");
  EXPECT_TRUE(testsupport::awaitTaskVoid(world.service->stopShare(world.id)));
  // Stopping the share answers the request that still waits. Without this the receiver's task
  // would stay open on a share that no longer exists.
  EXPECT_EQ(testsupport::awaitTask(std::move(stopping))->value->errorCode, "session_closed");
  EXPECT_FALSE(world.service->sessionMayListen(world.id));
}

TEST(PageShareAudioTest, ADisconnectedReceiverLeavesNoSoundRunning) {
  AudioWorld world;
  // The NVR cell is used so that the off switch has to carry the channel too: NVR-1:3 and not just
  // the device.
  ASSERT_TRUE(world.ask(Kind::listening, "l1", world.cells[3]));
  ASSERT_TRUE(world.approve("l1").approved);
  EXPECT_EQ(world.switches.back(), "sound on NVR-1:3");
  // No stop of the audio is asked for. The disconnect alone has to switch the sound off and clear
  // both the downlink and the grant.
  EXPECT_TRUE(testsupport::awaitTask(world.service->disconnectReceiver(world.id, receiver(1).receiverId)).value_or(false));
  EXPECT_EQ(world.switches.back(), "sound off NVR-1:3");
  EXPECT_EQ(world.downlink(), "none");
  EXPECT_FALSE(world.service->sessionMayListen(world.id));
}

}  // namespace
