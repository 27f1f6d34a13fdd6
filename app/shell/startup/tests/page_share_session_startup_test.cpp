// The start-up's road to the share service passes on every approval notice: a receiver
// waiting to join and a connected receiver's audio request both reach the main window,
// which opens share management with the notice in the spotlight.
#include <gtest/gtest.h>

#include "page_share_session_fixture.h"
#include "shell/startup/services/page_share_session_startup.h"

namespace {

using namespace page_share_test;

TEST(PageShareSessionStartupTest, JoinAndAudioRequestNoticesBothReachTheMainWindow) {
  SessionWorld world;
  shell::PageShareSessionStartup startup(*world.service);
  // The start-up gives the service the running brand's environment; the world's own
  // switch and user stand for it here.
  PageShareSessionEnvironment environment;
  environment.sharingEnabled = [&world] { return world.sharingEnabled; };
  environment.currentUser = [&world] { return world.user; };
  world.service->setEnvironment(environment);
  std::vector<shell::PageShareApprovalNotice> seen;
  const core::Subscription listening =
      startup.pendingApprovalNotices().listen([&](const shell::PageShareApprovalNotice& notice) { seen.push_back(notice); });

  PageShareDeviceAudioBridge bridge;
  bridge.resolveTargets = [](const PageShareSource&) {
    PageShareDeviceTarget target;
    target.cellIndex = 0;
    target.deviceId = target.title = "CAM-A";
    return PageShareResult<std::vector<PageShareDeviceTarget>>::success({target});
  };
  world.service->registerDeviceAudioBridge(bridge);
  PageShareCreateOptions options = shareOptions("Hall", /*isPublic=*/true);
  options.permissions.listenDeviceAudio = true;
  const std::string id = world.active(options).sessionId;

  PageShareJoinRequest request;
  request.receiver = receiver(1);
  request.sessionId = id;
  ASSERT_EQ(world.join(request).status, PageShareJoinStatus::approvalRequired);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].receiverId, receiver(1).receiverId);
  EXPECT_FALSE(seen[0].audioRequestId);
  const auto decided = testsupport::awaitTask(world.service->resolvePendingReceiver(true, receiver(1).receiverId, id));
  ASSERT_TRUE(decided);
  ASSERT_EQ(decided->status, PageShareJoinStatus::accepted);

  const auto target = world.service->deviceTargetsFor(world.session(id));
  ASSERT_FALSE(target.empty());
  const auto asked = testsupport::awaitTask(world.service->requestAudioControl(
      PageShareAudioControlKind::listening, receiver(1).receiverId, "listen-1", id, target[0].targetId()));
  ASSERT_TRUE(asked && *asked);
  ASSERT_EQ(seen.size(), 2u) << "the audio request's notice is passed on too";
  EXPECT_EQ(seen[1].audioRequestId, "listen-1");
  EXPECT_EQ(seen[1].sessionId, id);
  EXPECT_EQ(world.notices.size(), 2u);
}

}  // namespace
