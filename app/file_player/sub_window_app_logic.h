// The sub render window's controller: one second after it starts it connects to the
// main window's render pipe through the native player (the payload's
// "MultiScreenVideoArgs"), shows the texture the picture events announce, enters full
// screen on that texture and leaves it with Escape, and ends the process when its
// window is closed or the pipe reports its connection closed (the main window went
// without its exit road). UI thread only.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QVariantMap>
#include <chrono>
#include <memory>
#include <optional>

#include "core/clock.h"
#include "core/super_put_controller.h"
#include "engine/encodable_value.h"
#include "file_player/sub_window_app_state.h"

class QKeyEvent;

namespace engine {
class EventStream;
}
namespace player_binding {
class AppPlayerDesktop;
}
namespace shell {
class StartupWindow;
}

namespace file_player {

// The process's player, window and launch arguments unless given.
struct SubWindowAppNeeds {
  player_binding::AppPlayerDesktop* player = nullptr;
  shell::StartupWindow* window = nullptr;
  std::optional<QVariantMap> arguments;
};

class SubWindowAppLogic final : public core::SuperPutController<SubWindowAppState> {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "SubWindowAppLogic";
  static constexpr std::chrono::milliseconds kConnectDelay{1000};

  using Needs = SubWindowAppNeeds;
  explicit SubWindowAppLogic(Needs needs = Needs());
  ~SubWindowAppLogic() override;

  void onInit() override;
  void onClose() override;

  QCoro::Task<void> initePlayer();
  void _onPipCommandListener(const engine::EncodableValue& event);
  // Escape (key down): leaves full screen; reported as handled, also when not in full screen.
  bool _handleKeyPress(const QKeyEvent& event);
  QCoro::Task<void> enterFullscreen(int mode, int layoutType);
  QCoro::Task<void> exitFullscreen();
  // A close request of the window: hides it and ends the process with 0 (once).
  QCoro::Task<void> onWindowClose();

  bool _isClosing = false;
  // The picture channel "app_pip_eChannel" ("create_pip_event"), made on the first start.
  std::unique_ptr<engine::EventStream> _pipCommandStream;
  // Whether the delayed connection was made (the answer of createIpcClient, once asked).
  std::optional<bool> connected() const { return connected_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void listenToWindow(bool on);

  player_binding::AppPlayerDesktop& player_;
  QPointer<shell::StartupWindow> window_;
  QVariantMap arguments_;
  core::TimerHandle connectTimer_;
  std::optional<bool> connected_;
  bool keysWatched_ = false;
};

}  // namespace file_player
