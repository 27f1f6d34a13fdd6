// The page of a live extension window process: a row of scene controls over the
// composed picture of the window's cells, which the main window sends over the
// render pipe. Its state mirrors the main window (LiveExtensionWindowPageState).
#pragma once

#include <QWidget>
#include <memory>

#include "engine/texture_view.h"
#include "live_extension/page/live_extension_window_page_state.h"
#include "engine/event_stream.h"
#include "player_binding/player_event_channels.h"

class QLabel;

namespace live_extension {

class LiveExtensionWindowPage final : public QWidget {
 public:
  explicit LiveExtensionWindowPage(int windowId, QWidget* parent = nullptr);
  ~LiveExtensionWindowPage() override;

  LiveExtensionWindowPageState& state() { return *state_; }
  // The local texture that shows the window's scene; 0 while none.
  int64_t shownTexture() const { return picture_->textureId(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QCoro::Task<void> connectScene(QString pipeName, int64_t sceneTextureId);
  void onPipEvent(const engine::EncodableValue& event);
  void placePicture();
  void refreshHeader();

  std::unique_ptr<ExtensionWindowControl> window_;
  std::unique_ptr<LiveExtensionWindowPageState> state_;
  QWidget* area_ = nullptr;
  engine::TextureView* picture_ = nullptr;
  QLabel* header_ = nullptr;
  std::unique_ptr<engine::EventStream> pipEvents_;
};

// Gives the start-up's "LiveExtensionWindowPage" its page.
void registerLiveExtensionWindowPage();

}  // namespace live_extension
