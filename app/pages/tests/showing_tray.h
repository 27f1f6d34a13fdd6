// A tray service that only counts how often the main window was asked to come forward.
#pragma once

#include <QCoroTask>

#include "pages/services/main_window_services.h"

namespace pages {

class ShowingTray final : public ITrayWindowService {
 public:
  int shown = 0;
  QCoro::Task<void> initialize(std::function<void()>) override { co_return; }
  QCoro::Task<MainWindowCloseResult> resolveMainWindowCloseResult() override { co_return MainWindowCloseResult::cancel; }
  QCoro::Task<void> hideMainWindowToTray() override { co_return; }
  QCoro::Task<void> showMainWindow() override {
    ++shown;
    co_return;
  }
  QCoro::Task<void> dispose() override { co_return; }
};

}  // namespace pages
