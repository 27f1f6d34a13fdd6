// The live page's and the extension windows' road to the process's counted page-scene
// leases (page_share::PageSceneLeaseService): the same scene for every holder of one
// page, frames over the render pipe while a window or a sub render window holds it.
// A lease's `release` gives it back once; later calls do nothing.
#pragma once

#include "pages/app_video_preview/standins/page_share_services.h"

namespace page_share {
class PageSceneLeaseService;
}

namespace pages {

class CountedPageSceneLeases final : public PageSceneLeaseService {
 public:
  // The process-wide lease service.
  CountedPageSceneLeases();
  explicit CountedPageSceneLeases(page_share::PageSceneLeaseService& service) : service_(service) {}
  QCoro::Task<core::Result<PageSceneLease>> acquire(PageSceneConsumerType consumer, PageSceneKey key) override;

 private:
  page_share::PageSceneLeaseService& service_;
};

}  // namespace pages
