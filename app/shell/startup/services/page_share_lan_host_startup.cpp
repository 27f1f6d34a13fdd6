#include "shell/startup/services/page_share_lan_host_startup.h"

#include <QCoroTask>

#include "page_share/page_share_lan_host_service.h"

namespace shell {

QCoro::Task<void> PageShareLanHostStartup::initialize() {
  page_share::PageShareLanHostService::instance().initialize();
  co_return;
}

}  // namespace shell
