// Page scene leases over the player binding and a fake native player channel: one
// native scene per key, frames over the render pipe exactly while an IPC consumer holds
// it, keys refused before any native call, and a queue that registers a new key once.
#include <gtest/gtest.h>

#include <vector>

#include "await_task.h"
#include "page_share/page_scene_lease_service.h"
#include "page_share_player_fixture.h"

namespace {

using page_share::PageSceneConsumerType;
using page_share::PageSceneKey;
using page_share::PageSceneLease;
using page_share::PageSceneLeaseService;
using page_share_test::FakeScenePlayer;
using page_share_test::kSceneTexture;
using Args = std::vector<std::vector<int64_t>>;

// Acquires a lease and waits for the answer. A timeout or a refusal is recorded as a test failure
// and gives a default lease, so the caller goes on to its own checks instead of reading an empty
// result.
PageSceneLease acquired(PageSceneLeaseService& service, PageSceneConsumerType consumer, PageSceneKey key) {
  auto result = testsupport::awaitTask(service.acquire(consumer, key));
  EXPECT_TRUE(result && result->ok()) << (result ? result->errorMessage : "no answer");
  return result && result->ok() ? *result->value : PageSceneLease{};
}

TEST(PageSceneLeaseServiceTest, APageShareAndAnExtensionWindowShareOneSceneAndItsFramesFollowTheIpcHolder) {
  FakeScenePlayer native;
  ASSERT_TRUE(native.initialised);
  auto service = PageSceneLeaseService::create(native.player);
  // The second field is the layout and the last the page, the third and fourth give the range. The
  // same five numbers, in this order, lead the native registration call.
  const PageSceneKey key{0, 4, 0, 64, 2};
  const PageSceneLease share = acquired(*service, PageSceneConsumerType::pageShare, key);
  const PageSceneLease window = acquired(*service, PageSceneConsumerType::extensionWindowView, key);
  // Two acquisitions of one key give one registration. The sixth argument comes from the first
  // consumer's type: 0 for a page share, and 2 for a sub render window in the next test.
  EXPECT_EQ(native.argumentsOf("renderRegisterRangeScene"), (Args{{0, 4, 0, 64, 2, 0}})) << "one scene, flag 0";
  // The scene was registered with frames off, so the window, its first IPC holder, has to switch
  // them on in a call of its own.
  EXPECT_EQ(native.argumentsOf("setRenderSceneSendFrameEnabled"), (Args{{kSceneTexture, 1}}));
  EXPECT_EQ(share.textureId(), kSceneTexture);
  EXPECT_EQ(window.textureId(), kSceneTexture);
  // Both leases show the same texture but keep ids of their own, which lets the service tell whose
  // hold ends on a release.
  EXPECT_NE(share.leaseId(), window.leaseId());
  EXPECT_EQ(service->consumerCount(key, PageSceneConsumerType::pageShare), 1);

  // The window was the one IPC holder, so its release switches frames off. The scene itself stays
  // until the page share lets go as well.
  EXPECT_TRUE(testsupport::awaitTaskVoid(window.release()));
  EXPECT_EQ(native.argumentsOf("setRenderSceneSendFrameEnabled"), (Args{{kSceneTexture, 1}, {kSceneTexture, 0}}));
  EXPECT_EQ(native.calls("unregistRenderScene"), 0u) << "the share still holds the scene";
  EXPECT_EQ(service->sceneCount(), 1u);

  // With no holder of either type left, the texture is unregistered and the service forgets the
  // key.
  EXPECT_TRUE(testsupport::awaitTaskVoid(share.release()));
  EXPECT_EQ(native.argumentsOf("unregistRenderScene"), (Args{{kSceneTexture}}));
  EXPECT_EQ(service->sceneCount(), 0u);
}

TEST(PageSceneLeaseServiceTest, ASubRenderWindowRegistersWithFramesOnAndASecondReleaseDoesNothing) {
  FakeScenePlayer native;
  auto service = PageSceneLeaseService::create(native.player);
  const PageSceneKey key{0, 2, 0, 64, 10};
  const PageSceneLease first = acquired(*service, PageSceneConsumerType::subRenderWindow, key);
  // A copied lease stands for the same hold, not a second one. Only another acquire adds to the
  // count.
  const PageSceneLease copy = first;
  const PageSceneLease second = acquired(*service, PageSceneConsumerType::subRenderWindow, key);
  // Flag 2 registers the scene with frames already on, so a later switch call would be redundant.
  // The second acquire adds a holder and makes no native call.
  EXPECT_EQ(native.argumentsOf("renderRegisterRangeScene"), (Args{{0, 2, 0, 64, 10, 2}}));
  EXPECT_EQ(native.calls("setRenderSceneSendFrameEnabled"), 0u) << "the flag did it; the second found IPC holders";
  // Three releases over two copies of one lease take away one hold: the count goes from 2 to 1. If
  // each release counted, the scene would be unregistered under the second lease.
  EXPECT_TRUE(testsupport::awaitTaskVoid(first.release()));
  EXPECT_TRUE(testsupport::awaitTaskVoid(copy.release()));
  EXPECT_TRUE(testsupport::awaitTaskVoid(first.release()));
  EXPECT_EQ(service->consumerCount(key, PageSceneConsumerType::subRenderWindow), 1) << "released once for all copies";
  EXPECT_EQ(native.calls("unregistRenderScene"), 0u);
  EXPECT_TRUE(testsupport::awaitTaskVoid(second.release()));
  EXPECT_EQ(native.calls("unregistRenderScene"), 1u);
  // The last IPC holder is here also the last holder of all. The scene is unregistered at once,
  // with no switch to frames off before it.
  EXPECT_EQ(native.calls("setRenderSceneSendFrameEnabled"), 0u) << "the last holder goes with the scene";
}

TEST(PageSceneLeaseServiceTest, KeysThatNameNoSceneAreRefusedBeforeAnyNativeCall) {
  FakeScenePlayer native;
  auto service = PageSceneLeaseService::create(native.player);
  // A null argument means the error names no field: the check below reads both a missing name and
  // a null as the empty string.
  struct Case {
    PageSceneKey key;
    const char* message;
    const char* argument;
  };
  // Page 8 is the first one refused for layout 4 over a range of 64: page 7 passes this check in
  // the next test and fails only at the player. A negative page gets the same message as one too
  // high.
  const std::vector<Case> cases = {
      {{0, 12, 0, 64, 0}, "unsupported page scene layout", "layoutType"},
      {{0, 4, 0, 64, 8}, "page exceeds scene capacity", "page"},
      {{0, 4, 0, 64, -1}, "page exceeds scene capacity", "page"},
      {{0, 4, -1, 64, 0}, "invalid page scene range", nullptr},
      {{0, 4, 0, 0, 0}, "invalid page scene range", nullptr},
  };
  for (const Case& c : cases) {
    const auto result = testsupport::awaitTask(service->acquire(PageSceneConsumerType::pageShare, c.key));
    ASSERT_TRUE(result);
    ASSERT_FALSE(result->ok()) << c.key.stableKey();
    EXPECT_EQ(result->errorMessage, c.message) << c.key.stableKey();
    EXPECT_EQ(result->error->argumentName.value_or(""), c.argument ? c.argument : "") << c.key.stableKey();
  }
  // The count is taken after five refused keys. The one call recorded is the fixture's own
  // initialisation, so the checks ran before the channel was touched.
  EXPECT_EQ(native.channel.calls().size(), 1u) << "only initialOBS reached the player";
  // The text form is not in field order: the range comes before the layout, so {0, 4, 0, 64, 2}
  // reads 0:0:64:4:2. The error messages in the next test carry this form.
  EXPECT_EQ((PageSceneKey{0, 4, 0, 64, 2}.stableKey()), "0:0:64:4:2");
  EXPECT_EQ(page_share::pageSceneConsumerText(PageSceneConsumerType::subRenderWindow),
            "PageSceneConsumerType.subRenderWindow");
}

TEST(PageSceneLeaseServiceTest, NativeRefusalsFailTheAcquisitionAndChangeNothing) {
  FakeScenePlayer native;
  auto service = PageSceneLeaseService::create(native.player);
  // A player that was never initialised: the binding answers -1 without native code.
  player_binding::AppPlayerDesktop fresh("libnone.so");
  // This second service has a player of its own, so its failure leaves the fake player and the
  // first service untouched.
  auto uninitialised = PageSceneLeaseService::create(fresh);
  const auto early = testsupport::awaitTask(uninitialised->acquire(PageSceneConsumerType::pageShare, {0, 4, 0, 64, 7}));
  ASSERT_TRUE(early);
  EXPECT_EQ(early->errorMessage, "failed to create page scene: 0:0:64:4:7");
  EXPECT_EQ(early->error->kind, page_share::PageShareErrorKind::state);

  const PageSceneKey key{0, 0, 0, 64, 3};
  const PageSceneLease share = acquired(*service, PageSceneConsumerType::pageShare, key);
  // From here the fake answers false to the frame switch. The page share registered the scene with
  // frames off, so the sub render window needs that switch and cannot be admitted without it.
  native.channel.answer("setRenderSceneSendFrameEnabled", engine::EncodableValue(false));
  const auto refused = testsupport::awaitTask(service->acquire(PageSceneConsumerType::subRenderWindow, key));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->errorMessage, "failed to enable page scene IPC frames: 0:0:64:0:3");
  // A refused consumer is not counted. Were it left in the count, the share's release below would
  // not be the last one and the scene would stay registered.
  EXPECT_EQ(service->consumerCount(key, PageSceneConsumerType::subRenderWindow), 0);
  EXPECT_TRUE(testsupport::awaitTaskVoid(share.release()));
  EXPECT_EQ(service->sceneCount(), 0u);
}

TEST(PageSceneLeaseServiceTest, TwoAcquisitionsOfANewKeyMadeAtOnceRegisterItOnce) {
  FakeScenePlayer native;
  auto service = PageSceneLeaseService::create(native.player);
  // Holding the answer keeps the first registration unfinished while the second acquire comes in,
  // which is the moment where a key could be registered twice.
  native.channel.hold("renderRegisterRangeScene");
  const PageSceneKey key{0, 7, 0, 64, 3};
  // Both tasks are started before either is awaited. Awaiting the first here would hang on the
  // held answer and the two would not overlap.
  auto first = service->acquire(PageSceneConsumerType::pageShare, key);
  auto second = service->acquire(PageSceneConsumerType::extensionWindowView, key);
  // Runs the event loop for a moment so that both acquisitions get as far as they can before the
  // answer is let through.
  QTest::qWait(20);
  native.channel.release("renderRegisterRangeScene");
  const auto a = testsupport::awaitTask(std::move(first));
  const auto b = testsupport::awaitTask(std::move(second));
  ASSERT_TRUE(a && a->ok() && b && b->ok());
  // The second acquisition gets the texture the first one registered, and being the IPC holder it
  // adds the single switch call counted below.
  EXPECT_EQ(a->value->textureId(), b->value->textureId());
  EXPECT_EQ(native.calls("renderRegisterRangeScene"), 1u);
  EXPECT_EQ(native.calls("setRenderSceneSendFrameEnabled"), 1u) << "the window switched frames on";
}

}  // namespace
