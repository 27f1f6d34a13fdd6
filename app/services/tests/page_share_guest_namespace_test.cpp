// The receiver against senders in other network namespaces of a LAN: discovery, joins,
// pictures, stalls and reconnection, a sender that goes, and the logs of both ends.
#include <QCoreApplication>
#include <nlohmann/json.hpp>

#include "basedeps/durations.h"
#include "crash_report.h"
#include "page_share/mdns/mdns_announcer.h"
#include "page_share/mdns/page_share_mdns_names.h"
#include "page_share/page_share_invite_code.h"
#include "page_share_guest_hostile_sender.h"
#include "page_share_guest_namespace_fixture.h"
#include "process_temp_folder.h"

namespace services::guest_test {
namespace {

// The receiver's first rejoin wait at another length (as the client's configuration may
// give it) for as long as this lives, its real length again after.
class RejoinFirstWait {
 public:
  explicit RejoinFirstWait(std::chrono::milliseconds length) { set(length); }
  // Finds the real length in the shared table of client durations by name and sets it again, so a
  // test that returns early through a failed ASSERT still leaves the next test in this process
  // with the normal wait.
  ~RejoinFirstWait() {
    for (const basedeps::NamedDuration& entry : basedeps::kClientDurations)
      if (entry.name == kName) set(entry.real);
  }
  // A copy would set the real length again at its own end, while the first object should still be
  // holding the other one.
  RejoinFirstWait(const RejoinFirstWait&) = delete;
  RejoinFirstWait& operator=(const RejoinFirstWait&) = delete;

 private:
  // The name serves both as the key that is read in and as the one looked up in the table. It has
  // to match the table's entry exactly: with no match the destructor's loop sets nothing and the
  // changed length would stay.
  static constexpr std::string_view kName = "pageShareRejoinFirstWaitMs";
  static void set(std::chrono::milliseconds length) {
    // Goes through the same reader as a configuration, with a map of this one entry: a length of
    // 100 ms is read as {"pageShareRejoinFirstWaitMs": 100}.
    basedeps::clientDurations().read(nlohmann::json{{std::string(kName), length.count()}}, nullptr, true);
  }
};

// Three shares are made on two senders, but two are expected in the list. The ids tell which ones,
// the endpoints tell that each is reached at its own sender's address.
TEST_F(GuestNamespaceTest, DiscoveryListsTwoSendersNewestFirstAndForgetsOneThatGoes) {
  SenderProcess& first = startSender();
  const std::string lobby = first.share("share public Lobby").first;
  // A second machine on the host's other link.
  SenderProcess& second = startSender(LanNamespaces::Side::secondPeer);
  // Comes before the second sender shares anything, so that Yard counts as clearly newer than
  // Lobby. Shares made moments apart would leave the newest-first order below to chance.
  ASSERT_TRUE(second.ask("advance 60", "advanced"));
  const std::string yard = second.share("share public Yard").first;
  // The private share must exist before the list is read: the count of exactly two then shows that
  // it is kept out of discovery, though its sender is listed for Yard.
  const std::string office = second.share("share private Pw-Secret-4711 Back office").first;
  ASSERT_FALSE(lobby.empty());
  ASSERT_FALSE(yard.empty());
  ASSERT_FALSE(office.empty());

  const auto shares = discovered(2);
  ASSERT_EQ(shares.size(), 2u);
  EXPECT_EQ(shares[0].sessionId, yard) << "the newest share first";
  EXPECT_EQ(shares[1].sessionId, lobby);
  EXPECT_NE(shares[0].endpoint.senderInstanceId, shares[1].endpoint.senderInstanceId);
  EXPECT_EQ(shares[0].endpoint.host, LanNamespaces::kSecondPeerAddress);
  EXPECT_EQ(shares[1].endpoint.host, LanNamespaces::kPeerAddress);

  // The first sender goes (its announcement withdrawn): only the second's share stays.
  (void)first.quitAndDecodedLog();
  // Office still runs on the second sender here too, so one entry also means that the private
  // share does not move up into the free place.
  const auto left = listed(1);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].sessionId, yard);
}

// Runs one share through three joins in a row: one refused by the sender, one turned down by the
// receiver because the first is still waiting, and one approved. The refused join must leave the
// receiver able to join the same listed share again.
TEST_F(GuestNamespaceTest, APublicShareWaitsForApprovalThenShowsMovingPicturesUntilLeft) {
  SenderProcess& sender = startSender();
  const std::string lobby = sender.share("share public Lobby").first;
  const auto shares = discovered(1);
  ASSERT_EQ(shares.size(), 1u);
  ASSERT_EQ(shares[0].sessionId, lobby);

  // Refused at the sender.
  auto refused = start(receiver->service->joinPublicShare(shares[0], std::nullopt));
  // The notice shows that the request has reached the sender. Only then is there something for
  // "refuse" or "approve" to resolve.
  ASSERT_TRUE(sender.take("notice"));
  EXPECT_TRUE(pump([&] { return joinState() == PageShareGuestJoinState::waitingApproval; }, 10s));
  // A second join while one runs is refused at once.
  const auto second = joined(receiver->service->joinPublicShare(shares[0], std::nullopt));
  // This answer comes while nobody at the sender has decided anything, so it can only be the
  // receiver's own. The state check after it guards against the second call overwriting the first
  // one's waiting state.
  ASSERT_TRUE(second);
  EXPECT_EQ(second->status, PageShareJoinStatus::rejected);
  EXPECT_EQ(joinState(), PageShareGuestJoinState::waitingApproval) << "the first join keeps waiting";
  EXPECT_EQ(sender.ask("refuse", "resolved"), std::optional<std::string>("rejected"));
  // The first join's result is still empty until the sender's refusal has come back over the link,
  // so the slot is waited for before it is read.
  ASSERT_TRUE(pump([&] { return refused->has_value(); }, 10s));
  EXPECT_EQ((*refused)->status, PageShareJoinStatus::rejected);
  EXPECT_EQ(lastError(), "rejected");

  // Approved: connected, and the pictures move.
  auto approved = start(receiver->service->joinPublicShare(shares[0], std::nullopt));
  ASSERT_TRUE(sender.take("notice"));
  EXPECT_EQ(sender.ask("approve", "resolved"), std::optional<std::string>("accepted"));
  ASSERT_TRUE(pump([&] { return approved->has_value(); }, 20s));
  EXPECT_EQ((*approved)->status, PageShareJoinStatus::accepted);
  // An accepted join only settles the signalling. Pictures arrive later over the media connection,
  // so the connected states are checked after frames have been shown.
  ASSERT_TRUE(framesShow(10)) << "no pictures; media " << int(receiver->media->state.value());
  EXPECT_EQ(joinState(), PageShareGuestJoinState::connected);
  EXPECT_EQ(receiver->media->state.value(), PageShareGuestMediaState::connected);

  // QImage shares its pixels by reference count and copies on write, so this picture can be held
  // and compared with the later one.
  const QImage first = receiver->media->renderer().frame();
  (void)pump([] { return false; }, 1s);
  const QImage later = receiver->media->renderer().frame();
  EXPECT_FALSE(first.isNull());
  EXPECT_NE(first, later) << "two pictures a second apart are the same";
  // With the variable set to a folder, both pictures are written there to be looked at. Without it
  // nothing is saved, and the checks are the same either way.
  if (const char* folder = std::getenv("CORVANE_MEDIA_FRAMES")) {
    first.save(QString(folder) + "/namespace_first.png");
    later.save(QString(folder) + "/namespace_second.png");
  }
  // The counters are optional and may be missing at first, which counts as 0 here. Waiting for a
  // value above 0 makes sure that the next line takes a real number to compare with.
  ASSERT_TRUE(pump([&] { return receiver->media->diagnostics.value().bytesReceived.value_or(0) > 0; }, 5s));
  const auto early = receiver->media->diagnostics.value().bytesReceived;
  // Compares two optionals: an empty one is less than any value, so a counter that goes missing is
  // not mistaken for one that has grown.
  EXPECT_TRUE(pump([&] { return receiver->media->diagnostics.value().bytesReceived > early; }, 5s));
  EXPECT_GT(receiver->media->diagnostics.value().framesDecoded.value_or(0), 0);

  // Leaving: the sender hears "leave" and ends its publisher.
  ASSERT_TRUE(finished(receiver->service->leaveActiveShare()));
  EXPECT_EQ(joinState(), PageShareGuestJoinState::idle);
  EXPECT_EQ(receiver->media->state.value(), PageShareGuestMediaState::idle);
  // Seen from the other end: the receiver being idle does not prove that the sender has stopped
  // sending.
  EXPECT_TRUE(sender.take("publisher stopped", 10s));
}

// Goes from the failing joins to the one that works, so the logs read at the end have seen a wrong
// password, an outdated code, a valid code and a full connection with its session descriptions.
TEST_F(GuestNamespaceTest, InviteCodesJoinByTheirRulesAndNeitherLogKeepsASecret) {
  const std::string password = "Pw-Secret-4711";
  SenderProcess& sender = startSender();
  const auto [sessionId, oldCode] = sender.share("share private " + password + " Back office");
  ASSERT_FALSE(oldCode.empty());

  // Not a code: refused here, nothing sent.
  const auto garbage = joined(receiver->service->joinByInviteCode("torvik-share.1.not-base64!", password));
  ASSERT_TRUE(garbage);
  EXPECT_EQ(garbage->status, PageShareJoinStatus::invalidInvite);
  EXPECT_EQ(joinState(), PageShareGuestJoinState::idle);

  // The code is still valid at this point, so the password alone is at fault. After the rotation
  // below, the same code comes with the right password, which leaves the code alone at fault.
  const auto wrong = joined(receiver->service->joinByInviteCode(oldCode, std::string("wrong-password")));
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, PageShareJoinStatus::invalidPassword);
  EXPECT_EQ(lastError(), "invalidPassword");

  // A rotated invite no longer opens the share; the new one does.
  const std::string newCode = sender.ask("rotate " + sessionId, "invite").value_or("");
  ASSERT_FALSE(newCode.empty());
  const auto rotated = joined(receiver->service->joinByInviteCode(oldCode, password));
  ASSERT_TRUE(rotated);
  EXPECT_EQ(rotated->status, PageShareJoinStatus::invalidInvite);
  EXPECT_EQ(lastError(), "invalidInvite");

  const auto right = joined(receiver->service->joinByInviteCode(newCode, password));
  ASSERT_TRUE(right);
  ASSERT_EQ(right->status, PageShareJoinStatus::accepted);
  ASSERT_TRUE(framesShow(10));
  // Taken while the share is connected, since it is read from the active connection. It is needed
  // later as one of the strings the logs must not hold.
  const std::string accessToken = receiver->service->state().activeConnection.value()->accessToken;
  ASSERT_TRUE(finished(receiver->service->leaveActiveShare()));
  EXPECT_TRUE(sender.take("publisher stopped", 10s));

  const std::string receiverLog = log->decoded();
  // Getting the sender's log ends its process, so this comes after the last thing the test wants
  // from it.
  const std::string senderLog = sender.quitAndDecodedLog();
  // These lines must be found before the search for secrets means anything: an empty or
  // undecodable log would hold no secret either.
  EXPECT_NE(receiverLog.find("游客分页分享业务接入成功 session=" + sessionId), std::string::npos) << "no receiver log";
  EXPECT_NE(senderLog.find(sessionId), std::string::npos) << "no sender log";
  EXPECT_NE(senderLog.find("publisher started session=" + sessionId), std::string::npos) << "no plugin log";
  // Besides the passwords, both codes and the access token, the last three strings are pieces of a
  // WebRTC session description. Finding one would mean that an offer or answer was logged as text.
  for (const std::string& secret : {password, std::string("wrong-password"), oldCode, newCode, accessToken,
                                    std::string("a=fingerprint"), std::string("a=ice-pwd"), std::string("m=video")}) {
    EXPECT_EQ(receiverLog.find(secret), std::string::npos) << "the receiver's log holds " << secret;
    EXPECT_EQ(senderLog.find(secret), std::string::npos) << "the sender's log holds " << secret;
  }
}

// A sender of the test's own, announced by the mDNS module on the host's link, that
// answers what a real one never would; the receiver finds it by an invite code.
struct AnnouncedHostileSender {
  // Announces the sender first and then makes an invite with the same sender id. That shared id
  // ties the code to the announcement, which in turn gives the receiver the port and the key.
  AnnouncedHostileSender() {
    namespace names = page_share::mdns;
    const auto endpoint = sender.endpoint();
    page_share::mdns::MdnsAnnouncement announcement{
        "corvane-hostile",
        names::instanceNameFor(endpoint.senderInstanceId),
        std::string(names::kServiceType),
        uint16_t(endpoint.port),
        {{std::string(names::kTxtVersion), std::string(names::kProtocolVersion)},
         {std::string(names::kTxtSender), endpoint.senderInstanceId},
         {std::string(names::kTxtKey), endpoint.serverPublicKey},
         {std::string(names::kTxtPath), std::string(names::kServicePath)}}};
    // The outer wait is longer than the 10 s given to the announcement, so its own result normally
    // comes first. No answer at all is turned into a failure, and the tests see just one flag.
    announced = testsupport::awaitTask(announcer.announce(std::move(announcement), 10s), 15s)
                    .value_or(page_share::PageShareCheck::failure(page_share::PageShareError::state("no answer")))
                    .ok();
    // The session and its secret are made up: no share stands behind them. They only have to form
    // an invite that the receiver accepts as well-formed.
    page_share::PageShareInvitePayload payload;
    payload.senderInstanceId = endpoint.senderInstanceId;
    payload.sessionId = "session-0123456789abcdef";
    payload.inviteSecret = "secret-0123456789abcdefghijklmnopqrstuvwxyz";
    // The clock counts milliseconds and the invite whole seconds: 1700000000123 becomes
    // 1700000000.
    payload.issuedAtEpochSeconds = core::Clock::instance().nowMsSinceEpoch() / 1000;
    // A failed encoding becomes an empty code, which the test checks before it joins.
    inviteCode = page_share::PageShareInviteCodec::encode(payload).value.value_or("");
  }

  // Declared before the announcer, so it is destroyed after it: the announcement goes before the
  // port it names.
  page_share_test::HostileSender sender{QHostAddress(QHostAddress::AnyIPv4)};  // on both host links
  page_share::mdns::MdnsAnnouncer announcer;
  bool announced = false;
  std::string inviteCode;
};

TEST_F(GuestNamespaceTest, AHostileSenderFoundByMdnsFailsTheJoinItAnswersFaultily) {
  struct Case {
    const char* label;
    std::string ackSenderId;  // the helloAck's "senderId"; the real one when empty
    // Run once the receiver's join request has been opened. Null means that the fault is already
    // in the helloAck, and that no join may follow it.
    std::function<void(page_share_test::HostileSender&)> misbehave;
    PageShareJoinStatus status;
    // 1002 is WebSocket's protocol error, expected for a failed handshake. After a good handshake
    // the receiver closes with the normal 1000, even though the join failed.
    int closeCode;
  };
  // Seals with the sender's own channel, so the envelope is genuine and next in order. What is
  // wrong in a case is only what the case does to it afterwards.
  const auto sealedPush = [](page_share_test::HostileSender& sender) {
    return sender.seal(page_share::OrderedJson{{"v", 1}, {"type", "audioControlPending"}, {"id", "push-1"}});
  };
  const std::vector<Case> cases{
      {"a helloAck of another sender", "another-sender-0123456789abcdefghijklmno", nullptr,
       PageShareJoinStatus::sessionUnavailable, 1002},
      {"a replayed envelope", "",
       [&](page_share_test::HostileSender& sender) {
         // Sealed once and sent twice. Sealing a second time would use the next sequence number
         // and give a valid new message instead of a replay.
         const std::string sealed = sealedPush(sender);
         sender.sendText(QByteArray::fromStdString(sealed));
         sender.sendText(QByteArray::fromStdString(sealed));
       },
       PageShareJoinStatus::sessionUnavailable, 1000},
      {"a changed envelope", "",
       [&](page_share_test::HostileSender& sender) {
         page_share::Json envelope = page_share::Json::parse(sealedPush(sender));
         std::string data = envelope["data"].get<std::string>();
         // Swaps one character in the middle for one that surely differs: 'A' becomes 'B',
         // anything else becomes 'A'. The envelope stays valid JSON of the same length, so the
         // fault lies in the sealed data alone.
         data[data.size() / 2] = data[data.size() / 2] == 'A' ? 'B' : 'A';
         envelope["data"] = data;
         sender.sendText(QByteArray::fromStdString(envelope.dump()));
       },
       PageShareJoinStatus::sessionUnavailable, 1000},
      {"a frame of 131073 characters", "",
       [](page_share_test::HostileSender& sender) {
         // One character over the limit of 131072. The text is not an envelope either, so the case
         // shows the failed join and close code, not which of the two checks came first.
         sender.sendText(QByteArray(kPageShareGuestSignalMaxFrameChars + 1, 'x'));
       },
       PageShareJoinStatus::sessionUnavailable, 1000},
  };
  // Each case gets a new sender with its own announcement, but the receiver stays the same. From
  // the second case on, a join therefore also starts from the failed state the last one left.
  for (const Case& c : cases) {
    AnnouncedHostileSender hostile;
    ASSERT_TRUE(hostile.announced) << c.label;
    ASSERT_FALSE(hostile.inviteCode.empty()) << c.label;
    auto join = start(receiver->service->joinByInviteCode(hostile.inviteCode, std::nullopt));
    ASSERT_TRUE(pump([&] { return hostile.sender.hello().has_value(); }, 20s)) << c.label << ": not found by mDNS";
    hostile.sender.acknowledge(c.ackSenderId);
    if (c.misbehave) {
      // Waits until the join request has been received and opened. The fault then reaches a
      // receiver that has finished its handshake and is waiting for the answer to its join.
      ASSERT_TRUE(pump([&] { return !hostile.sender.opened().empty(); }, 10s)) << c.label;
      EXPECT_EQ(hostile.sender.opened().at(0)["type"], "join") << c.label;
      c.misbehave(hostile.sender);
    }
    ASSERT_TRUE(pump([&] { return join->has_value(); }, 10s)) << c.label;
    EXPECT_EQ((*join)->status, c.status) << c.label;
    EXPECT_EQ(joinState(), PageShareGuestJoinState::failed) << c.label;
    ASSERT_TRUE(pump([&] { return hostile.sender.closeCode().has_value(); }, 10s)) << c.label;
    EXPECT_EQ(*hostile.sender.closeCode(), c.closeCode) << c.label;
    // After a faulty helloAck the receiver must not have sent its join, which would have told the
    // wrong sender about the session and the invite.
    if (!c.misbehave) {
      EXPECT_TRUE(hostile.sender.opened().empty()) << c.label << ": a join was sent";
    }
  }
}

// The public way in: the first join needs an approval at the sender. The stall and the rejoin are
// the same steps as for a private share, so both tests hand over once pictures show.
TEST_F(GuestNamespaceTest, PausedPicturesStallAPublicShareAndTheReceiverJoinsAgain) {
  SenderProcess& sender = startSender();
  (void)sender.share("share public Lobby");
  const auto shares = discovered(1);
  ASSERT_EQ(shares.size(), 1u);
  auto join = start(receiver->service->joinPublicShare(shares[0], std::nullopt));
  ASSERT_TRUE(sender.take("notice"));
  ASSERT_TRUE(sender.ask("approve", "resolved"));
  ASSERT_TRUE(framesShow(10));
  stallAndRejoin(sender);
}

// The private way in has no approval step: the code and the password alone get the join accepted,
// so its result can be awaited directly.
TEST_F(GuestNamespaceTest, PausedPicturesStallAPrivateShareAndTheReceiverJoinsAgain) {
  const std::string password = "Pw-Secret-4711";
  SenderProcess& sender = startSender();
  const std::string code = sender.share("share private " + password + " Back office").second;
  const auto right = joined(receiver->service->joinByInviteCode(code, password));
  ASSERT_TRUE(right);
  ASSERT_EQ(right->status, PageShareJoinStatus::accepted);
  ASSERT_TRUE(framesShow(10));
  stallAndRejoin(sender);
}

TEST_F(GuestNamespaceTest, ASenderThatGoesIsTriedFiveTimesThenGivenUp) {
  SenderProcess& sender = startSender();
  (void)sender.share("share public Lobby");
  const auto shares = discovered(1);
  ASSERT_EQ(shares.size(), 1u);
  auto join = start(receiver->service->joinPublicShare(shares[0], std::nullopt));
  ASSERT_TRUE(sender.take("notice"));
  ASSERT_TRUE(sender.ask("approve", "resolved"));
  ASSERT_TRUE(framesShow(10));

  // The sender's machine goes off: no goodbye, its port answers nothing any more. The
  // attempts come 1, 2, 4, 8 and 16 s apart, here a tenth of that.
  const RejoinFirstWait shortened(std::chrono::milliseconds(100));
  // Collects each error code as it is set. Reading the last one now and then could miss some,
  // since the first attempts are only fractions of a second apart.
  std::vector<std::string> errors;
  // Declared after the list it writes to, so it ends first and the callback never meets a
  // destroyed list. It also has to listen before the sender is killed, or the first attempt could
  // go uncounted.
  const auto subscription = receiver->service->state().lastErrorCode.listen(
      [&](const std::optional<std::string>& code) { errors.push_back(code.value_or("")); });
  sender.kill();
  // The five shortened waits add up to 3.1 s (0.1 + 0.2 + 0.4 + 0.8 + 1.6). The rest of the 30 s
  // is for noticing the loss and for attempts that get no answer.
  ASSERT_TRUE(pump([&] { return lastError() == "auto_reconnect_exhausted"; }, 30s)) << lastError();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), std::string("media_reconnecting")), 5);
  (void)pump([] { return false; }, 4s);  // longer than a sixth wait (3.2 s) would be
  EXPECT_EQ(lastError(), "auto_reconnect_exhausted") << "no sixth attempt";
  EXPECT_EQ(std::count(errors.begin(), errors.end(), std::string("media_reconnecting")), 5) << "no sixth attempt";
}

}  // namespace
}  // namespace services::guest_test

int main(int argc, char** argv) {
  // Crash reports and the temp folder are set up before the application object and the tests, so
  // that both already run under them.
  testsupport::reportCrashes();
  testsupport::useProcessTempFolder();
  // Sockets, timers and queued calls need Qt's application object, so it must exist before the
  // first test starts and outlive the last.
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
