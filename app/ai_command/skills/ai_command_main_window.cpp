#include "ai_command/skills/ai_command_main_window.h"

#include <QCoroTask>
#include <exception>

#include "pages/services/main_window_services.h"

namespace ai_command {

QCoro::Task<void> _focusWindow() {
  auto tray = pages::MainWindowServices::instance().tray;
  if (!tray) co_return;
  try {
    auto showing = tray->showMainWindow();
    co_await std::move(showing);
  } catch (const std::exception&) {
  }
}

}  // namespace ai_command
