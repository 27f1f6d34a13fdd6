// The live page's video panel: the video area above the two toolbar rows. The video
// area is the grid of live cells with its layers (the waiting cells, the ended cells
// and, while a live view is dragged from the device list, the drop cells), or in
// performance mode only the composed picture of the page (a spinner until the page's
// scene is registered), in a 16:9 box without layers.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/rx.h"

namespace engine {
class TextureSource;
class TextureView;
}  // namespace engine
namespace video_grid {
class VideoLayoutManager;
}

namespace pages {

class AppVideoPreviewLogic;
class LiveDropOverlay;
class LiveGridBinding;
class TimedOutActionOverlay;

// The composed picture of the page shown, at 16:9 on black; a spinner while the page
// has no scene texture.
class PerformanceModeView : public QWidget {
  Q_OBJECT
 public:
  PerformanceModeView(AppVideoPreviewLogic& controller, engine::TextureSource* textures, QWidget* parent = nullptr);
  // The scene texture shown, or none while the spinner turns.
  std::optional<int64_t> shownTexture() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();

  AppVideoPreviewLogic& controller_;
  engine::TextureView* texture_ = nullptr;
  QWidget* spinner_ = nullptr;
};

class TheLift : public QWidget {
  Q_OBJECT
 public:
  // `textures`: the engine's texture source (the app's when null).
  explicit TheLift(AppVideoPreviewLogic& controller, engine::TextureSource* textures = nullptr,
                   QWidget* parent = nullptr);
  ~TheLift() override;

  // The toolbar's pause-all state; whether cells show their numbers and device names.
  core::Rx<bool> _allVideosPaused{false};
  core::Rx<std::optional<bool>> _allVideosIndexShow{true};
  core::Rx<std::optional<bool>> _allVideosTitleShow{true};

  // Puts the toolbar rows below the video area (either may be null).
  void setToolbarRows(QWidget* top, QWidget* bottom);

  video_grid::VideoLayoutManager* grid() const;
  LiveDropOverlay* dropOverlay() const { return drop_; }
  TimedOutActionOverlay* waitingOverlay() const { return waiting_; }
  TimedOutActionOverlay* timedOutOverlay() const { return ended_; }
  TimedOutActionOverlay* reconnectingOverlay() const { return reconnecting_; }
  PerformanceModeView* performanceView() const { return performance_; }
  // The grid and its layers (hidden in performance mode).
  QWidget* liveLayers() const { return layers_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showMode();

  AppVideoPreviewLogic& controller_;
  std::unique_ptr<LiveGridBinding> binding_;
  QWidget* layers_ = nullptr;
  LiveDropOverlay* drop_ = nullptr;
  TimedOutActionOverlay* waiting_ = nullptr;
  TimedOutActionOverlay* ended_ = nullptr;
  TimedOutActionOverlay* reconnecting_ = nullptr;
  PerformanceModeView* performance_ = nullptr;
  QWidget* toolbars_ = nullptr;
  QPointer<QWidget> top_, bottom_;
};

}  // namespace pages
