/*
 * Acquires a page scene from the lease service and repacks the result into the lease type the live
 * page uses. The consumer and the key are translated first, then the service is awaited, and a
 * failure is passed on with its code and message. On success the caller gets the texture id and a
 * callback that starts the asynchronous release without waiting for it.
 */
#include "pages/app_video_preview/page_scene_leases.h"

#include "core/coro.h"
#include "page_share/page_scene_lease_service.h"

namespace pages {

namespace {

page_share::PageSceneConsumerType counted(PageSceneConsumerType consumer) {
  // Every consumer other than extensionWindowView is counted as subRenderWindow.
  return consumer == PageSceneConsumerType::extensionWindowView ? page_share::PageSceneConsumerType::extensionWindowView
                                                                : page_share::PageSceneConsumerType::subRenderWindow;
}

}  // namespace

CountedPageSceneLeases::CountedPageSceneLeases() : service_(page_share::PageSceneLeaseService::instance()) {}

QCoro::Task<core::Result<PageSceneLease>> CountedPageSceneLeases::acquire(PageSceneConsumerType consumer,
                                                                          PageSceneKey key) {
  const page_share::PageSceneKey sceneKey{key.mode, key.layoutType, key.basePosition, key.capacity, key.page};
  auto acquiring = service_.acquire(counted(consumer), sceneKey);
  page_share::PageShareResult<page_share::PageSceneLease> held = co_await std::move(acquiring);
  if (!held.ok()) co_return core::Result<PageSceneLease>::failure(held.errorCode, held.errorMessage);
  PageSceneLease lease;
  lease.key = key;
  lease.textureId = held.value->textureId();
  // The callback captures its own copy of the service's lease, because `held` is gone once this
  // coroutine ends.
  lease.release = [counted = *held.value] { core::launch(counted.release(), "page scene release"); };
  co_return core::Result<PageSceneLease>::success(std::move(lease));
}

}  // namespace pages
