// The top-level window of every process: hosts the engine view, registers the
// plugins and the runner's channels, forwards dropped files to the app logic, and
// shows itself once the engine has drawn its first frame.
#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class EngineHost;
}

namespace runner {

class CrossWindowDragBridge;

class FluxorWindow : public QWidget {
  Q_OBJECT
 public:
  FluxorWindow(std::string project_dir, std::vector<std::string> arguments);
  ~FluxorWindow() override;

  // Marks the window of a live extension process (a drop target for live views);
  // before Create.
  void SetLiveExtensionWindow(bool live_extension) { live_extension_ = live_extension; }
  bool IsLiveExtensionWindow() const { return live_extension_; }

  // Creates the engine and its view, registers plugins and channels, starts the app
  // logic. The window stays hidden until the first frame. False (with error()) when
  // the engine or the app library cannot be set up.
  [[nodiscard]] bool Create(const QString& title, QPoint origin, QSize size);
  const std::string& error() const { return error_; }

  engine::EngineHost* host() const { return host_.get(); }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  std::unique_ptr<engine::EngineHost> host_;
  // None when it could not be set up: the window works on without drags between windows.
  std::unique_ptr<CrossWindowDragBridge> drag_bridge_;
  bool live_extension_ = false;
  std::string error_;
};

}  // namespace runner
