// The share history in a real settings box: the user's key, receivers' tokens kept only
// protected, running shares read back as stopped by the exit, a restore that keeps id
// and createdAt with a new invite and lets the remembered receiver in, dismissal, and
// the lifecycle stop cut off after 8 s of the clock.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/kv_store.h"
#include "core/secret_protector.h"
#include "page_share_session_fixture.h"

namespace {

using namespace page_share_test;

// The box and the protection key live in one temporary folder and outlast the services made over
// them, which is what lets a test play a restart.
struct HistoryWorld {
  HistoryWorld() {
    box = core::KvStore::open(folder.filePath("settings.box").toStdString());
    protector = core::SecretProtector::open(folder.filePath("key").toStdString());
  }
  // A share service of its own over the box, as a new process would make it.
  std::unique_ptr<PageShareSessionService> service(SessionWorld& world, bool withProtector = true) {
    PageShareSessionEnvironment environment;
    environment.sharingEnabled = [] { return true; };
    // The service borrows the box by plain pointer, so this world has to outlive the services it
    // makes.
    environment.settingsBox = [this] { return box.get(); };
    // The protector is held jointly and may be null. A null one makes the service work without
    // protection, which the second test uses.
    std::shared_ptr<const core::SecretProtector> held = withProtector ? protector : nullptr;
    environment.protector = [held] { return held; };
    return std::make_unique<PageShareSessionService>(*world.leases, environment);
  }
  // The database file and its journal, as bytes.
  std::string boxFileText() const {
    std::string bytes;
    // The pattern also takes in files that the store keeps beside the box. Text not yet merged
    // into the main file would otherwise escape the search.
    for (const QString& name : QDir(folder.path()).entryList({"settings.box*"}, QDir::Files)) {
      QFile file(folder.filePath(name));
      if (file.open(QIODevice::ReadOnly)) bytes += file.readAll().toStdString();
    }
    return bytes;
  }

  // Declared first and so destroyed last: the box is closed before its folder is removed.
  QTemporaryDir folder;
  std::unique_ptr<core::KvStore> box;
  std::shared_ptr<const core::SecretProtector> protector;
};

TEST(PageShareHistoryTest, ARestartListsTheSharesStoppedByExitAndRestoresOneWithItsRememberedReceiver) {
  HistoryWorld history;
  std::string id;
  std::string createdAt;
  std::string token;
  std::string oldCode;
  {
    SessionWorld world;
    auto first = history.service(world);
    ASSERT_TRUE(first->activateCurrentUser("42").ok());
    auto created = testsupport::awaitTask(
        first->createMainWindowShare(shareOptions("Kept", false, std::nullopt, true), 4, 2));
    ASSERT_TRUE(created && created->ok());
    id = created->value->sessionId;
    createdAt = formatPageShareTime(created->value->createdAt);
    oldCode = *first->getInviteCode(id);
    PageShareJoinRequest request;
    request.receiver = receiver(1);
    request.inviteCode = oldCode;
    const auto accepted = testsupport::awaitTask(first->requestJoin(request));
    ASSERT_EQ(accepted->status, PageShareJoinStatus::accepted);
    token = *accepted->persistentAccessToken;
    EXPECT_TRUE(history.box->contains(std::string(kPageShareHistoryKeyPrefix) + "NDI")) << "the key of user 42";
    EXPECT_EQ(history.boxFileText().find(token), std::string::npos) << "no token text in the box file";
    // The session id is found by the same search, so the missing token above is not due to an
    // empty or unread file.
    EXPECT_NE(history.boxFileText().find(id), std::string::npos);
    // The process ends with the share running: nothing stops it.
    first.reset();
  }
  // A new world and a new service over the same box take the place of a new process; nothing is
  // carried over but the two files and the strings saved above.
  SessionWorld world;
  auto second = history.service(world);
  // Spaces around the user id are trimmed, so this reads the history written for 42.
  ASSERT_TRUE(second->activateCurrentUser(" 42 ").ok());
  ASSERT_EQ(second->sessions().size(), 1u);
  const PageShareSession loaded = second->sessions()[0];
  // The share was saved while running, and its process is gone. It is read back as stopped by the
  // exit, which is also the reason that allows a restore.
  EXPECT_EQ(loaded.status, PageShareSessionStatus::stopped);
  EXPECT_EQ(loaded.stopReason, PageShareStopReason::applicationExit);
  // A texture id belongs to the player that made it, so the stored share comes back without one.
  EXPECT_EQ(loaded.sceneTextureId, -1);
  EXPECT_TRUE(second->canRestoreSession(loaded));
  EXPECT_EQ(second->persistentTokensOf(id).at(receiver(1).clientInstanceId), token);

  // The restore keeps the id and the creation time, so it is the same share to a receiver that
  // remembers it, although its scene and invite are new.
  const auto restored = testsupport::awaitTask(second->restoreShare(id));
  ASSERT_TRUE(restored && restored->ok()) << restored->errorMessage;
  EXPECT_EQ(restored->value->sessionId, id);
  EXPECT_EQ(formatPageShareTime(restored->value->createdAt), createdAt);
  EXPECT_EQ(restored->value->status, PageShareSessionStatus::active);
  EXPECT_NE(second->getInviteCode(id), oldCode) << "a new invite";
  // This join carries no invite code. The session id and the token from before the restart are
  // enough.
  PageShareJoinRequest back;
  back.receiver = receiver(1);
  back.sessionId = id;
  back.persistentAccessToken = token;
  EXPECT_EQ(testsupport::awaitTask(second->requestJoin(back))->status, PageShareJoinStatus::accepted);
  // The share is active again, so a second restore is refused and no second scene is made for it.
  EXPECT_EQ(testsupport::awaitTask(second->restoreShare(id))->errorMessage, "page share session cannot be restored");
  EXPECT_TRUE(testsupport::awaitTaskVoid(second->stopAll(PageShareStopReason::applicationExit)));
}

TEST(PageShareHistoryTest, WithoutAProtectorTheTokensAreLeftOutAndPlainOnesAreStillRead) {
  HistoryWorld history;
  SessionWorld world;
  auto unprotected = history.service(world, false);
  ASSERT_TRUE(unprotected->activateCurrentUser("7").ok());
  auto created = testsupport::awaitTask(
      unprotected->createMainWindowShare(shareOptions("Open", false, std::nullopt, true), 4, 0));
  ASSERT_TRUE(created && created->ok());
  const std::string id = created->value->sessionId;
  PageShareJoinRequest request;
  request.receiver = receiver(1);
  request.inviteCode = *unprotected->getInviteCode(id);
  // The receiver still gets a token when there is no protector. The share works for this process,
  // and the token is just not written down.
  const std::string token = *testsupport::awaitTask(unprotected->requestJoin(request))->persistentAccessToken;
  EXPECT_EQ(history.boxFileText().find(token), std::string::npos);
  EXPECT_TRUE(testsupport::awaitTaskVoid(unprotected->stopShare(id)));

  // A history of an older version with the tokens as a plain object.
  const std::string key = PageShareSessionHistory::keyFor("7");
  auto stored = Json::parse(*history.box->getString(key));
  // The stored record is edited by hand into the plain form: client id to token, as readable text.
  // The reader accepts it although it has no protector.
  stored[0]["restartConfig"]["persistentAccessTokens"] = Json{{"client-00000000000000-1", "plain-token"}};
  // An entry that is not an object is skipped. The list below holds one share, so a bad entry does
  // not cost the user the good ones.
  stored.push_back("not an object");
  ASSERT_TRUE(history.box->set(key, core::KvValue(stored.dump())));
  // The single key from before there was one per user. Activating a user removes it.
  ASSERT_TRUE(history.box->set(kPageShareOldHistoryKey, core::KvValue(std::string("[]"))));
  auto reader = history.service(world);
  ASSERT_TRUE(reader->activateCurrentUser("7").ok());
  ASSERT_EQ(reader->sessions().size(), 1u);
  EXPECT_EQ(reader->persistentTokensOf(id).at("client-00000000000000-1"), "plain-token");
  EXPECT_FALSE(history.box->contains(kPageShareOldHistoryKey)) << "the old single key goes";
  EXPECT_TRUE(reader->dismissInactiveSession(id));
  EXPECT_TRUE(reader->sessions().empty());
  // Checked in the box and not only in the list, since a share dismissed in memory alone would
  // return at the next start.
  EXPECT_EQ(Json::parse(*history.box->getString(key)).size(), 0u) << "dismissal reaches the box";
  // The id is unknown by now, so the second dismissal reports false and changes nothing.
  EXPECT_FALSE(reader->dismissInactiveSession(id));
}

TEST(PageShareHistoryTest, UsersAreNotSwitchedUnderRunningSharesAndLogoutForgetsTheList) {
  HistoryWorld history;
  SessionWorld world;
  auto service = history.service(world);
  // The text "null" and blank text count as no user at all, so no history is kept under them.
  EXPECT_EQ(PageShareSessionHistory::normalizeUserId("null"), std::nullopt);
  EXPECT_EQ(PageShareSessionHistory::normalizeUserId("  "), std::nullopt);
  ASSERT_TRUE(service->activateCurrentUser("1").ok());
  auto created = testsupport::awaitTask(service->createMainWindowShare(shareOptions("Mine"), 4, 0));
  ASSERT_TRUE(created && created->ok());
  // The running share belongs to user 1. A switch now would let it be saved into the history of
  // user 2.
  EXPECT_EQ(service->activateCurrentUser("2").errorMessage, "cannot switch page share user while sessions are active");
  // A stop for logout also clears the active user and the list in memory. The saved history stays,
  // as the next activation shows.
  EXPECT_TRUE(testsupport::awaitTaskVoid(service->stopAll(PageShareStopReason::logout)));
  EXPECT_TRUE(service->sessions().empty());
  EXPECT_EQ(service->activeUserId(), std::nullopt);
  ASSERT_TRUE(service->activateCurrentUser("1").ok());
  ASSERT_EQ(service->sessions().size(), 1u);
  EXPECT_EQ(service->sessions()[0].stopReason, PageShareStopReason::logout);
  // The saved reason decides: the same kind of record can be restored after an application exit
  // but not after a logout.
  EXPECT_FALSE(service->canRestoreSession(service->sessions()[0])) << "logout is final";
}

TEST(PageShareHistoryTest, TheLifecycleStopGivesUpAfterEightSecondsAndTheStopGoesOn) {
  SessionWorld world;
  const std::string id = world.active(shareOptions("Slow")).sessionId;
  // Holds back the native answer the stop needs, so the share cannot finish on its own and only
  // the time limit can end the wait.
  world.native.channel.hold("unregistRenderScene");
  bool returned = false;
  auto stopping = world.service->stopAllForLifecycle("退出程序前", PageShareStopReason::applicationExit);
  // The callback notes when the lifecycle stop returns. It writes to a local by reference, so that
  // variable has to live until the task is done.
  std::move(stopping).then([&] { returned = true; });
  QTest::qWait(20);
  // 7900 ms and then 100 ms make exactly 8000 ms on the test clock. The check between them shows
  // that the stop does not give up early.
  world.clock.advance(std::chrono::milliseconds(7900));
  QTest::qWait(20);
  EXPECT_FALSE(returned);
  world.clock.advance(std::chrono::milliseconds(100));
  EXPECT_TRUE(QTest::qWaitFor([&] { return returned; }, 2000));
  // Giving up ends only the wait. The share is still stopping, because its scene has not been
  // released.
  EXPECT_EQ(world.session(id).status, PageShareSessionStatus::stopping) << "still releasing its scene";
  world.native.channel.release("unregistRenderScene");
  // Once the native answer comes, the stop that was left running completes and the share becomes
  // stopped without another call.
  EXPECT_TRUE(QTest::qWaitFor([&] { return world.session(id).status == PageShareSessionStatus::stopped; }, 2000));
}

}  // namespace
