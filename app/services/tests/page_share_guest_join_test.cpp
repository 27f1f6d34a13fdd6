// The receiver's guest service joining shares: against the real LAN host over a real
// share service on loopback (approval, invites, passwords, leaving, reconnection) and
// against a hostile sender that answers what a real one never would. The media session
// is scripted; every timer runs on the share world's fake clock.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/fake_clock.h"
#include "core/kv_store.h"
#include "core/secret_protector.h"
#include "logging/kq_log.h"
#include "logging/kq_log_config.h"
#include "page_share/mdns/page_share_mdns_names.h"
#include "page_share/page_share_lan_crypto.h"
#include "page_share/page_share_lan_host_environment.h"
#include "page_share/page_share_lan_host_service.h"
#include "page_share/page_share_media_host_service.h"
#include "page_share_guest_hostile_sender.h"
#include "page_share_guest_known_browse.h"
#include "page_share_guest_log_capture.h"
#include "page_share_session_fixture.h"
#include "model/providers/account_info.h"
#include "recording_providers.h"
#include "services/page_share_guest/page_share_guest_connection_history.h"
#include "services/page_share_guest/page_share_guest_identity.h"
#include "services/page_share_guest/page_share_guest_join_answer.h"
#include "services/page_share_guest/page_share_guest_service.h"
#include "page_share_guest_unavailable_media.h"

namespace services {
namespace {

using guest_test::announcementOf;
using guest_test::KnownBrowse;
using guest_test::LogCapture;

using namespace std::chrono_literals;
using page_share::Json;
using page_share::OrderedJson;
using page_share::PageShareJoinResult;
using page_share::PageShareJoinStatus;
using page_share::PageShareLanEndpoint;
using page_share::PageSharePublicSummary;
using page_share_test::HostileSender;
namespace mdns = page_share::mdns;

// The media session as the service sees it, with what was asked of it in order.
class ScriptedMedia final : public PageShareGuestMediaPort {
 public:
  explicit ScriptedMedia(std::vector<std::string>& journal) : journal_(journal) {}

  QCoro::Task<void> initialize() override { co_return; }
  // Keeps the context, through whose callbacks a test can later report a media failure or send a
  // signal as the media session would.
  QCoro::Task<void> prepare(PageShareGuestMediaContext context) override {
    journal_.push_back("prepare");
    prepared.push_back(std::move(context));
    co_return;
  }
  QCoro::Task<page_share::PageShareCheck> authorize(std::string accessToken) override {
    // Noted before the wait, so a test can see that the authorisation has begun and act while it
    // is held.
    authorized.push_back(accessToken);
    if (authorizationHeld) {
      // A copy in the coroutine's own frame, so the wait does not depend on the member while it is
      // suspended.
      const page_share::PageShareCompleter<bool> held = *authorizationHeld;
      co_await held.wait();
    }
    co_return page_share::PageShareCheck::success();
  }
  // Decides the routing of a message from the sender: these three types go to the media session,
  // and others are left to the service.
  bool isMediaSignal(const Json& message) const override {
    const std::string type = message.value("type", "");
    return type == "webrtcOffer" || type == "webrtcCandidate" || type == "webrtcRenegotiationAnswer";
  }
  QCoro::Task<page_share::PageShareCheck> handleSignal(Json message) override {
    handledSignals.push_back(std::move(message));
    co_return page_share::PageShareCheck::success();
  }
  QCoro::Task<void> stop() override {
    ++stops;
    co_return;
  }
  QCoro::Task<void> shutdown() override {
    ++shutdowns;
    co_return;
  }
  void setRemoteAudioEnabled(bool enabled) override { (void)enabled; }
  // Reports the microphone as switched in every case, so talk cannot fail for want of a device
  // here.
  QCoro::Task<bool> setTalkMicrophoneEnabled(bool enabled) override {
    (void)enabled;
    co_return true;
  }

  // One entry per join attempt that got as far as the media, which is how the tests count joins
  // and reconnections.
  std::vector<PageShareGuestMediaContext> prepared;
  std::vector<std::string> authorized;
  // Set: authorisations wait until it completes.
  std::optional<page_share::PageShareCompleter<bool>> authorizationHeld;
  std::vector<Json> handledSignals;
  int stops = 0;
  int shutdowns = 0;

 private:
  std::vector<std::string>& journal_;
};

// The guest service over a temporary box, a scripted media session and a browse that
// announces `announced` (none: a browse that finds nothing). Runs on `clock`.
class Guest {
 public:
  Guest(core::FakeClock& clock, std::optional<PageShareLanEndpoint> announced,
        std::shared_ptr<PageShareGuestMediaPort> media = nullptr)
      : clock_(clock) {
    EXPECT_TRUE(dir_.isValid());
    box_ = core::KvStore::open(dir_.filePath("settings.sqlite").toStdString());
    protector_ = core::SecretProtector::open(dir_.filePath("secret.key").toStdString());
    // Made even when another media port is passed in, so the member is never null; the service
    // then does not use it.
    scripted = std::make_shared<ScriptedMedia>(journal);
    PageShareGuestEnvironment environment;
    // These callbacks read the members at the time of the call, so a test may set the preferences
    // or the account provider after the service has been built.
    environment.settingsBox = [this] { return box_.get(); };
    environment.preferences = [this]() -> const core::KvStore* { return preferences; };
    environment.protector = [this] { return protector_; };
    environment.userProvider = [this] { return userProvider; };
    environment.hostName = [] { return QStringLiteral("test-receiver"); };
    environment.startBrowse = [this, announced](mdns::MdnsBrowser::Handlers, std::string* error) {
      // Counted before the refusal, so a refused browse counts as well.
      ++browses;
      if (refuseBrowse) {
        *error = "no responder";
        // A null browse together with an error text is how a failed start is reported.
        return std::unique_ptr<PageShareGuestBrowse>();
      }
      std::vector<mdns::MdnsService> known;
      // The announcement carries the sender's endpoint, which is what lets a join by invite code
      // find it.
      if (announced) known.push_back(announcementOf(*announced));
      return std::unique_ptr<PageShareGuestBrowse>(std::make_unique<KnownBrowse>(known));
    };
    environment.queryList = [](PageShareLanEndpoint) -> QCoro::Task<PageShareGuestPublicListAnswer> {
      co_return PageShareGuestPublicListAnswer::success({});
    };
    // The real socket, so handshake, sealing and close codes go over loopback as in use.
    environment.connectSocket = PageShareGuestSignalSocket::connect;
    environment.media = media ? media : scripted;
    service = std::make_unique<PageShareGuestService>(std::move(environment));
  }

  // Runs `task` to its end, moving the fake clock on in small steps (the leave's 80 ms).
  template <typename T>
  std::optional<T> finish(QCoro::Task<T>&& task) {
    // Shared with the callback because the task may outlive this call; the result is empty if the
    // task did not end within the rounds of settle.
    auto slot = std::make_shared<std::optional<T>>();
    std::move(task).then([slot](T value) { *slot = std::move(value); });
    settle([&] { return slot->has_value(); });
    return *slot;
  }
  bool finishVoid(QCoro::Task<void>&& task) {
    auto done = std::make_shared<bool>(false);
    std::move(task).then([done] { *done = true; });
    return settle([&] { return *done; });
  }
  // Waits for a condition in at most 1000 rounds of 5 ms real and 10 ms fake time. One call thus
  // moves the fake clock by no more than 10 s, which is less than the 20 s between keep-alive
  // pings and far below the 130 s limit of a join answer. The condition is asked a last time at
  // the end.
  template <typename Done>
  bool settle(Done done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
      // Real time first, so that socket traffic is handled before the timers move on.
      QTest::qWait(5);
      clock_.advance(10ms);
    }
    return done();
  }

  // A join started now; its answer lands in the returned slot.
  std::shared_ptr<std::optional<PageShareJoinResult>> start(QCoro::Task<PageShareJoinResult>&& task) {
    // Does not turn the event loop, so the join makes progress over the network only once the test
    // waits.
    auto slot = std::make_shared<std::optional<PageShareJoinResult>>();
    std::move(task).then([slot](PageShareJoinResult result) { *slot = std::move(result); });
    return slot;
  }

  PageShareGuestState& state() { return service->state(); }
  core::KvStore& box() { return *box_; }
  // The text exactly as it lies in the store, for checking that nothing confidential can be read
  // in it.
  std::string storedHistory() { return box_->getString(kPageShareGuestConnectionHistoryKey).value_or(""); }

  // Declared before the media session that holds a reference to it, and so destroyed after it.
  std::vector<std::string> journal;
  std::shared_ptr<ScriptedMedia> scripted;
  std::unique_ptr<PageShareGuestService> service;
  int browses = 0;
  bool refuseBrowse = false;
  model::IUserProvider* userProvider = nullptr;  // none, as in the receiver process
  const core::KvStore* preferences = nullptr;

 private:
  core::FakeClock& clock_;
  QTemporaryDir dir_;
  std::unique_ptr<core::KvStore> box_;
  std::shared_ptr<const core::SecretProtector> protector_;
};

// The sender: a real share service and its LAN host on loopback.
struct SenderWorld {
  // A share, and the LAN host started for it (the host runs while a share is active).
  page_share::PageShareSession share(page_share::PageShareCreateOptions options) {
    // The share is activated before the host is started, since the host runs only while a share is
    // active.
    const page_share::PageShareSession session = world.active(std::move(options));
    // One host serves later shares too; starting it again would change the port in the endpoint.
    if (!host) {
      page_share::PageShareLanHostEnvironment environment =
          page_share::pageShareLanHostEnvironment(*world.service, page_share::PageShareMediaHostService::instance());
      // The publisher is the media session's own concern: this one offers and is ready.
      environment.startPublisher = [this](std::string, std::string receiverId, page_share::PageShareSignalSender send,
                                          page_share::PageShareSession) -> QCoro::Task<page_share::PageShareCheck> {
        // One entry per start, so a reconnection shows as a second one with the receiver's id.
        publisherStarts.push_back(receiverId);
        // The text in the offer is a marker that the log test searches for.
        send(Json{{"type", "webrtcOffer"}, {"sdp", "v=0 o=- SDP-OFFER-TEXT"}});
        co_return page_share::PageShareCheck::success();
      };
      host = std::make_unique<page_share::PageShareLanHostService>(std::move(environment));
      host->initialize();
      // The port read below is known only once the host runs.
      EXPECT_TRUE(QTest::qWaitFor([&] { return host->isRunning(); }, 15000));
      const auto identity = page_share::PageShareLanCryptoIdentity::instance();
      endpoint = PageShareLanEndpoint{(*identity.value)->senderId(), (*identity.value)->publicKeyEncoded(),
                                      "127.0.0.1", *host->port()};
    }
    return session;
  }
  PageSharePublicSummary summaryOf(const page_share::PageShareSession& session) {
    // Uses the endpoint filled in by share, so it can be called only after that.
    return PageSharePublicSummary::fromSession(endpoint, std::nullopt, endpoint.senderInstanceId, session);
  }

  // Declared before the host, whose environment is built on this world's service, so the host is
  // destroyed first.
  page_share_test::SessionWorld world;
  std::vector<std::string> publisherStarts;
  std::unique_ptr<page_share::PageShareLanHostService> host;
  PageShareLanEndpoint endpoint;
};

// ---- the answer on the wire -------------------------------------------------------------

TEST(GuestJoinAnswerTest, OnlyAnswersToThisJoinCountByTheirType) {
  const std::string id = "join-id-0001";
  struct Case {
    const char* label;
    Json message;
    std::optional<PageShareJoinStatus> status;
  };
  // The first five messages answer this join and give a status; in the others the status, id,
  // version, type or shape is wrong, and none of them may count as an answer, not even where the
  // status says accepted.
  const std::vector<Case> cases{
      {"error with a status code", {{"v", 1}, {"type", "error"}, {"id", id}, {"code", "rateLimited"}},
       PageShareJoinStatus::rateLimited},
      {"error with another code", {{"v", 1}, {"type", "error"}, {"id", id}, {"code", "invalid_request"}},
       PageShareJoinStatus::rejected},
      {"error without a code", {{"v", 1}, {"type", "error"}, {"id", id}}, PageShareJoinStatus::rejected},
      {"decision", {{"v", 1}, {"type", "joinDecision"}, {"id", id}, {"status", "approvalRequired"}},
       PageShareJoinStatus::approvalRequired},
      {"result", {{"v", 1}, {"type", "joinResult"}, {"id", id}, {"status", "invalidPassword"}},
       PageShareJoinStatus::invalidPassword},
      {"status outside the ten", {{"v", 1}, {"type", "joinResult"}, {"id", id}, {"status", "maybe"}}, std::nullopt},
      {"another id", {{"v", 1}, {"type", "joinResult"}, {"id", "other"}, {"status", "accepted"}}, std::nullopt},
      {"version 2", {{"v", 2}, {"type", "joinResult"}, {"id", id}, {"status", "accepted"}}, std::nullopt},
      {"another type", {{"v", 1}, {"type", "listResult"}, {"id", id}, {"status", "accepted"}}, std::nullopt},
      {"not a map", Json::array({1, 2}), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto answer = readPageShareGuestJoinAnswer(c.message, id);
    // Whether there is an answer at all is compared first, so the status is read only where both
    // sides have one.
    EXPECT_EQ(answer.has_value(), c.status.has_value()) << c.label;
    if (answer && c.status) {
      EXPECT_EQ(answer->status, *c.status) << c.label;
    }
  }
  // An error answer carries nothing else even when the sender adds fields.
  const auto error = readPageShareGuestJoinAnswer(
      Json{{"v", 1}, {"type", "error"}, {"id", id}, {"code", "accepted"}, {"accessToken", "token-0123456789abcdefghij"}},
      id);
  ASSERT_TRUE(error);
  EXPECT_FALSE(error->accessToken);
  // The word accepted in an error must not open a share: the token was dropped, and an acceptance
  // without one is not usable.
  EXPECT_FALSE(isUsablePageShareGuestAcceptance(*error, "session"));
}

TEST(GuestJoinAnswerTest, TheJoinMessageCarriesOnlyTheGivenCredentials) {
  const page_share::PageShareReceiverIdentity receiver{"receiver-0123456789abc", "client-0123456789abcde", "Desk"};
  PageShareGuestJoinCredentials credentials;
  credentials.password = "pw";
  const OrderedJson message = pageShareGuestJoinMessage("join-id-0001", receiver, "session-1", credentials);
  // Compared as text, which also fixes the order of the keys. Credentials that were not given
  // leave no key at all, not one holding null.
  EXPECT_EQ(message.dump(),
            R"({"v":1,"type":"join","id":"join-id-0001","receiver":{"receiverId":"receiver-0123456789abc",)"
            R"("clientInstanceId":"client-0123456789abcde","displayName":"Desk"},"sessionId":"session-1","password":"pw"})");
}

// ---- identity and the discovery switch ------------------------------------------------------

TEST(GuestServiceTest, InitialisationStoresTheIdentityAndAFailedBrowseTurnsTheSwitchBackOff) {
  core::FakeClock clock;
  // Installed before the guest is built, so that its timers use the fake clock, and declared
  // before it, so that it is removed only after the guest is gone.
  core::ScopedClock scoped(clock);
  Guest guest(clock, std::nullopt);
  // Stored before the initialisation, which has to pick the switch up from there.
  ASSERT_TRUE(guest.box().set(kPageShareGuestDiscoveryEnabledKey, core::KvValue(true)));
  ASSERT_TRUE(guest.finishVoid(guest.service->initialize()));
  EXPECT_TRUE(guest.state().discoveryEnabled.value());
  const auto clientId = guest.box().getString(kPageShareGuestClientInstanceIdKey);
  ASSERT_TRUE(clientId);
  EXPECT_EQ(clientId->size(), 22u);
  EXPECT_EQ(guest.box().getString(kPageShareGuestDisplayNameKey), std::optional<std::string>("test-receiver"));
  const auto receiver = guest.service->receiverForSession("session-0123456789abcdef");
  // The client id stays the same for the whole installation, while the receiver id belongs to one
  // session.
  EXPECT_EQ(receiver.clientInstanceId, *clientId);
  EXPECT_EQ(guest.service->receiverForSession("session-0123456789abcdef"), receiver) << "one id per session";
  EXPECT_NE(guest.service->receiverForSession("session-other-0123456789").receiverId, receiver.receiverId);

  guest.refuseBrowse = true;
  // Switching on while already on starts a new browse, and this one is refused.
  const auto enabled = guest.finish(guest.service->setDiscoveryEnabled(true));
  ASSERT_TRUE(enabled);
  EXPECT_FALSE(enabled->ok());
  EXPECT_FALSE(guest.state().discoveryEnabled.value());
  EXPECT_FALSE(guest.state().discovering.value());
  EXPECT_EQ(guest.state().lastErrorCode.value(), std::optional<std::string>("discovery_failed"));
  // The failure is stored too, so the next start does not come up with a switch that is on and a
  // browse that is not running.
  EXPECT_EQ(guest.box().getBool(kPageShareGuestDiscoveryEnabledKey), std::optional<bool>(false));

  guest.refuseBrowse = false;
  // A failed attempt must not block a later one.
  const auto again = guest.finish(guest.service->setDiscoveryEnabled(true));
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->ok());
  EXPECT_TRUE(guest.state().discovering.value());
  EXPECT_EQ(guest.box().getBool(kPageShareGuestDiscoveryEnabledKey), std::optional<bool>(true));
  const auto off = guest.finish(guest.service->setDiscoveryEnabled(false));
  ASSERT_TRUE(off);
  EXPECT_FALSE(guest.state().discovering.value());
  EXPECT_EQ(guest.box().getBool(kPageShareGuestDiscoveryEnabledKey), std::optional<bool>(false));
}

// ---- joins against the real LAN host -------------------------------------------------------

TEST(GuestJoinTest, APublicShareWaitsForApprovalThenConnectsIsRecordedAndLeft) {
  SenderWorld sender;
  const auto shared = sender.share(page_share_test::shareOptions("Lobby", true));
  // Runs on the sender's clock, so that the timers of both ends move together.
  Guest guest(sender.world.clock, std::nullopt);
  // The sender's question goes into the same journal as the media's preparation, which makes the
  // order across the two ends visible.
  auto notices = sender.world.service->pendingApprovalNotices().listen(
      [&](const page_share::PageSharePendingApprovalNotice&) { guest.journal.push_back("approval asked"); });

  auto joined = guest.start(guest.service->joinPublicShare(sender.summaryOf(shared), std::nullopt));
  // The join is held open here, as the sender has been asked but has not answered.
  ASSERT_TRUE(guest.settle([&] { return guest.state().joinState.value() == PageShareGuestJoinState::waitingApproval; }));
  EXPECT_EQ(guest.journal, (std::vector<std::string>{"prepare", "approval asked"})) << "media prepared before the join";
  ASSERT_EQ(sender.world.notices.size(), 1u);

  // A second join while this one waits is refused at once and leaves this one alone.
  const auto second = guest.finish(guest.service->joinPublicShare(sender.summaryOf(shared), std::nullopt));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->status, PageShareJoinStatus::rejected);
  EXPECT_EQ(guest.state().joinState.value(), PageShareGuestJoinState::waitingApproval);
  // The refusal came before the media was touched, so the waiting join keeps its own preparation.
  EXPECT_EQ(guest.scripted->prepared.size(), 1u);

  // A reference that is read again further down, so the notices must not be cleared before then.
  const auto& notice = sender.world.notices.front();
  (void)testsupport::awaitTask(sender.world.service->resolvePendingReceiver(true, notice.receiverId, notice.sessionId));
  ASSERT_TRUE(guest.settle([&] { return joined->has_value(); }));
  EXPECT_EQ((*joined)->status, PageShareJoinStatus::accepted);
  EXPECT_EQ(guest.state().joinState.value(), PageShareGuestJoinState::connected);
  const auto connection = guest.state().activeConnection.value();
  ASSERT_TRUE(connection);
  EXPECT_EQ(connection->sessionId, shared.sessionId);
  EXPECT_EQ(connection->title, "Lobby");
  EXPECT_EQ(connection->receiver.receiverId, notice.receiverId);
  EXPECT_EQ(connection->receiver.displayName, "test-receiver");
  // The media session must be authorised with the very token the connection holds, and exactly
  // once.
  EXPECT_EQ(guest.scripted->authorized, std::vector<std::string>{connection->accessToken});
  // The offer travels as a message of its own and may arrive after the join has been answered.
  ASSERT_TRUE(guest.settle([&] { return guest.scripted->handledSignals.size() == 1; }));
  EXPECT_EQ(guest.scripted->handledSignals[0]["type"], "webrtcOffer");
  ASSERT_EQ(guest.state().connectionHistory.value().size(), 1u);
  // The key joins the sender's id and the session's id, so one share is remembered once even if it
  // is joined again.
  EXPECT_EQ(guest.state().connectionHistory.value()[0].stableKey(), sender.endpoint.senderInstanceId + ":" + shared.sessionId);
  EXPECT_FALSE(guest.state().connectionHistory.value()[0].isPrivate);
  // Even the session id must not be readable in the store.
  EXPECT_EQ(guest.storedHistory().find(shared.sessionId), std::string::npos) << "stored protected";
  ASSERT_TRUE(sender.world.session(shared.sessionId).receiverId);

  // Taken just before the leave, since the join may have stopped the media on its own account.
  const int stopsBefore = guest.scripted->stops;
  ASSERT_TRUE(guest.finishVoid(guest.service->leaveActiveShare()));
  EXPECT_EQ(guest.state().joinState.value(), PageShareGuestJoinState::idle);
  EXPECT_FALSE(guest.state().activeConnection.value());
  EXPECT_EQ(guest.scripted->stops, stopsBefore + 1);
  // The sender hears "leave" and frees its receiver place.
  EXPECT_TRUE(guest.settle([&] { return !sender.world.session(shared.sessionId).receiverId; }));
}

TEST(GuestJoinTest, ARefusedApprovalFailsTheJoin) {
  SenderWorld sender;
  const auto shared = sender.share(page_share_test::shareOptions("Lobby", true));
  Guest guest(sender.world.clock, std::nullopt);
  auto joined = guest.start(guest.service->joinPublicShare(sender.summaryOf(shared), std::nullopt));
  ASSERT_TRUE(guest.settle([&] { return !sender.world.notices.empty(); }));
  const auto& notice = sender.world.notices.front();
  (void)testsupport::awaitTask(sender.world.service->resolvePendingReceiver(false, notice.receiverId, notice.sessionId));
  // The refusal reaches the receiver as the answer to its waiting join and not as a lost
  // connection.
  ASSERT_TRUE(guest.settle([&] { return joined->has_value(); }));
  EXPECT_EQ((*joined)->status, PageShareJoinStatus::rejected);
  EXPECT_EQ(guest.state().joinState.value(), PageShareGuestJoinState::failed);
  EXPECT_EQ(guest.state().lastErrorCode.value(), std::optional<std::string>("rejected"));
  EXPECT_FALSE(guest.state().activeConnection.value());
  // The media was prepared before the join was sent, so a refused join has to stop it again.
  EXPECT_GE(guest.scripted->stops, 1);
  EXPECT_TRUE(guest.scripted->authorized.empty());
  // Only accepted joins are remembered.
  EXPECT_TRUE(guest.state().connectionHistory.value().empty());
}

TEST(GuestJoinTest, InviteCodesJoinByTheirRulesAndTheLogKeepsNoSecret) {
  // Comes first, so that it sees whatever either end writes from here on.
  LogCapture log;
  SenderWorld sender;
  const std::string password = "Pw-Secret-4711";
  const auto shared = sender.share(page_share_test::shareOptions("Back office", false, password));
  const std::string oldCode = *sender.world.service->getInviteCode(shared.sessionId);
  // Here the browse announces the sender, since a join by code starts from the code alone and has
  // to look the sender up.
  Guest guest(sender.world.clock, sender.endpoint);

  // Not a code: nothing looked up, nothing prepared, nothing sent.
  const auto garbage = guest.finish(guest.service->joinByInviteCode("torvik-share.1.not-base64!", password));
  ASSERT_TRUE(garbage);
  EXPECT_EQ(garbage->status, PageShareJoinStatus::invalidInvite);
  EXPECT_EQ(guest.browses, 0);
  EXPECT_TRUE(guest.scripted->prepared.empty());
  // Idle and not failed: a text that is no code does not even begin a join.
  EXPECT_EQ(guest.state().joinState.value(), PageShareGuestJoinState::idle);

  const auto wrong = guest.finish(guest.service->joinByInviteCode(oldCode, std::string("wrong-password")));
  ASSERT_TRUE(wrong);
  // The code was right, so the sender was found and asked; only the password decided.
  EXPECT_EQ(wrong->status, PageShareJoinStatus::invalidPassword);
  EXPECT_EQ(guest.state().lastErrorCode.value(), std::optional<std::string>("invalidPassword"));
  EXPECT_EQ(guest.state().joinState.value(), PageShareGuestJoinState::failed);

  // Spaces around a pasted code must not matter, neither for the join nor for what is remembered.
  const auto right = guest.finish(guest.service->joinByInviteCode("  " + oldCode + "  ", password));
  ASSERT_TRUE(right);
  // No one approves anything here: the right code and password are enough.
  ASSERT_EQ(right->status, PageShareJoinStatus::accepted);
  EXPECT_EQ(guest.state().joinState.value(), PageShareGuestJoinState::connected);
  const std::string accessToken = guest.state().activeConnection.value()->accessToken;
  ASSERT_EQ(guest.state().connectionHistory.value().size(), 1u);
  // A copy, used for the join from history after the share has been left.
  const PageShareGuestHistoryEntry entry = guest.state().connectionHistory.value()[0];
  EXPECT_TRUE(entry.isPrivate);
  EXPECT_TRUE(entry.requiresPassword);
  EXPECT_EQ(entry.inviteCode, std::optional<std::string>(oldCode)) << "the trimmed code";
  EXPECT_EQ(guest.storedHistory().find(oldCode), std::string::npos) << "the invite is stored protected";
  ASSERT_TRUE(guest.finishVoid(guest.service->leaveActiveShare()));

  // A remembered share that asks for a password and holds no token is not joined as it is.
  const int browsesBefore = guest.browses;
  const auto fromHistory = guest.finish(guest.service->joinHistory(entry));
  ASSERT_TRUE(fromHistory);
  EXPECT_EQ(fromHistory->status, PageShareJoinStatus::passwordRequired);
  EXPECT_EQ(guest.browses, browsesBefore);
  // The two are the join with the wrong password and the one with the right password; the
  // unreadable code and the join from history add none.
  EXPECT_EQ(guest.scripted->prepared.size(), 2u) << "nothing prepared, nothing sent";

  // A rotated invite no longer opens the share.
  ASSERT_TRUE(testsupport::awaitTask(sender.world.service->rotateInviteCode(shared.sessionId)));
  // The share and its password are unchanged, so the refusal can come only from the outdated code.
  const auto rotated = guest.finish(guest.service->joinByInviteCode(oldCode, password));
  ASSERT_TRUE(rotated);
  EXPECT_EQ(rotated->status, PageShareJoinStatus::invalidInvite);
  EXPECT_EQ(guest.state().lastErrorCode.value(), std::optional<std::string>("invalidInvite"));

  const std::string decoded = log.decoded();
  // The success line must be found first: without it, the absence of the secrets below could
  // simply mean that nothing was captured.
  EXPECT_NE(decoded.find("游客分页分享业务接入成功 session=" + shared.sessionId), std::string::npos);
  for (const std::string& secret :
       {password, std::string("wrong-password"), oldCode, accessToken, std::string("SDP-OFFER-TEXT")})
    EXPECT_EQ(decoded.find(secret), std::string::npos) << secret;
}

TEST(GuestJoinTest, AStalledMediaJoinsTheShareAgainAndIsAccepted) {
  // A public share joined with its password, and a private one joined by invite: the
  // rejoin carries neither, only the access token of the join.
  for (const bool isPublic : {true, false}) {
    SCOPED_TRACE(isPublic ? "public" : "private");
    // A new world for each round, so the second starts without history, tokens or publisher starts
    // of the first.
    SenderWorld sender;
    const auto shared = sender.share(page_share_test::shareOptions("Lobby", isPublic, std::string("pw-0001")));
    Guest guest(sender.world.clock, sender.endpoint);
    const auto joined =
        isPublic ? guest.finish(guest.service->joinPublicShare(sender.summaryOf(shared), std::string("pw-0001")))
                 : guest.finish(guest.service->joinByInviteCode(*sender.world.service->getInviteCode(shared.sessionId),
                                                                std::string("pw-0001")));
    ASSERT_TRUE(joined);
    ASSERT_EQ(joined->status, PageShareJoinStatus::accepted);
    // A copy, as the active connection is replaced when the share is joined again.
    const auto first = *guest.state().activeConnection.value();

    // Reports the stall the way the media session would. The state and the error code change
    // within this call, before any waiting.
    guest.scripted->prepared.back().onConnectionFailure(kPageShareGuestMediaStalled);
    EXPECT_EQ(guest.state().joinState.value(), PageShareGuestJoinState::connecting);
    EXPECT_EQ(guest.state().lastErrorCode.value(), std::optional<std::string>("media_reconnecting"));
    // Two authorisations: one for the first join and one for the rejoin. Waiting for the second
    // keeps the check below from passing on the old connection.
    ASSERT_TRUE(guest.settle([&] { return guest.scripted->authorized.size() == 2; }));
    ASSERT_TRUE(guest.settle([&] { return guest.state().joinState.value() == PageShareGuestJoinState::connected; }));
    EXPECT_EQ(guest.scripted->prepared.size(), 2u);
    // With a new id the sender would see a stranger while its only place is still taken.
    EXPECT_EQ(guest.scripted->prepared[1].receiverId, first.receiver.receiverId) << "one receiver id per session";
    EXPECT_EQ(guest.state().activeConnection.value()->sessionId, shared.sessionId);
    EXPECT_EQ(guest.state().connectionHistory.value().size(), 1u) << "a reconnection records nothing";
    EXPECT_EQ(sender.publisherStarts.size(), 2u) << "the sender started the media again";
    // The code shown during the reconnection must go once the share is back.
    EXPECT_EQ(guest.state().lastErrorCode.value(), std::nullopt);
  }
}

TEST(GuestJoinTest, WhenTheSenderIsGoneFiveReconnectionsAreMadeThenItGivesUp) {
  SenderWorld sender;
  const auto shared = sender.share(page_share_test::shareOptions("Lobby", true, std::string("pw-0001")));
  Guest guest(sender.world.clock, std::nullopt);
  const auto joined = guest.finish(guest.service->joinPublicShare(sender.summaryOf(shared), std::string("pw-0001")));
  ASSERT_TRUE(joined);
  ASSERT_EQ(joined->status, PageShareJoinStatus::accepted);
  std::vector<std::optional<std::string>> codes;
  // Collects every change of the code, because the intermediate ones are overwritten before the
  // test could read them.
  auto watching = guest.state().lastErrorCode.listen([&](const std::optional<std::string>& code) { codes.push_back(code); });

  sender.host.reset();  // the sender's LAN host goes: the socket ends, every rejoin is refused
  // Up to 400 steps of 100 ms make 40 s of fake time, enough for the five attempts and the pauses
  // between them; the 5 ms of real time in each step let the refused connections come back.
  for (int step = 0; step < 400 && guest.state().lastErrorCode.value() != std::optional<std::string>("auto_reconnect_exhausted");
       ++step) {
    QTest::qWait(5);
    sender.world.clock.advance(100ms);
  }
  EXPECT_EQ(guest.state().lastErrorCode.value(), std::optional<std::string>("auto_reconnect_exhausted"));
  // Each attempt sets this code once, so its count is the number of attempts.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), std::optional<std::string>("media_reconnecting")), 5);
  // The lost socket is reported before the first attempt is made.
  EXPECT_EQ(codes.front(), std::optional<std::string>("connection_closed"));
  ASSERT_TRUE(guest.state().activeConnection.value()) << "the share stays until the user leaves";
  // Another minute passes after giving up, and a timer still running would show as one more
  // preparation.
  const size_t prepared = guest.scripted->prepared.size();
  sender.world.clock.advance(60s);
  QTest::qWait(50);
  EXPECT_EQ(guest.scripted->prepared.size(), prepared) << "no sixth attempt";
}

TEST(GuestJoinTest, TheAutomaticEntryIsJoinedWhenThePageOpensUnlessTheFirstAccountSignsInAutomatically) {
  SenderWorld sender;
  auto options = page_share_test::shareOptions("Lobby", true, std::string("pw-0001"), true);
  const auto shared = sender.share(std::move(options));
  Guest guest(sender.world.clock, sender.endpoint);
  const auto joined = guest.finish(guest.service->joinPublicShare(sender.summaryOf(shared), std::string("pw-0001")));
  ASSERT_TRUE(joined);
  ASSERT_EQ(joined->status, PageShareJoinStatus::accepted);
  // Joining without the password later depends on this token, so the test would prove nothing if
  // it were missing.
  ASSERT_TRUE(guest.state().activeConnection.value()->persistentAccessToken) << "the sender allows it";
  const std::string key = guest.state().connectionHistory.value().at(0).stableKey();
  EXPECT_EQ(guest.finish(guest.service->setAutoConnectHistory(key, true)), std::optional<bool>(true));
  ASSERT_TRUE(guest.finishVoid(guest.service->leaveActiveShare()));
  // The share has room for one receiver, so the sender must have freed the place before the
  // automatic join can be accepted.
  ASSERT_TRUE(guest.settle([&] { return !sender.world.session(shared.sessionId).receiverId; }));

  // The first remembered account signs in automatically: the page's opening joins nothing.
  core::KvStore& preferences = guest.box();
  // The account named in this key must be the one in the sign-in history below, or the switch
  // would not be found for it.
  ASSERT_TRUE(preferences.set("tolmek_PC-RUVO_isAutoLogin_anna@example.com", true));
  model::testing::RecordingUserProvider provider(1);
  provider.signHistory.push_back(std::make_shared<model::AccountInfo>());
  provider.signHistory.back()->account = "anna@example.com";
  // The callbacks of the environment read both pointers on each call, so setting them now takes
  // effect at the next opening of the page.
  guest.userProvider = &provider;
  guest.preferences = &preferences;
  const size_t preparedBefore = guest.scripted->prepared.size();
  ASSERT_TRUE(guest.finishVoid(guest.service->resumeConfiguredDiscovery()));
  EXPECT_TRUE(guest.state().autoConnectSuppressedByAutoLogin.value());
  // Sixty steps give 0.6 s of fake time in which a join that was only delayed would still show up.
  for (int i = 0; i < 60; ++i) {  // the page stays open a while
    QTest::qWait(5);
    sender.world.clock.advance(10ms);
  }
  EXPECT_EQ(guest.scripted->prepared.size(), preparedBefore);

  // Without the account provider nothing is suppressed: the entry is joined by its token.
  guest.userProvider = nullptr;
  ASSERT_TRUE(guest.finishVoid(guest.service->resumeConfiguredDiscovery()));
  EXPECT_FALSE(guest.state().autoConnectSuppressedByAutoLogin.value());
  // No password is given anywhere in this part, so the connected state shows that the stored token
  // was enough.
  ASSERT_TRUE(guest.settle([&] { return guest.state().joinState.value() == PageShareGuestJoinState::connected; }));
  EXPECT_EQ(guest.state().activeConnection.value()->sessionId, shared.sessionId);
  // Exactly one join, although the page was opened twice.
  EXPECT_EQ(guest.scripted->prepared.size(), preparedBefore + 1);
  EXPECT_TRUE(guest.state().connectionHistory.value().at(0).autoConnect) << "still the automatic entry";
}

// ---- a hostile sender -----------------------------------------------------------------------

// A join to the hostile sender up to the point where its sealed "join" arrived.
struct HostileJoin {
  explicit HostileJoin(core::FakeClock& clock, std::shared_ptr<PageShareGuestMediaPort> media = nullptr)
      : guest(clock, std::nullopt, std::move(media)) {}

  // Builds the summary by hand, so no real share stands behind it. A given senderId goes into the
  // acknowledgement in place of the true one.
  bool start(const std::string& senderId = {}) {
    PageSharePublicSummary summary;
    summary.senderInstanceId = sender.endpoint().senderInstanceId;
    summary.sessionId = "session-0123456789abcdef";
    summary.title = "Lobby";
    summary.endpoint = sender.endpoint();
    answer = guest.start(guest.service->joinPublicShare(summary, std::nullopt));
    if (!sender.waitForHello()) return false;
    sender.acknowledge(senderId);
    // After a false name the receiver must not send its join, so waiting for one would only use up
    // the time.
    if (!senderId.empty()) return true;
    return guest.settle([&] { return !sender.opened().empty(); });
  }
  // The first sealed map is the join, as the hello before it is not sealed.
  Json joinMessage() { return sender.opened().at(0); }
  void reply(OrderedJson map) { sender.sendText(QByteArray::fromStdString(sender.seal(map))); }
  // The id comes from the join itself, since an answer with another id would be ignored. The
  // spaces around the title are there for the check that it is trimmed.
  OrderedJson accepted() {
    return OrderedJson{{"v", 1},
                       {"type", "joinResult"},
                       {"id", joinMessage()["id"]},
                       {"status", "accepted"},
                       {"sessionId", "session-0123456789abcdef"},
                       {"accessToken", "access-token-0123456789abcdef"},
                       {"permissions", {{"viewVideo", true}, {"listenDeviceAudio", true}}},
                       {"title", "  Hostile lobby  "},
                       {"layoutType", 4}};
  }
  bool waitForClose() {
    return guest.settle([&] { return sender.closeCode().has_value(); });
  }

  // Declared before the guest, so the sender is still there when the guest and its socket are
  // destroyed.
  HostileSender sender;
  Guest guest;
  std::shared_ptr<std::optional<PageShareJoinResult>> answer;
};

TEST(GuestHostileJoinTest, AHelloAckNamingAnotherSenderFailsTheConnection) {
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  HostileJoin join(clock);
  ASSERT_TRUE(join.start("another-sender-0123456789abcdefghijklmno"));
  ASSERT_TRUE(join.guest.settle([&] { return join.answer->has_value(); }));
  EXPECT_EQ((*join.answer)->status, PageShareJoinStatus::sessionUnavailable);
  EXPECT_EQ(join.guest.state().joinState.value(), PageShareGuestJoinState::failed);
  EXPECT_EQ(join.guest.state().lastErrorCode.value(), std::optional<std::string>("connection_failed"));
  ASSERT_TRUE(join.waitForClose());
  // 1002 is the WebSocket code for a protocol error, which sets this apart from the normal close
  // of a refused join.
  EXPECT_EQ(*join.sender.closeCode(), 1002);
  EXPECT_TRUE(join.sender.opened().empty()) << "no join was sent";
}

TEST(GuestHostileJoinTest, AFaultyFrameDuringTheJoinAnswersItSessionUnavailable) {
  struct Case {
    const char* label;
    std::function<void(HostileJoin&)> misbehave;
  };
  // Each case breaks the channel in another way while the join waits: an envelope sent twice, one
  // altered, and a frame one character over the limit.
  const std::vector<Case> cases{
      {"a replayed envelope",
       [](HostileJoin& join) {
         const std::string sealed =
             join.sender.seal(OrderedJson{{"v", 1}, {"type", "audioControlPending"}, {"id", "push-1"}});
         join.sender.sendText(QByteArray::fromStdString(sealed));
         join.sender.sendText(QByteArray::fromStdString(sealed));
       }},
      {"a changed envelope",
       [](HostileJoin& join) {
         Json envelope = Json::parse(
             join.sender.seal(OrderedJson{{"v", 1}, {"type", "audioControlPending"}, {"id", "push-1"}}));
         std::string data = envelope["data"].get<std::string>();
         // Swaps one character in the middle for a different one: an A becomes a B, and anything
         // else an A. The envelope stays well-formed JSON, so the fault lies in the sealed content
         // alone.
         data[data.size() / 2] = data[data.size() / 2] == 'A' ? 'B' : 'A';
         envelope["data"] = data;
         join.sender.sendText(QByteArray::fromStdString(envelope.dump()));
       }},
      {"a frame of 131073 characters",
       [](HostileJoin& join) { join.sender.sendText(QByteArray(kPageShareGuestSignalMaxFrameChars + 1, 'x')); }},
  };
  // Each case needs its own connection, because the fault ends it.
  for (const Case& c : cases) {
    core::FakeClock clock;
    core::ScopedClock scoped(clock);
    HostileJoin join(clock);
    ASSERT_TRUE(join.start()) << c.label;
    const Json request = join.joinMessage();
    EXPECT_EQ(request["type"], "join") << c.label;
    EXPECT_EQ(request["sessionId"], "session-0123456789abcdef") << c.label;
    // The join was started without a password, so the message must not contain the key.
    EXPECT_FALSE(request.contains("password")) << c.label;
    c.misbehave(join);
    ASSERT_TRUE(join.guest.settle([&] { return join.answer->has_value(); })) << c.label;
    // The sender never answered, so the result has to come from the receiver's own handling of the
    // fault.
    EXPECT_EQ((*join.answer)->status, PageShareJoinStatus::sessionUnavailable) << c.label;
    EXPECT_EQ(join.guest.state().joinState.value(), PageShareGuestJoinState::failed) << c.label;
    EXPECT_EQ(join.guest.state().lastErrorCode.value(), std::optional<std::string>("sessionUnavailable")) << c.label;
    ASSERT_TRUE(join.waitForClose()) << c.label;
    // The same normal close and reason as for a refused join, so the sender is not told which
    // check failed.
    EXPECT_EQ(*join.sender.closeCode(), 1000) << c.label;
    EXPECT_EQ(join.sender.closeReason(), "page share join rejected") << c.label;
  }
}

TEST(GuestHostileJoinTest, AnUnknownStatusIsIgnoredAndTheAnswerWaitEndsAfter130Seconds) {
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  HostileJoin join(clock);
  // Without the pongs the connection could end before the time limit, and the test would measure
  // the wrong timer.
  join.sender.answerPings = true;
  ASSERT_TRUE(join.start());
  join.reply(OrderedJson{{"v", 1}, {"type", "joinResult"}, {"id", join.joinMessage()["id"]}, {"status", "maybe"}});
  // Real time only: the message arrives while the fake clock stands still, so the limit is not
  // touched by it.
  QTest::qWait(50);
  // Ten-second steps; each keep-alive ping (every 20 s) is answered before the next step.
  const auto before = kPageShareGuestJoinAnswerLimit - 100ms;
  // Twelve steps of 10 s and a last one of 9.9 s make 129.9 s. Small steps are needed because a
  // single jump would leave no chance to answer the pings in between.
  for (auto waited = 0ms; waited < before;) {
    const auto step = std::min<std::chrono::milliseconds>(10s, before - waited);
    clock.advance(step);
    waited += step;
    // Whole division: after 30 s one ping is due, after 129.9 s six.
    const size_t pings = size_t(waited / 20s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return join.sender.framesOf(9).size() >= pings; }, 5000));
    QTest::qWait(100);  // the pong's way back
  }
  // Still open 100 ms before the limit, so neither the unknown status nor an earlier timer has
  // ended the join.
  EXPECT_FALSE(join.answer->has_value());
  clock.advance(100ms);
  ASSERT_TRUE(join.guest.settle([&] { return join.answer->has_value(); }));
  // Running out of time counts as a refusal and not as an unavailable session.
  EXPECT_EQ((*join.answer)->status, PageShareJoinStatus::rejected);
  EXPECT_EQ(join.guest.state().lastErrorCode.value(), std::optional<std::string>("rejected"));
  ASSERT_TRUE(join.waitForClose());
  EXPECT_EQ(join.sender.closeReason(), "page share join rejected");
}

TEST(GuestHostileJoinTest, ApprovalThenAcceptanceRoutesMediaAndLeavingSendsLeave) {
  LogCapture log;
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  HostileJoin join(clock);
  std::vector<PageShareGuestJoinState> states;
  // Records each change, so a state that lasts only briefly is not missed.
  auto watching = join.guest.state().joinState.listen([&](const PageShareGuestJoinState& s) { states.push_back(s); });
  std::vector<std::string> handled;
  // Receives the messages of the active share that are not media signals, tagged with the session
  // they were delivered for.
  join.guest.service->activeShareMessageHandler = [&](const Json& message, const std::string& sessionId) {
    handled.push_back(message.value("type", "") + "@" + sessionId);
  };
  ASSERT_TRUE(join.start());
  const Json request = join.joinMessage();
  // A push before the acceptance is not the share's yet.
  join.reply(OrderedJson{{"v", 1}, {"type", "sessionUpdated"}, {"id", "push-0"}});
  join.reply(OrderedJson{{"v", 1}, {"type", "joinDecision"}, {"id", request["id"]}, {"status", "approvalRequired"}});
  ASSERT_TRUE(join.guest.settle([&] { return join.guest.state().joinState.value() == PageShareGuestJoinState::waitingApproval; }));
  // The offer and the push follow the acceptance without a pause, so they can arrive while the
  // join is still being completed and must not be lost then.
  join.reply(join.accepted());
  join.reply(OrderedJson{{"v", 1}, {"type", "webrtcOffer"}, {"sdp", "v=0 o=- SDP-SECRET-TEXT"}});
  join.reply(OrderedJson{{"v", 1}, {"type", "deviceTargetsUpdated"}, {"id", "push-1"}});
  ASSERT_TRUE(join.guest.settle([&] { return join.answer->has_value(); }));
  EXPECT_EQ((*join.answer)->status, PageShareJoinStatus::accepted);
  EXPECT_EQ(states, (std::vector<PageShareGuestJoinState>{PageShareGuestJoinState::connecting,
                                                          PageShareGuestJoinState::waitingApproval,
                                                          PageShareGuestJoinState::connected}));
  const auto connection = join.guest.state().activeConnection.value();
  ASSERT_TRUE(connection);
  // The spaces sent around the title are gone.
  EXPECT_EQ(connection->title, "Hostile lobby");
  EXPECT_EQ(connection->layoutType, 4);
  EXPECT_TRUE(connection->permissions.listenDeviceAudio);
  ASSERT_TRUE(join.guest.settle([&] { return join.guest.scripted->handledSignals.size() == 1 && handled.size() == 1; }));
  EXPECT_EQ(join.guest.scripted->handledSignals[0]["type"], "webrtcOffer");
  // Only the later push is here: the one sent before the acceptance was dropped and not kept for
  // delivery afterwards.
  EXPECT_EQ(handled, std::vector<std::string>{"deviceTargetsUpdated@session-0123456789abcdef"});
  // The media service's sends go out sealed on this socket.
  join.guest.scripted->prepared.back().sendSignal(OrderedJson{{"v", 1}, {"type", "webrtcAnswer"}, {"sdp", "v=0"}});
  // The two maps are the join and this answer.
  ASSERT_TRUE(join.guest.settle([&] { return join.sender.opened().size() == 2; }));
  EXPECT_EQ(join.sender.opened()[1]["type"], "webrtcAnswer");

  ASSERT_TRUE(join.guest.finishVoid(join.guest.service->leaveActiveShare()));
  ASSERT_TRUE(join.waitForClose());
  const auto sent = join.sender.opened();
  // Join, media answer and leave, with nothing sent in between.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2]["type"], "leave");
  EXPECT_EQ(sent[2]["sessionId"], "session-0123456789abcdef");
  // The leave has to name the receiver as the join did, so that the sender can tell whose place to
  // free.
  EXPECT_EQ(sent[2]["receiverId"], request["receiver"]["receiverId"]);
  EXPECT_EQ(join.sender.closeCode(), 1000);
  EXPECT_EQ(join.sender.closeReason(), "receiver left page share");

  const std::string decoded = log.decoded();
  // The token and the offer's text have both passed through the receiver by now, so a careless log
  // line would show them.
  for (const char* secret : {"access-token-0123456789abcdef", "SDP-SECRET-TEXT"})
    EXPECT_EQ(decoded.find(secret), std::string::npos) << secret;
}

// The joined share's pushes reach the service's own active share, and its audio
// requests go out on the active socket.
TEST(GuestHostileJoinTest, PushesReachTheActiveShareAndItsRequestsUseTheActiveSocket) {
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  HostileJoin join(clock);
  ASSERT_TRUE(join.start());
  join.reply(join.accepted());
  ASSERT_TRUE(join.guest.settle([&] { return join.answer->has_value(); }));
  // The target id repeats the cell's index, device and channel, and the audio request below must
  // send it back unchanged.
  const Json cell = {{"targetId", "0:CAM-1:0"}, {"cellIndex", 0}, {"deviceId", "CAM-1"},
                     {"title", "Gate"},         {"channel", 0},   {"isNvr", false}};
  join.reply(OrderedJson{{"v", 1},
                         {"type", "deviceTargetsUpdated"},
                         {"sessionId", "session-0123456789abcdef"},
                         {"layoutType", 4},
                         {"deviceTargets", Json::array({cell})}});
  ASSERT_TRUE(join.guest.settle([&] { return join.guest.state().deviceTargets().size() == 1; }));
  const auto target = join.guest.state().deviceTargets()[0];
  EXPECT_EQ(target.title, "Gate");
  EXPECT_TRUE(join.guest.service->matchesAudioControlTarget(std::string("0:CAM-1:0"), target));

  // Shared with the callback, so that a late answer does not write into a finished test.
  auto listening = std::make_shared<std::optional<bool>>();
  join.guest.service->setListeningTarget(target, true).then([listening](bool ok) { *listening = ok; });
  // The request is the second sealed map, after the join.
  ASSERT_TRUE(join.guest.settle([&] { return join.sender.opened().size() == 2; }));
  const Json request = join.sender.opened()[1];
  EXPECT_EQ(request["type"], "audioControl");
  EXPECT_EQ(request["kind"], "listening");
  EXPECT_EQ(request["targetId"], "0:CAM-1:0");
  // The id ties the result to the request, as the answer to a join is tied to its join.
  join.reply(OrderedJson{{"v", 1}, {"type", "audioControlResult"}, {"id", request["id"]}, {"approved", true}});
  ASSERT_TRUE(join.guest.settle([&] { return listening->has_value(); }));
  EXPECT_TRUE(listening->value());
  EXPECT_TRUE(join.guest.state().listeningEnabled());

  // Leaving ends the listening and the cells.
  ASSERT_TRUE(join.guest.finishVoid(join.guest.service->leaveActiveShare()));
  EXPECT_FALSE(join.guest.state().listeningEnabled());
  EXPECT_TRUE(join.guest.state().deviceTargets().empty());
}

TEST(GuestHostileJoinTest, AMediaFailureDuringTheJoinOrAMediaErrorPushStartsAReconnection) {
  struct Case {
    const char* label;
    bool beforeAcceptance;  // the media fails while the join waits, else the sender pushes "mediaError"
  };
  for (const Case& c : {Case{"media failure during the join", true}, Case{"mediaError push", false}}) {
    SCOPED_TRACE(c.label);
    core::FakeClock clock;
    core::ScopedClock scoped(clock);
    HostileJoin join(clock);
    ASSERT_TRUE(join.start());
    if (c.beforeAcceptance) {
      // Called as the media session would, while the sender has not answered yet.
      join.guest.scripted->prepared.back().onConnectionFailure(kPageShareGuestMediaConnectionFailed);
      EXPECT_EQ(join.guest.state().lastErrorCode.value(), std::nullopt) << "only noted while the join runs";
    }
    join.reply(join.accepted());
    // The noted failure does not spoil the join: it is still accepted, and the reconnection
    // follows from there.
    ASSERT_TRUE(join.guest.settle([&] { return join.answer->has_value(); }));
    EXPECT_EQ((*join.answer)->status, PageShareJoinStatus::accepted);
    if (!c.beforeAcceptance) {
      join.reply(OrderedJson{{"v", 1}, {"type", "mediaError"}, {"code", "publisher_start_failed"}});
    }
    // Both ways must lead to the same reconnection.
    ASSERT_TRUE(join.guest.settle(
        [&] { return join.guest.state().lastErrorCode.value() == std::optional<std::string>("media_reconnecting"); }));
    EXPECT_EQ(join.guest.state().joinState.value(), PageShareGuestJoinState::connecting);
    EXPECT_TRUE(join.guest.state().activeConnection.value()) << "the share stays while it reconnects";
  }
}

TEST(GuestHostileJoinTest, TheSenderClosingTheShareEndsItWithoutReconnection) {
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  HostileJoin join(clock);
  ASSERT_TRUE(join.start());
  join.reply(join.accepted());
  ASSERT_TRUE(join.guest.settle([&] { return join.answer->has_value(); }));
  join.reply(OrderedJson{{"v", 1}, {"type", "sessionClosed"}, {"sessionId", "session-0123456789abcdef"}});
  // The receiver closes the socket itself once it has been told that the share is over.
  ASSERT_TRUE(join.waitForClose());
  EXPECT_EQ(join.sender.closeReason(), "page share session closed");
  EXPECT_EQ(join.guest.state().joinState.value(), PageShareGuestJoinState::failed);
  EXPECT_EQ(join.guest.state().lastErrorCode.value(), std::optional<std::string>("session_closed"));
  // Unlike after a lost connection the share is dropped at once, since there is nothing left to
  // come back to.
  EXPECT_FALSE(join.guest.state().activeConnection.value());
  // Gives a reconnection time to start; it would show as a second preparation.
  clock.advance(20s);
  QTest::qWait(50);
  EXPECT_EQ(join.guest.scripted->prepared.size(), 1u) << "no reconnection";
}

TEST(GuestHostileJoinTest, CancellingAPendingJoinClosesItsSocketAndTheJoinFails) {
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  HostileJoin join(clock);
  ASSERT_TRUE(join.start());
  ASSERT_TRUE(join.guest.finishVoid(join.guest.service->cancelPendingJoin()));
  ASSERT_TRUE(join.waitForClose());
  EXPECT_EQ(join.sender.closeReason(), "receiver canceled page share join");
  // The caller of the cancelled join still gets an answer and is not left waiting.
  ASSERT_TRUE(join.guest.settle([&] { return join.answer->has_value(); }));
  EXPECT_EQ((*join.answer)->status, PageShareJoinStatus::sessionUnavailable);
  EXPECT_EQ(join.guest.state().joinState.value(), PageShareGuestJoinState::failed);
}

TEST(GuestHostileJoinTest, LeavingWhileTheMediaIsAuthorisedKeepsTheShareLeft) {
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  HostileJoin join(clock);
  // Set before the join starts, so that the authorisation is caught in the middle.
  join.guest.scripted->authorizationHeld.emplace();
  ASSERT_TRUE(join.start());
  join.reply(join.accepted());
  // The acceptance has arrived and the token has been handed over, but the join is not finished.
  ASSERT_TRUE(join.guest.settle([&] { return join.guest.scripted->authorized.size() == 1; }));
  ASSERT_TRUE(join.guest.finishVoid(join.guest.service->leaveActiveShare()));
  (void)join.guest.scripted->authorizationHeld->complete(true);
  ASSERT_TRUE(join.guest.settle([&] { return join.answer->has_value(); }));
  // The authorisation itself succeeded in the end; the answer is negative because the share had
  // been left by then.
  EXPECT_EQ((*join.answer)->status, PageShareJoinStatus::sessionUnavailable);
  // Idle and not failed or connected: the late end of the join must not overwrite what the leave
  // has set.
  EXPECT_EQ(join.guest.state().joinState.value(), PageShareGuestJoinState::idle);
  EXPECT_FALSE(join.guest.state().activeConnection.value());
  // A join that was left before it was complete is not remembered.
  EXPECT_TRUE(join.guest.state().connectionHistory.value().empty());
  ASSERT_TRUE(join.waitForClose());
}

TEST(GuestHostileJoinTest, WithoutAMediaSessionAnAcceptanceFailsTheJoin) {
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  // Takes the place of the scripted media session, which sees nothing of this join.
  HostileJoin join(clock, std::make_shared<PageShareGuestUnavailableMediaPort>());
  ASSERT_TRUE(join.start());
  join.reply(join.accepted());
  ASSERT_TRUE(join.guest.settle([&] { return join.answer->has_value(); }));
  EXPECT_EQ((*join.answer)->status, PageShareJoinStatus::sessionUnavailable);
  EXPECT_EQ(join.guest.state().joinState.value(), PageShareGuestJoinState::failed);
  // The sender had accepted, so the code names the failure at the receiver's end and not a
  // refusal.
  EXPECT_EQ(join.guest.state().lastErrorCode.value(), std::optional<std::string>("connection_failed"));
  EXPECT_FALSE(join.guest.state().activeConnection.value());
  ASSERT_TRUE(join.waitForClose());
  // 1001 is the WebSocket code for an end that is going away, as opposed to the 1000 of a refused
  // or left share.
  EXPECT_EQ(*join.sender.closeCode(), 1001);
  EXPECT_EQ(join.sender.closeReason(), "page share join failed");
}

TEST(GuestHostileJoinTest, ShutdownActsOnce) {
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  HostileJoin join(clock);
  ASSERT_TRUE(join.start());
  join.reply(join.accepted());
  ASSERT_TRUE(join.guest.settle([&] { return join.answer->has_value(); }));
  // Both are called before either has been waited for, so the second meets a shutdown that may
  // still be under way.
  auto first = join.guest.service->shutdown();
  auto second = join.guest.service->shutdown();
  ASSERT_TRUE(join.guest.finishVoid(std::move(first)));
  ASSERT_TRUE(join.guest.finishVoid(std::move(second)));
  // Both tasks end, yet the media session is shut down a single time.
  EXPECT_EQ(join.guest.scripted->shutdowns, 1);
  EXPECT_EQ(join.guest.state().joinState.value(), PageShareGuestJoinState::idle);
  ASSERT_TRUE(join.waitForClose());
  // Shutting down leaves the active share the way a user would, so the sender gets the same close
  // reason.
  EXPECT_EQ(join.sender.closeReason(), "receiver left page share");
}

}  // namespace
}  // namespace services
