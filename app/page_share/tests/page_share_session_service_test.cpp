// Creating, changing and stopping shares over real page-scene leases on a fake native
// player, and the queries the live page and the LAN host read.
#include <gtest/gtest.h>

#include "page_share/page_share_invite_code.h"
#include "page_share_session_fixture.h"
#include "platform/user_info.h"

namespace {

using namespace page_share_test;

// Follows one page through creation, refusal and stop. The first share covers page 1 of layout 4
// in the main window, and the extension window added later names that same page through its own
// range.
TEST(PageShareSessionServiceTest, APageAlreadyShownBlocksASecondShareWhateverItsSourceType) {
  SessionWorld world;
  const PageShareSession first = world.active(shareOptions("  Front door  "), 4, 1);
  EXPECT_EQ(first.title, "Front door") << "stored trimmed";
  EXPECT_EQ(first.status, PageShareSessionStatus::active);
  EXPECT_EQ(first.sceneTextureId, kSceneTexture);
  EXPECT_EQ(first.sessionId.size(), 22u);
  EXPECT_EQ(world.native.argumentsOf("renderRegisterRangeScene"), (std::vector<std::vector<int64_t>>{{0, 4, 0, 64, 1, 0}}));

  // An extension window whose range names the same scene positions is the same page.
  world.windows.push_back(PageShareWindowSceneSource{7, 0, 64, 4, 1});
  const auto again = testsupport::awaitTask(world.service->createExtensionWindowShare(7, shareOptions("Again")));
  // The outer optional only tells that the task finished; the refusal itself sits in the result
  // inside. Asserting it first keeps the dereferences below valid.
  ASSERT_TRUE(again);
  EXPECT_EQ(again->error->kind, PageShareErrorKind::pageAlreadyShared);
  EXPECT_EQ(again->errorMessage, "page share source page is already active");
  // No window 8 was added, so the fixture's lookup answers nullopt and the service refuses before
  // there is a page to compare.
  const auto missing = testsupport::awaitTask(world.service->createExtensionWindowShare(8, shareOptions("None")));
  EXPECT_EQ(missing->errorMessage, "extension window is unavailable");
  EXPECT_EQ(world.service->sessions().size(), 1u) << "refusals add nothing";

  // A stopped share of the page no longer blocks it.
  EXPECT_TRUE(testsupport::awaitTaskVoid(world.service->stopShare(first.sessionId)));
  EXPECT_EQ(world.session(first.sessionId).status, PageShareSessionStatus::stopped);
  EXPECT_EQ(world.session(first.sessionId).stopReason, PageShareStopReason::manual);
  EXPECT_EQ(world.native.calls("unregistRenderScene"), 1u);
  EXPECT_TRUE(world.create(shareOptions("Front door")).ok());
}

// Separates two outcomes. Options refused by a check leave the session list empty, while a
// creation that passes the checks but gets no native scene stays listed as failed, with its
// reason.
TEST(PageShareSessionServiceTest, RefusedCreationsAddNothingAndALeaseFailureLeavesAFailedShare) {
  SessionWorld world;
  struct Case {
    const char* what;
    PageShareCreateOptions options;
    int64_t layout;
    int64_t page;
    const char* message;
  };
  // shareOptions leaves the flag false when no password is passed, so it is raised by hand to get
  // a demand without a password.
  PageShareCreateOptions nullPassword = shareOptions("Locked");
  nullPassword.requiresPassword = true;
  // Page 16 of layout 4 lies exactly on the boundary: 16 pages of 4 positions fill 64, so page 16
  // would start at position 64, just past the last one, 63.
  const std::vector<Case> cases = {
      {"blank title", shareOptions(" \t "), 4, 0, "page share title is empty"},
      {"layout", shareOptions("Hall"), 12, 0, "unsupported page share layout"},
      {"page", shareOptions("Hall"), 4, 16, "page exceeds source capacity"},
      {"no password", nullPassword, 4, 0, "Must not be null"},
  };
  for (const Case& c : cases) {
    const auto result = world.create(c.options, c.layout, c.page);
    EXPECT_EQ(result.errorMessage, c.message) << c.what;
  }
  // The options are valid this time, so the brand setting alone causes the refusal. The list is
  // checked after all five refusals together.
  world.sharingEnabled = false;
  EXPECT_EQ(world.create(shareOptions("Hall")).errorMessage, "page sharing is not enabled for this brand");
  EXPECT_TRUE(world.service->sessions().empty());

  world.sharingEnabled = true;
  // A texture id of -1 from the player makes the lease fail. The message then ends in the
  // requested layout and page, 2 and 3.
  world.native.channel.answer("renderRegisterRangeScene", engine::EncodableValue(int64_t{-1}));
  const auto failed = world.create(shareOptions("Hall"), 2, 3);
  EXPECT_EQ(failed.errorMessage, "failed to create page scene: 0:0:64:2:3");
  ASSERT_EQ(world.service->sessions().size(), 1u);
  const PageShareSession& kept = world.service->sessions()[0];
  EXPECT_EQ(kept.status, PageShareSessionStatus::failed);
  EXPECT_EQ(kept.sceneTextureId, -1);
  EXPECT_EQ(kept.stopReason, PageShareStopReason::sourceUnavailable);
  // The kept share carries the same text the caller got, so the cause can still be read from the
  // list later.
  EXPECT_EQ(kept.errorMessage, "failed to create page scene: 0:0:64:2:3");
  // A failed share has no invite code to hand out, though its session can still be looked up.
  EXPECT_FALSE(world.service->getInviteCode(kept.sessionId));
}

// Both calls are made before either is awaited, so the second can't rely on the first having
// finished. The page has to count as taken from the first call on, otherwise both would pass the
// duplicate check.
TEST(PageShareSessionServiceTest, TwoCreationsOfOnePageMadeAtOnceGiveOneShare) {
  SessionWorld world;
  auto first = world.service->createMainWindowShare(shareOptions("One"), 6, 0);
  auto second = world.service->createMainWindowShare(shareOptions("Two"), 6, 0);
  const auto a = testsupport::awaitTask(std::move(first));
  const auto b = testsupport::awaitTask(std::move(second));
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->ok());
  // The order of the calls decides the winner: the first keeps the page and the second gets the
  // same refusal as for a page long shared.
  EXPECT_EQ(b->errorCode, "pageAlreadyShared");
  EXPECT_EQ(world.service->sessions().size(), 1u);
}

// Walks one share through three accepted updates in sequence, each building on the last: a new
// title, then public without a password, then a new password. The codes and tokens are compared
// between the steps, so moving a step changes what the later checks mean.
TEST(PageShareSessionServiceTest, OptionChangesKeepOrRotateTheInviteAndTheTokensByTheirRules) {
  SessionWorld world;
  const PageShareSession share = world.active(shareOptions("Yard", false, "secret-1", true));
  const std::string id = share.sessionId;
  const std::string code = *world.service->getInviteCode(id);
  // A receiver by invite gets a persistent token.
  PageShareJoinRequest byInvite{receiver(1), std::nullopt, code, "secret-1"};
  const PageShareJoinResult accepted = world.join(byInvite);
  ASSERT_EQ(accepted.status, PageShareJoinStatus::accepted);
  ASSERT_TRUE(accepted.persistentAccessToken);

  // One character over the limit: 81 is refused here and 80 is accepted below, with everything
  // else in the options the same.
  PageShareCreateOptions longTitle = shareOptions(std::string(81, 'x'), false, std::nullopt, true);
  // The flag is set without a password. On a share that already has one this means keeping it,
  // which is why the title change below succeeds with these same options.
  longTitle.requiresPassword = true;
  auto refused = testsupport::awaitTask(world.service->updateShareOptions(id, longTitle));
  EXPECT_EQ(refused->errorMessage, "invalid page share options");

  // Only the title: credential, invite and tokens stay.
  PageShareCreateOptions titleOnly = longTitle;
  titleOnly.title = std::string(80, 'y');
  auto renamed = testsupport::awaitTask(world.service->updateShareOptions(id, titleOnly));
  ASSERT_TRUE(renamed && renamed->ok()) << renamed->errorMessage;
  EXPECT_EQ(renamed->value->title, std::string(80, 'y'));
  EXPECT_EQ(world.service->getInviteCode(id), code);
  EXPECT_EQ(world.service->persistentTokensOf(id).at(receiver(1).clientInstanceId), *accepted.persistentAccessToken);
  EXPECT_TRUE(world.service->findSession(id)->requiresPassword);

  // A waiting receiver of a public form of the share, then a new password.
  PageShareCreateOptions open = titleOnly;
  open.isPublic = true;
  open.requiresPassword = false;
  ASSERT_TRUE(testsupport::awaitTask(world.service->updateShareOptions(id, open))->ok());
  EXPECT_NE(world.service->getInviteCode(id), code) << "public changed: the invite rotates";
  ASSERT_TRUE(testsupport::awaitTask(world.service->disconnectReceiver(id, receiver(1).receiverId)).value_or(false));
  // This request names the session id and brings no invite, so on the public share it waits for
  // approval instead of being accepted.
  ASSERT_EQ(world.join({receiver(2), id}).status, PageShareJoinStatus::approvalRequired);
  // The wait begins before the options change, so the update is what resolves it. It is awaited
  // only after the update, where it must come back rejected.
  auto waiting = world.service->waitForPendingJoinDecision(receiver(2).receiverId, id);
  PageShareCreateOptions withPassword = open;
  withPassword.requiresPassword = true;
  withPassword.password = "another-2";
  // Taken afresh because the switch to public already rotated the code. Comparing with the first
  // code would pass even if the password change rotated nothing.
  const std::string before = *world.service->getInviteCode(id);
  ASSERT_TRUE(testsupport::awaitTask(world.service->updateShareOptions(id, withPassword))->ok());
  EXPECT_EQ(testsupport::awaitTask(std::move(waiting))->status, PageShareJoinStatus::rejected);
  EXPECT_NE(world.service->getInviteCode(id), before);
  EXPECT_TRUE(world.service->persistentTokensOf(id).empty()) << "a new password clears every token";
  EXPECT_TRUE(world.service->pendingReceiversFor(id).empty());
}

// The share starts without a password, so there is none to keep and the bare flag is refused,
// unlike on a share that already has one.
TEST(PageShareSessionServiceTest, TurningAPasswordOnNeedsOneAndABadOneIsRefused) {
  SessionWorld world;
  const std::string id = world.active(shareOptions("Gate")).sessionId;
  PageShareCreateOptions on = shareOptions("Gate");
  on.requiresPassword = true;
  EXPECT_EQ(testsupport::awaitTask(world.service->updateShareOptions(id, on))->errorMessage, "Must not be null");
  on.password = "short";
  EXPECT_EQ(testsupport::awaitTask(world.service->updateShareOptions(id, on))->errorMessage,
            "invalid page share password");
  // The options still hold the bad password, yet the answer is about the session. The share is
  // therefore looked up before the password is judged.
  EXPECT_EQ(testsupport::awaitTask(world.service->updateShareOptions("missing", on))->errorMessage,
            "page share session cannot be updated");
  EXPECT_FALSE(world.service->findSession(id)->requiresPassword) << "refusals change nothing";
}

// Checks first that rotation works on a live share, then that the same calls are without effect
// once it is stopped.
TEST(PageShareSessionServiceTest, RotationAndStopsOfStoppedSharesChangeNothing) {
  SessionWorld world;
  const std::string id = world.active(shareOptions("Drive")).sessionId;
  const std::string code = *world.service->getInviteCode(id);
  // Decoding the code gives back the session and the sending instance, so both ids survive the
  // round trip through the text.
  const auto decoded = PageShareInviteCodec::tryDecode(code);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->sessionId, id);
  EXPECT_EQ(decoded->senderInstanceId, world.service->senderInstanceId());
  const auto rotated = testsupport::awaitTask(world.service->rotateInviteCode(id));
  // Two layers again: the outer optional says the task finished, the inner one holds the new code,
  // hence the double dereference below.
  ASSERT_TRUE(rotated && *rotated);
  EXPECT_NE(**rotated, code);
  EXPECT_EQ(world.service->getInviteCode(id), **rotated);

  EXPECT_TRUE(testsupport::awaitTaskVoid(world.service->stopShare(id)));
  int changes = 0;
  // Listening starts after the first stop, so that stop's own change isn't counted and any count
  // above zero comes from the repeated calls.
  auto counting = world.service->sessions().listen([&](const auto&) { ++changes; });
  // The fallback "x" keeps two cases apart: a task that never finished would give "x", while a
  // finished one without a code gives nullopt.
  EXPECT_EQ(testsupport::awaitTask(world.service->rotateInviteCode(id)).value_or("x"), std::nullopt);
  EXPECT_TRUE(testsupport::awaitTaskVoid(world.service->stopShare(id)));
  EXPECT_EQ(changes, 0);
  // The single call belongs to the first stop; a second one would mean the scene was released
  // twice.
  EXPECT_EQ(world.native.calls("unregistRenderScene"), 1u);
}

// Shares three main-window pages and one extension-window page, then checks that each query picks
// out its own part of them.
TEST(PageShareSessionServiceTest, SharedPagesAreListedByLayoutAndSourceAndCounted) {
  SessionWorld world;
  // Page 3 is shared before page 1 so that the expected {1, 3} proves the pages come back sorted,
  // not in order of creation.
  world.active(shareOptions("Three", true), 4, 3);
  world.active(shareOptions("One"), 4, 1);
  world.active(shareOptions("Grid"), 1, 2);
  world.windows.push_back(PageShareWindowSceneSource{5, 64, 64, 4, 0});
  ASSERT_TRUE(testsupport::awaitTask(world.service->createExtensionWindowShare(5, shareOptions("Window")))->ok());
  // The window's page also has layout 4, but its base is 64 and its source type differs, so page 0
  // must not appear among the main window's pages.
  const auto pages = world.service->sharingPagesByLayout(0, PageShareSourceType::mainWindow, 0);
  EXPECT_EQ(pages, (std::map<int64_t, std::vector<int64_t>>{{1, {2}}, {4, {1, 3}}}));
  EXPECT_EQ(world.service->sharingPagesByLayout(64, PageShareSourceType::extensionWindow, 5),
            (std::map<int64_t, std::vector<int64_t>>{{4, {0}}}));
  // Three main-window shares and one window share make 4. Only "Three" was created public, which
  // leaves 1 in the public list.
  EXPECT_EQ(world.service->activeSessionCount(), 4);
  EXPECT_EQ(world.service->publicActiveSessions().size(), 1u);
  PageShareSource source;
  source.layoutType = 4;
  source.page = 3;
  EXPECT_TRUE(world.service->isSourcePageSharing(source));
  source.page = 2;
  EXPECT_FALSE(world.service->isSourcePageSharing(source));
}

// The name is read from the current user at each call, so replacing the user is enough to change
// the answer.
TEST(PageShareSessionServiceTest, TheSenderNameIsCleanedAndFallsBackToTheAccount) {
  SessionWorld world;
  EXPECT_EQ(world.service->senderDisplayName(), std::nullopt) << "no user";
  struct Case {
    std::string userName;
    std::string account;
    std::optional<std::string> expected;
  };
  // The rows cover, in order: outer blanks trimmed and an inner tab turned into a space, a blank
  // name giving way to the account, the account trimmed too, nothing usable at all, and the cut at
  // 64. The last row shows that the cut counts characters, not bytes: one three-byte character and
  // 63 letters remain, 64 characters in 66 bytes.
  const std::vector<Case> cases = {
      {"  Ann\tLee  ", "ann@example.org", "Ann Lee"},
      {"   ", "ann@example.org", "ann@example.org"},
      {"", " bob ", "bob"},
      {"", "", std::nullopt},
      {std::string(70, 'z'), "a", std::string(64, 'z')},
      {"\xe5\xbc\xa0" + std::string(69, 'w'), "a", "\xe5\xbc\xa0" + std::string(63, 'w')},
  };
  for (const Case& c : cases) {
    world.user = std::make_shared<platform::UserInfo>();
    world.user->userName = c.userName;
    world.user->account = c.account;
    EXPECT_EQ(world.service->senderDisplayName(), c.expected) << c.userName;
  }
}

// Compares two reasons on the same shares. Application exit stops them but keeps their records and
// restart configurations; logout removes both, even though the shares were already stopped.
TEST(PageShareSessionServiceTest, StopAllForAFinalReasonForgetsTheSharesAndTheirRestarts) {
  SessionWorld world;
  const std::string a = world.active(shareOptions("A"), 4, 0).sessionId;
  const std::string b = world.active(shareOptions("B"), 4, 1).sessionId;
  EXPECT_TRUE(testsupport::awaitTaskVoid(world.service->stopAll(PageShareStopReason::applicationExit)));
  EXPECT_EQ(world.session(a).stopReason, PageShareStopReason::applicationExit);
  EXPECT_TRUE(world.service->hasRestartConfig(a) && world.service->hasRestartConfig(b)) << "exit is restorable";
  EXPECT_EQ(world.native.calls("unregistRenderScene"), 2u);
  // After this call the ids are unknown to the service, so the fixture's session() must no longer
  // be used with them.
  EXPECT_TRUE(testsupport::awaitTaskVoid(world.service->stopAll(PageShareStopReason::logout)));
  EXPECT_TRUE(world.service->sessions().empty());
  EXPECT_FALSE(world.service->hasRestartConfig(a));
}

}  // namespace

namespace {

using namespace page_share_test;

// Two windows with separate ranges, at 64 and 128, each have a share, and a main-window share runs
// beside them. One window share is stopped by hand first, to show that closing its window reaches
// stopped shares as well.
TEST(PageShareSessionServiceTest, AClosingExtensionWindowEndsItsSharesForGood) {
  SessionWorld world;
  world.windows = {PageShareWindowSceneSource{5, 64, 64, 4, 0}, PageShareWindowSceneSource{6, 128, 64, 4, 1}};
  const auto running = testsupport::awaitTask(world.service->createExtensionWindowShare(5, shareOptions("Running")));
  const auto stoppedOne = testsupport::awaitTask(world.service->createExtensionWindowShare(6, shareOptions("Stopped")));
  ASSERT_TRUE(running->ok() && stoppedOne->ok());
  EXPECT_EQ(running->value->source.basePosition, 64);
  EXPECT_EQ(running->value->source.sourceWindowId, 5);
  const std::string main = world.active(shareOptions("Main"), 4, 0).sessionId;
  const std::string a = running->value->sessionId;
  const std::string b = stoppedOne->value->sessionId;
  EXPECT_TRUE(testsupport::awaitTaskVoid(world.service->stopShare(b)));
  // A manual stop keeps the restart configuration. Without this check, its absence after the
  // closing would prove nothing.
  ASSERT_TRUE(world.service->hasRestartConfig(b));

  EXPECT_TRUE(testsupport::awaitTaskVoid(world.service->handleExtensionWindowClosing(world.windows[0])));
  EXPECT_TRUE(testsupport::awaitTaskVoid(world.service->handleExtensionWindowClosing(world.windows[1])));
  EXPECT_EQ(world.session(a).status, PageShareSessionStatus::stopped);
  EXPECT_EQ(world.session(a).stopReason, PageShareStopReason::sourceWindowClosed);
  // The reason left by the manual stop is overwritten, so the record now names the closed window.
  EXPECT_EQ(world.session(b).stopReason, PageShareStopReason::sourceWindowClosed);
  EXPECT_FALSE(world.service->hasRestartConfig(a));
  EXPECT_FALSE(world.service->hasRestartConfig(b));
  // Closing a window ends only the shares of that window; the main-window share keeps running.
  EXPECT_EQ(world.session(main).status, PageShareSessionStatus::active);
}

}  // namespace
