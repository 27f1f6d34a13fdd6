// The session service with the media host: a restore first stops the old connection's
// publisher, and the host becomes the service's audio publisher at initialisation.
#include <gtest/gtest.h>

#include "page_share/page_share_media_host_service.h"
#include "page_share_session_fixture.h"

namespace {

using namespace page_share_test;

TEST(PageShareMediaWiringTest, RestoreStopsTheOldPublisher) {
  SessionWorld world;
  world.native.channel.answer("startPageShareNativeWebRtc", engine::EncodableValue(true));
  world.native.channel.answer("stopPageShareNativeWebRtc", engine::EncodableValue(true));
  PageShareNativeVideoBridge bridge;
  const auto host = PageShareMediaHostService::create(bridge);
  world.service->setMediaHost(host.get());
  const PageShareSession session = world.active(shareOptions("Restore"));
  ASSERT_TRUE(testsupport::awaitTaskVoid(world.service->stopAll(PageShareStopReason::applicationExit)));
  ASSERT_TRUE(world.service->canRestoreSession(world.session(session.sessionId)));

  const auto started = testsupport::awaitTask(host->startPublisher(
      std::string(43, 'T'), "receiver-1", [](const Json&) {}, session));
  ASSERT_TRUE(started && started->ok());
  ASSERT_TRUE(host->hasPublisher(session.sessionId));
  const auto restored = testsupport::awaitTask(world.service->restoreShare(session.sessionId));
  ASSERT_TRUE(restored && restored->ok()) << restored->errorMessage;
  EXPECT_FALSE(host->hasPublisher(session.sessionId));
  EXPECT_FALSE(host->listeningToEvents());
  EXPECT_EQ(world.native.calls("stopPageShareNativeWebRtc"), 1u);

  // Without a publisher the host answers the audio desk's targets false, without a call.
  EXPECT_EQ(testsupport::awaitTask(host->setTalkTarget(session.sessionId, std::nullopt)), false);
  EXPECT_EQ(world.native.calls("setPageShareNativeTalkTarget"), 0u);
}

}  // namespace
