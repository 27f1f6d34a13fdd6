// The page of a live extension window process: its normal view (the cell grid over the
// composed picture the main window sends over the render pipe, above the batch and
// layout toolbars) or its full-screen view. Its state mirrors the main window
// (LiveExtensionWindowPageState).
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

class QStackedWidget;

namespace live_extension {

class ExtensionNormalView;
class ExtensionFullscreenView;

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
  ExtensionNormalView* normalView() const { return normal_; }
  ExtensionFullscreenView* fullscreenView() const { return fullscreen_; }

 private:
  QCoro::Task<void> connectScene(QString pipeName, int64_t sceneTextureId);
  QCoro::Task<bool> confirmClose();
  void saveWindowSize();
  void onPipEvent(const engine::EncodableValue& event);
  void createPageShare();

  std::unique_ptr<ExtensionWindowControl> window_;
  std::unique_ptr<LiveExtensionWindowPageState> state_;
  // Live views dragged from another window reach the state through the runner's bridge.
  std::unique_ptr<CrossWindowDropRegistration> drops_;
  QStackedWidget* views_ = nullptr;
  ExtensionNormalView* normal_ = nullptr;
  ExtensionFullscreenView* fullscreen_ = nullptr;
  std::unique_ptr<LiveExtensionGridBinding> grid_;
  std::unique_ptr<engine::EventStream> pipEvents_;
  QPointer<QWidget> watchedWindow_;
};

// Gives the start-up's "LiveExtensionWindowPage" its page.
void registerLiveExtensionWindowPage();

}  // namespace live_extension
