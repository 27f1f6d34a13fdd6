// The start-up's road to the sender's LAN host: the one process-wide
// page_share::PageShareLanHostService, initialised right after the share service.
#pragma once

#include "shell/startup/services/page_share_services.h"

namespace shell {

class PageShareLanHostStartup final : public IPageShareLanHostService {
 public:
  QCoro::Task<void> initialize() override;
};

}  // namespace shell
