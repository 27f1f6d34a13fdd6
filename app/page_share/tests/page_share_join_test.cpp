// The join ladder of the sender's share service: identities, invites, passwords,
// persistent tokens, receivers waiting for approval (8 at most, 120 s on the fake
// clock), the sender's decision, cancelling and disconnecting, and the connected
// receiver's return with its access token.
#include <gtest/gtest.h>

#include "page_share/page_share_invite_code.h"
#include "page_share_session_fixture.h"

namespace {

using namespace page_share_test;
using Status = PageShareJoinStatus;

PageShareJoinRequest bySession(const PageShareReceiverIdentity& who, const std::string& id) {
  PageShareJoinRequest request;
  request.receiver = who;
  request.sessionId = id;
  return request;
}

// Leaves sessionId unset, so the service has to find the share from the session id carried inside
// the code.
PageShareJoinRequest byInvite(const PageShareReceiverIdentity& who, const std::string& code) {
  PageShareJoinRequest request;
  request.receiver = who;
  request.inviteCode = code;
  return request;
}

// Each request is built to fail at one rung, with everything before that rung in order. That is
// why the short id and the undecodable invite are paired with the public share, which a session id
// alone could otherwise reach.
TEST(PageShareJoinTest, RequestsThatNameNoShareOrNoValidInviteAreRefusedInOrder) {
  SessionWorld world;
  const std::string priv = world.active(shareOptions("Private"), 4, 0).sessionId;
  const std::string pub = world.active(shareOptions("Public", true), 4, 1).sessionId;
  PageShareReceiverIdentity shortId = receiver(1);
  shortId.receiverId = std::string(19, 'a');
  PageShareJoinRequest noSession;
  noSession.receiver = receiver(1);
  PageShareJoinRequest undecodable = bySession(receiver(1), pub);
  undecodable.inviteCode = "torvik-share.1.bm90IGpzb24";
  // sessionId is the id the result should name. It stays empty when the request fails on its
  // identity or its invite text, and is filled once the service has looked at a session id, even
  // an unknown one. The private case sends the id with blanks around it and expects it back
  // trimmed.
  struct Case {
    const char* what;
    PageShareJoinRequest request;
    Status status;
    std::optional<std::string> sessionId;
  };
  const std::vector<Case> cases = {
      {"19-character receiver id", bySession(shortId, pub), Status::invalidIdentity, std::nullopt},
      {"neither session nor invite", noSession, Status::invalidInvite, std::nullopt},
      {"undecodable invite beside an active session", undecodable, Status::invalidInvite, std::nullopt},
      {"unknown session", bySession(receiver(1), "AAAAAAAAAAAAAAAAAAAAAA"), Status::sessionUnavailable,
       "AAAAAAAAAAAAAAAAAAAAAA"},
      {"private share by session id alone", bySession(receiver(1), "  " + priv + " "), Status::invalidInvite, priv},
  };
  for (const Case& c : cases) {
    const PageShareJoinResult result = world.join(c.request);
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(result.sessionId, c.sessionId) << c.what;
    EXPECT_TRUE(result.deviceTargets.empty()) << c.what;
  }
  // A refused request must not reach the sender as a notice.
  EXPECT_TRUE(world.notices.empty());
}

// The last argument of shareOptions turns on persistent tokens; the Vault share below leaves it
// out and gets none. The test changes one thing at a time: current invite, current invite with
// token, wrong invite, wrong invite with token, then a rotation.
TEST(PageShareJoinTest, AnOldInviteIsRefusedUnlessThePersistentTokenMatches) {
  SessionWorld world;
  const std::string id = world.active(shareOptions("Porch", false, std::nullopt, true)).sessionId;
  const std::string oldCode = *world.service->getInviteCode(id);
  const PageShareJoinResult first = world.join(byInvite(receiver(1), oldCode));
  ASSERT_EQ(first.status, Status::accepted);
  EXPECT_EQ(first.layoutType, 4);
  // Frees the one place, so the next answer comes from the invite and token rules and not from a
  // receiver still connected. value_or(false) makes a task that did not finish fail the check as
  // well.
  ASSERT_TRUE(testsupport::awaitTask(world.service->disconnectReceiver(id, receiver(1).receiverId)).value_or(false));
  PageShareJoinRequest withToken = byInvite(receiver(1), oldCode);
  withToken.persistentAccessToken = first.persistentAccessToken;
  EXPECT_EQ(world.join(withToken).status, Status::accepted) << "the current invite and the token";
  ASSERT_TRUE(testsupport::awaitTask(world.service->disconnectReceiver(id, receiver(1).receiverId)).value_or(false));

  // An invite with a secret that is not the share's, of the right session and sender.
  PageShareInvitePayload forged = *PageShareInviteCodec::tryDecode(oldCode);
  // 43 characters meet the token rules, so the changed payload still encodes and decodes. The
  // refusal can then only come from comparing the secret with the share's own.
  forged.inviteSecret = std::string(43, 'Q');
  const std::string stale = *PageShareInviteCodec::encode(forged).value;
  EXPECT_EQ(world.join(byInvite(receiver(1), stale)).status, Status::invalidInvite);
  PageShareJoinRequest staleWithToken = byInvite(receiver(1), stale);
  staleWithToken.persistentAccessToken = first.persistentAccessToken;
  const PageShareJoinResult again = world.join(staleWithToken);
  EXPECT_EQ(again.status, Status::accepted) << "a matching persistent token passes the invite rule";
  EXPECT_EQ(again.persistentAccessToken, first.persistentAccessToken) << "the same client keeps its token";
  EXPECT_NE(again.accessToken, first.accessToken) << "a new access token each time";

  ASSERT_TRUE(testsupport::awaitTask(world.service->disconnectReceiver(id, receiver(1).receiverId)).value_or(false));
  // The result is nested: the outer optional is empty if the task did not finish, the inner one if
  // there is no new code. value_or(std::nullopt) folds both into one failure.
  ASSERT_TRUE(testsupport::awaitTask(world.service->rotateInviteCode(id)).value_or(std::nullopt));
  EXPECT_EQ(world.join(byInvite(receiver(1), oldCode)).status, Status::invalidInvite) << "rotated";
  // The same token let a wrong invite through a few lines earlier, so the refusal here shows that
  // rotation ended the token along with the code.
  PageShareJoinRequest clearedToken = byInvite(receiver(1), oldCode);
  clearedToken.persistentAccessToken = first.persistentAccessToken;
  EXPECT_EQ(world.join(clearedToken).status, Status::invalidInvite) << "rotation cleared the tokens";
}

// The share is public, so without a password its joins would wait for approval. With one, the
// right password is enough, and the empty notices at the end show that the sender was never asked.
TEST(PageShareJoinTest, APasswordShareAsksForTheRightPasswordAndNeedsNoApproval) {
  SessionWorld world;
  const std::string id = world.active(shareOptions("Vault", true, "open-sesame")).sessionId;
  PageShareJoinRequest request = bySession(receiver(1), id);
  EXPECT_EQ(world.join(request).status, Status::passwordRequired);
  // An empty password counts as none given: the answer asks for one and does not call it wrong.
  request.password = "";
  EXPECT_EQ(world.join(request).status, Status::passwordRequired);
  request.password = "wrong-pass";
  EXPECT_EQ(world.join(request).status, Status::invalidPassword);
  request.password = "open-sesame";
  const PageShareJoinResult accepted = world.join(request);
  EXPECT_EQ(accepted.status, Status::accepted);
  EXPECT_EQ(accepted.title, "Vault");
  EXPECT_EQ(accepted.persistentAccessToken, std::nullopt) << "the share gives no persistent tokens";
  EXPECT_EQ(world.session(id).receiverId, receiver(1).receiverId);
  EXPECT_EQ(world.session(id).receiverName, "Viewer 1");
  // Someone else, even with the right password, finds the one place taken.
  PageShareJoinRequest other = bySession(receiver(2), id);
  other.password = "open-sesame";
  EXPECT_EQ(world.join(other).status, Status::receiverLimitReached);
  // The connected receiver again: its access token holds, a wrong one does not.
  PageShareJoinRequest back = bySession(receiver(1), id);
  // This request carries no password, so the access token alone brings the receiver back, and the
  // same token is returned instead of a new one.
  back.accessToken = accepted.accessToken;
  const PageShareJoinResult rejoined = world.join(back);
  EXPECT_EQ(rejoined.status, Status::accepted);
  EXPECT_EQ(rejoined.accessToken, accepted.accessToken);
  // With a wrong token the receiver is treated like a newcomer and meets the place it holds
  // itself. The request has no password either, so the taken place is reported ahead of the
  // missing password.
  back.accessToken = std::string(43, 'x');
  EXPECT_EQ(world.join(back).status, Status::receiverLimitReached);
  EXPECT_TRUE(world.notices.empty());
}

// One queue is followed from full to empty. Receivers 3 to 6 leave it by approval, refused
// approval, rejection and cancel, and stopping the share answers those still waiting.
TEST(PageShareJoinTest, APublicShareKeepsEightWaitingReceiversWithOneNoticeAndOneWaiterEach) {
  SessionWorld world;
  const std::string id = world.active(shareOptions("Lobby", true)).sessionId;
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(world.join(bySession(receiver(n), id)).status, Status::approvalRequired) << n;
  ASSERT_EQ(world.notices.size(), 8u);
  EXPECT_EQ(world.notices[0].sequence, 1);
  EXPECT_EQ(world.notices[7].sequence, 8);
  EXPECT_EQ(world.notices[7].receiverId, receiver(8).receiverId);
  EXPECT_EQ(world.session(id).pendingReceiverCount, 8);
  // The full queue gives a ninth receiver the same status as a taken place. Receiver 3, already in
  // the queue, is still told to wait, so the limit applies to new entries only.
  EXPECT_EQ(world.join(bySession(receiver(9), id)).status, Status::receiverLimitReached);
  EXPECT_EQ(world.join(bySession(receiver(3), id)).status, Status::approvalRequired) << "already waiting";
  EXPECT_EQ(world.notices.size(), 8u) << "no second notice";
  EXPECT_EQ(world.service->pendingReceiversFor(id).size(), 8u);
  EXPECT_EQ(world.service->pendingReceiversFor(id)[0].receiverId, receiver(1).receiverId) << "arrival order";

  // Both waits of receiver 3 share its one waiter.
  auto firstWait = world.service->waitForPendingJoinDecision(receiver(3).receiverId, id);
  auto secondWait = world.service->waitForPendingJoinDecision(receiver(3).receiverId, id);
  const auto approved = testsupport::awaitTask(world.service->resolvePendingReceiver(true, receiver(3).receiverId, id));
  ASSERT_TRUE(approved);
  EXPECT_EQ(approved->status, Status::accepted);
  EXPECT_EQ(testsupport::awaitTask(std::move(firstWait))->accessToken, approved->accessToken);
  EXPECT_EQ(testsupport::awaitTask(std::move(secondWait))->accessToken, approved->accessToken);
  EXPECT_EQ(world.session(id).pendingReceiverCount, 7);

  // Another approval while receiver 3 is connected; a rejection; a cancel.
  EXPECT_EQ(testsupport::awaitTask(world.service->resolvePendingReceiver(true, receiver(4).receiverId, id))->status,
            Status::receiverLimitReached);
  EXPECT_EQ(testsupport::awaitTask(world.service->resolvePendingReceiver(false, receiver(5).receiverId, id))->status,
            Status::rejected);
  auto cancelledWait = world.service->waitForPendingJoinDecision(receiver(6).receiverId, id);
  EXPECT_TRUE(testsupport::awaitTaskVoid(world.service->cancelPendingJoin(receiver(6).receiverId, id)));
  EXPECT_EQ(testsupport::awaitTask(std::move(cancelledWait))->status, Status::rejected);
  // Eight entries less receivers 3, 4, 5 and 6 leave four. Receiver 4 is gone although its
  // approval was refused for want of a place, so a decision uses up the entry whatever its
  // outcome.
  EXPECT_EQ(world.service->pendingReceiversFor(id).size(), 4u);

  // Stopping the share answers the rest.
  auto stoppedWait = world.service->waitForPendingJoinDecision(receiver(7).receiverId, id);
  EXPECT_TRUE(testsupport::awaitTaskVoid(world.service->stopShare(id)));
  EXPECT_EQ(testsupport::awaitTask(std::move(stoppedWait))->status, Status::sessionUnavailable);
}

// The clock moves only through advance, while the short qWait calls let the event loop run so that
// a started wait can settle before time jumps.
TEST(PageShareJoinTest, AReceiverWithoutADecisionIsRejectedAfter120SecondsOfTheClock) {
  SessionWorld world;
  const std::string id = world.active(shareOptions("Lobby", true)).sessionId;
  ASSERT_EQ(world.join(bySession(receiver(1), id)).status, Status::approvalRequired);
  auto waiting = world.service->waitForPendingJoinDecision(receiver(1).receiverId, id);
  QTest::qWait(10);
  world.clock.advance(std::chrono::seconds(119));
  QTest::qWait(10);
  EXPECT_EQ(world.service->pendingReceiversFor(id).size(), 1u) << "still waiting at 119 s";
  // Other operations go on while it waits.
  EXPECT_TRUE(testsupport::awaitTask(world.service->rotateInviteCode(id)).has_value());
  // The rotation emptied the queue, so this join makes a new entry with a waiter of its own, while
  // the first wait keeps the answer it got from the rotation.
  ASSERT_EQ(world.join(bySession(receiver(1), id)).status, Status::approvalRequired);
  // This brings the clock to 120 s, the first wait's limit. The new entry must outlive it;
  // otherwise the second wait would find no waiter and answer sessionUnavailable.
  world.clock.advance(std::chrono::seconds(1));
  const auto result = testsupport::awaitTask(std::move(waiting));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, Status::invalidInvite) << "the rotation answered the first waiter";

  auto second = world.service->waitForPendingJoinDecision(receiver(1).receiverId, id);
  QTest::qWait(10);
  world.clock.advance(std::chrono::seconds(120));
  const auto timedOut = testsupport::awaitTask(std::move(second));
  ASSERT_TRUE(timedOut);
  EXPECT_EQ(timedOut->status, Status::rejected);
  EXPECT_EQ(timedOut->sessionId, id);
  EXPECT_TRUE(world.service->pendingReceiversFor(id).empty());
  EXPECT_EQ(world.session(id).pendingReceiverCount, 0);
  // Once the time is up the two late calls differ: a decision on the missing entry reports
  // rejected, while a new wait reports sessionUnavailable.
  EXPECT_EQ(testsupport::awaitTask(world.service->resolvePendingReceiver(true, receiver(1).receiverId, id))->status,
            Status::rejected);
  EXPECT_EQ(testsupport::awaitTask(world.service->waitForPendingJoinDecision(receiver(1).receiverId, id))->status,
            Status::sessionUnavailable)
      << "no waiter left";
}

// Neither return request carries an invite. The access token stands in for it only when receiver
// id, client instance and token all match; otherwise the private share's invite rule applies and
// gives invalidInvite.
TEST(PageShareJoinTest, TheConnectedReceiverOfAPrivateShareComesBackWithItsAccessTokenAndNoInvite) {
  SessionWorld world;
  const std::string id = world.active(shareOptions("Private")).sessionId;
  const PageShareJoinResult first = world.join(byInvite(receiver(1), *world.service->getInviteCode(id)));
  ASSERT_EQ(first.status, Status::accepted);
  PageShareJoinRequest reconnect = bySession(receiver(1), id);
  reconnect.accessToken = first.accessToken;
  const PageShareJoinResult back = world.join(reconnect);
  EXPECT_EQ(back.status, Status::accepted);
  EXPECT_EQ(back.accessToken, first.accessToken);
  // Another client instance with the same receiver id, or a wrong token, stays out.
  PageShareJoinRequest impostor = bySession(receiver(1, "client-99999999999999-1"), id);
  impostor.accessToken = first.accessToken;
  EXPECT_EQ(world.join(impostor).status, Status::invalidInvite);
  // The wrong token has the length of the real one, so it is refused for its content.
  reconnect.accessToken = std::string(first.accessToken->size(), 'A');
  EXPECT_EQ(world.join(reconnect).status, Status::invalidInvite);
}

TEST(PageShareJoinTest, DisconnectingSomeoneElseChangesNothing) {
  SessionWorld world;
  const std::string id = world.active(shareOptions("Private")).sessionId;
  ASSERT_EQ(world.join(byInvite(receiver(1), *world.service->getInviteCode(id))).status, Status::accepted);
  // The fallback is the opposite of the expected value, here true and below false, so a task that
  // did not finish fails either check.
  EXPECT_FALSE(testsupport::awaitTask(world.service->disconnectReceiver(id, receiver(2).receiverId)).value_or(true));
  EXPECT_EQ(world.service->connectedReceiverFor(id)->receiverId, receiver(1).receiverId);
  EXPECT_TRUE(testsupport::awaitTask(world.service->disconnectReceiver(id, receiver(1).receiverId)).value_or(false));
  EXPECT_FALSE(world.service->connectedReceiverFor(id));
  EXPECT_EQ(world.session(id).receiverId, std::nullopt);
}

}  // namespace

#include <QTemporaryDir>
#include <fstream>

#include "logging/kq_log.h"
#include "logging/kq_log_config.h"
#include "logging/log_coder.h"

namespace {

using namespace page_share_test;

// Everything the service logs while shares are made, joined, changed and stopped holds
// no password, invite secret, invite code or token.
TEST(PageShareJoinTest, TheAppLogHoldsNoSecretOfAShare) {
  QTemporaryDir folder;
  // The log is opened before the world exists, so the lines written while the share is being made
  // are searched too.
  KQLog::init({.folder = folder.path().toStdString(), .prefix = "KQLog-"});
  std::vector<std::string> secrets = {"hidden-pass-1", "hidden-pass-2"};
  {
    // The inner block destroys the world before the log is closed and read, so anything logged
    // during its teardown is in the file.
    SessionWorld world;
    const std::string id = world.active(shareOptions("Logged", false, "hidden-pass-1", true)).sessionId;
    const std::string code = *world.service->getInviteCode(id);
    secrets.push_back(code);
    // The secret is listed apart from the code because the code holds it in encoded form: a search
    // for the code would miss a line with the bare secret.
    secrets.push_back(PageShareInviteCodec::tryDecode(code)->inviteSecret);
    PageShareJoinRequest request;
    request.receiver = receiver(1);
    request.inviteCode = code;
    request.password = "hidden-pass-1";
    const PageShareJoinResult accepted = world.join(request);
    ASSERT_EQ(accepted.status, PageShareJoinStatus::accepted);
    secrets.push_back(*accepted.accessToken);
    secrets.push_back(*accepted.persistentAccessToken);
    // Repeats the join with a wrong password to take the service down another path while logging.
    // The answer is not checked here.
    request.password = "wrong-pass-0";
    (void)world.join(request);
    const auto rotated = testsupport::awaitTask(world.service->rotateInviteCode(id));
    secrets.push_back(**rotated);
    PageShareCreateOptions changed = shareOptions("Logged", false, "hidden-pass-2", true);
    ASSERT_TRUE(testsupport::awaitTask(world.service->updateShareOptions(id, changed))->ok());
    secrets.push_back(*world.service->getInviteCode(id));
    EXPECT_TRUE(testsupport::awaitTaskVoid(world.service->stopShare(id)));
  }
  // The file name is fetched while the log is still open, and shutdown comes before reading so
  // that the file is complete.
  const std::string file = KQLog::logFile();
  KQLog::shutdown();
  std::ifstream in(file, std::ios::binary);
  int lines = 0;
  for (std::string line; std::getline(in, line); ++lines) {
    // Lines are searched in decoded form, since a secret inside an encoded line would not be found
    // as text. A line that does not decode is searched as it stands.
    const std::string decoded = logDecode(line).value_or(line);
    for (const std::string& secret : secrets) EXPECT_EQ(decoded.find(secret), std::string::npos) << decoded;
  }
  // With an empty file the loop would check nothing and pass, so a minimum number of lines is
  // required.
  EXPECT_GT(lines, 3) << "the share's lines were written";
}

}  // namespace
