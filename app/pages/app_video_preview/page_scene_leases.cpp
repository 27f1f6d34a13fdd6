#include "pages/app_video_preview/page_scene_leases.h"

#include <memory>

#include "core/coro.h"
#include "layout_geometry/layout_geometry.h"
#include "logging/kq_log.h"
#include "player_binding/app_player_desktop.h"

namespace pages {

namespace {

constexpr int kSendFramesOverThePipe = 2;

}  // namespace

std::string pageSceneStableKey(const PageSceneKey& key) {
  return std::to_string(key.mode) + ":" + std::to_string(key.basePosition) + ":" + std::to_string(key.capacity) + ":" +
         std::to_string(key.layoutType) + ":" + std::to_string(key.page);
}

std::optional<std::string> pageSceneKeyError(const PageSceneKey& key) {
  if (key.basePosition < 0 || key.capacity <= 0) return "invalid page scene range";
  if (!layout_geometry::IsLayoutType(key.layoutType)) {
    return "layoutType: unsupported page scene layout: " + std::to_string(key.layoutType);
  }
  const int cells = layout_geometry::CellsOfLayout(key.layoutType);
  const int pages = (key.capacity + cells - 1) / cells;
  if (key.page < 0 || key.page >= pages) return "page: page exceeds scene capacity: " + std::to_string(key.page);
  return std::nullopt;
}

const char* pageSceneConsumerName(PageSceneConsumerType consumer) {
  return consumer == PageSceneConsumerType::extensionWindowView ? "extensionWindowView" : "subRenderWindow";
}

QCoro::Task<core::Result<PageSceneLease>> PlainPageSceneLeases::acquire(PageSceneConsumerType consumer,
                                                                        PageSceneKey key) {
  if (const auto error = pageSceneKeyError(key)) co_return core::Result<PageSceneLease>::failure("argument", *error);
  const std::string stable = pageSceneStableKey(key);
  auto registering =
      player_.renderRegisterRangeScene(key.layoutType, key.basePosition, key.capacity, key.page, kSendFramesOverThePipe);
  const core::Result<int64_t> texture = co_await std::move(registering);
  const int64_t id = texture.value.value_or(-1);
  if (id < 1) co_return core::Result<PageSceneLease>::failure("state", "failed to create page scene: " + stable);
  KQLog::info("创建分页场景 key=" + stable + " texture=" + std::to_string(id));
  KQLog::info("获取分页场景租约 key=" + stable + " texture=" + std::to_string(id) +
              " consumer=" + pageSceneConsumerName(consumer) + " references=1");
  PageSceneLease lease;
  lease.key = key;
  lease.textureId = id;
  auto released = std::make_shared<bool>(false);
  player_binding::AppPlayerDesktop* player = &player_;
  lease.release = [player, released, id, stable] {
    if (std::exchange(*released, true)) return;
    core::launch(player->unregistRenderScene(id), "page scene release");
    KQLog::info("释放分页场景 key=" + stable + " texture=" + std::to_string(id));
  };
  co_return core::Result<PageSceneLease>::success(std::move(lease));
}

}  // namespace pages
