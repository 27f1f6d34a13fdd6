// The page of a live extension window process: a row of scene controls over the cell
// grid of the window's page, drawn over the composed picture the main window sends over
// the render pipe. Its state mirrors the main window (LiveExtensionWindowPageState).
#pragma once

#include <QWidget>
#include <QPointer>
#include <QRectF>
#include <memory>
#include <optional>

#include "live_extension/page/live_extension_cross_window_drop.h"
#include "live_extension/page/live_extension_grid_binding.h"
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
  // The grid's picture area in the window's coordinates; none while not laid out.
  std::optional<QRectF> videoSurface() const;

 protected:
  // The first show: the page starts listening to its top-level window.
  void showEvent(QShowEvent* event) override;
  // The window's close goes the closing road (held back here); its resizes are saved.
  bool eventFilter(QObject* watched, QEvent* event) override;

 public:
  // The local texture that shows the window's scene; 0 while none.
  int64_t shownTexture() const;
  video_grid::VideoLayoutManager* grid() const;

 private:
  QCoro::Task<void> connectScene(QString pipeName, int64_t sceneTextureId);
  QCoro::Task<bool> confirmClose();
  void saveWindowSize();
  void onPipEvent(const engine::EncodableValue& event);
  void refreshHeader();

  std::unique_ptr<ExtensionWindowControl> window_;
  std::unique_ptr<LiveExtensionWindowPageState> state_;
  // Live views dragged from another window reach the state through the runner's bridge.
  std::unique_ptr<CrossWindowDropRegistration> drops_;
  QWidget* area_ = nullptr;
  std::unique_ptr<LiveExtensionGridBinding> grid_;
  QLabel* header_ = nullptr;
  std::unique_ptr<engine::EventStream> pipEvents_;
  QPointer<QWidget> watchedWindow_;
};

// Gives the start-up's "LiveExtensionWindowPage" its page.
void registerLiveExtensionWindowPage();

}  // namespace live_extension
