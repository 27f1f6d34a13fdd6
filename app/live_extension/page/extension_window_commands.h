// A live extension window's commands to the main window: its actions (15 s wait,
// nothing before the bridge is ready or while the window closes), the layout, page
// and sub render window requests with the scene their replies name, the 1 s status
// poll (one poll outstanding, 3 s wait) and the zoom and pan transforms sent one at a
// time (the latest of a burst). Every reply's snapshot goes to the page's mirror.
// UI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/clock.h"
#include "core/result.h"
#include "live_extension/link/live_extension_child_bridge.h"

namespace live_extension {

struct WindowCommandNeeds {
  LiveExtensionChildBridge* bridge = nullptr;
  std::function<void(const QString&)> snack;
  // The bridge said "initialize" and has not gone since.
  std::function<bool()> bridgeReady;
  std::function<bool()> closing;
  // A reply's snapshot for the mirror.
  std::function<void(const Json&)> applySnapshot;
  // A layout or page reply that names a scene texture: the window shows that scene.
  std::function<void(const Json&)> followScene;
};

class ExtensionWindowCommands : public QObject {
 public:
  static constexpr std::chrono::milliseconds kStatusInterval{1000};
  static constexpr std::chrono::milliseconds kStatusWait{3000};
  static constexpr std::chrono::milliseconds kActionWait{15000};
  static constexpr std::chrono::milliseconds kViewportDelay{40};

  explicit ExtensionWindowCommands(WindowCommandNeeds needs);
  ~ExtensionWindowCommands() override;

  QCoro::Task<Json> sendAction(std::string action, Json data);
  QCoro::Task<bool> sendBooleanAction(std::string action, Json data);
  // An action whose reply only `onReply` reads.
  void sendWithoutWaiting(std::string action, Json data, std::function<void(const Json&)> onReply = {});
  // "layout" with its arguments ({"layoutType"}, with "page" for a cell's full screen).
  QCoro::Task<core::Result<Json>> requestLayout(Json arguments);
  QCoro::Task<void> changeLayout(int layout);
  QCoro::Task<void> changePage(int page);
  QCoro::Task<void> openSubWindow();
  // A layout or page reply: its snapshot and scene, else "画面布局切换失败".
  void applySceneResponse(const core::Result<Json>& reply);

  // The status poll, every second from now on.
  void startStatusPoll();
  QCoro::Task<void> refreshStatus();
  // Sends the latest of a burst of transforms, one command at a time.
  void queueViewportCommand(std::string action, Json data);
  // The window closes: no poll and no transform goes any more.
  void stop();

 private:
  void startViewportTimer();
  QCoro::Task<void> flushViewportCommand();

  WindowCommandNeeds needs_;
  bool statusRequestInFlight_ = false;
  core::TimerHandle statusTimer_;
  std::optional<std::string> pendingViewportAction_;
  Json pendingViewportData_;
  bool viewportCommandInFlight_ = false;
  core::TimerHandle viewportCommandTimer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace live_extension
