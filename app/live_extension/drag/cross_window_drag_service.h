// The app's end of the runner's drag bridge ("app_torvik_desktop/cross_window_drag"):
// the main window hands the drag of a device or channel to the runner (`startDrag`),
// and a live extension window takes the runner's "dragEnter", "dragOver", "dragLeave"
// and "drop" through its target handler. One per process.
#pragma once

#include <QCoroTask>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "pages/app_video_preview/standins/live_page_other_services.h"

namespace engine {
class BinaryMessenger;
class EncodableValue;
}  // namespace engine

namespace live_extension {

class WindowsCrossWindowDragService final : public pages::CrossWindowDragService {
 public:
  static constexpr const char* kChannel = "app_torvik_desktop/cross_window_drag";
  // A drag lasts as long as the user holds it; the call waits that long.
  static constexpr std::chrono::hours kDragDeadline{1};

  // The method name and the call's arguments (a text-keyed map), answering whether
  // the drop is welcome there.
  using TargetHandler = std::function<QCoro::Task<bool>(std::string method, nlohmann::json arguments)>;

  explicit WindowsCrossWindowDragService(std::function<engine::BinaryMessenger*()> messenger);

  // The process's one service, over the platform messenger.
  static const std::shared_ptr<WindowsCrossWindowDragService>& instance();

  // False for an empty map (no call), a failed call (logged) or a missing answer;
  // else the runner's answer: the drag ended in a drop.
  QCoro::Task<bool> startDrag(QVariantMap payload, bool requireDropTargetUnderCursor) override;

  // Stores the handler (none clears it); the first call installs the channel's handler.
  void setTargetHandler(TargetHandler handler);
  bool hasTargetHandler() const { return static_cast<bool>(*targetHandler_); }

  // A call's arguments as JSON: a map with text keys only (other keys are left out);
  // none for anything else.
  static std::optional<nlohmann::json> argumentsOf(const engine::EncodableValue* arguments);

 private:
  std::function<engine::BinaryMessenger*()> messenger_;
  // Shared with calls still being answered.
  std::shared_ptr<TargetHandler> targetHandler_ = std::make_shared<TargetHandler>();
  bool targetChannelInstalled_ = false;
};

}  // namespace live_extension
