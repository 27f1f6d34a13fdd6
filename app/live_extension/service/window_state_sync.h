// A window's snapshot (the service's seven keys and the live page's cells and flags)
// and the debounced "state" sync to every open window. A part of the window service;
// UI thread only.
#pragma once

#include <QObject>
#include <chrono>
#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "live_extension/service/window_table.h"
#include "pages/app_video_preview/standins/live_extension_window_service.h"

namespace live_extension {

struct WindowStateSyncNeeds {
  const WindowTable& windows;
  const pages::LiveExtensionMainHandlers& mainHandlers;
  QObject* timerOwner = nullptr;
};

class WindowStateSync {
 public:
  static constexpr std::chrono::milliseconds kStateSyncDelay{80};

  explicit WindowStateSync(WindowStateSyncNeeds needs) : needs_(needs) {}
  ~WindowStateSync() { stateSyncTimer_.cancel(); }
  WindowStateSync(const WindowStateSync&) = delete;
  WindowStateSync& operator=(const WindowStateSync&) = delete;

  nlohmann::json buildSnapshot(const ExtensionWindow& window) const;
  // Sends every open window its "state" once the calls paused for 80 ms.
  void scheduleStateSync();
  void cancel() { stateSyncTimer_.cancel(); }

 private:
  void sendStateToAll();

  WindowStateSyncNeeds needs_;
  core::TimerHandle stateSyncTimer_;
};

}  // namespace live_extension
