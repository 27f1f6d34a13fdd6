// The handlers the main window's live page hands the extension-window service.
#include "pages/app_video_preview/parts/live_extension_main.h"

#include "pages/app_video_preview/live_cell_records.h"
#include "pages/app_video_preview/standins/live_extension_window_service.h"

namespace pages {

void LiveExtensionMain::configureMainWindow() {
  extensions_.configureMain(LiveExtensionMainHandlers{
      [](const std::string&) {},
      [](LiveExtensionPreviewRequest) -> QCoro::Task<bool> { co_return false; },
      kMainCellCount,
  });
}

}  // namespace pages
