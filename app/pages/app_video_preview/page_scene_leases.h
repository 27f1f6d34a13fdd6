// The plain form of the page-scene leases until page share brings the counted
// service: every acquisition registers the page's range scene natively with its
// frames sent over the render pipe (flag 2), and the lease's release, once,
// unregisters it. A key is checked before any native call.
#pragma once

#include <optional>
#include <string>

#include "pages/app_video_preview/standins/page_share_services.h"

namespace player_binding {
class AppPlayerDesktop;
}

namespace pages {

// "<mode>:<basePosition>:<capacity>:<layoutType>:<page>", as log lines name a scene.
std::string pageSceneStableKey(const PageSceneKey& key);
// Why the key names no page scene ("invalid page scene range", "unsupported page
// scene layout", "page exceeds scene capacity"), or none.
std::optional<std::string> pageSceneKeyError(const PageSceneKey& key);
// The consumer's member name ("subRenderWindow").
const char* pageSceneConsumerName(PageSceneConsumerType consumer);

class PlainPageSceneLeases final : public PageSceneLeaseService {
 public:
  explicit PlainPageSceneLeases(player_binding::AppPlayerDesktop& player) : player_(player) {}
  QCoro::Task<core::Result<PageSceneLease>> acquire(PageSceneConsumerType consumer, PageSceneKey key) override;

 private:
  player_binding::AppPlayerDesktop& player_;
};

}  // namespace pages
