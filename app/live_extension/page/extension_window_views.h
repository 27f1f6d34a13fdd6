// The two views of an extension window's page. The normal view: the video surface (the
// page's 16:9 picture with the cell grid and its overlays, or only the picture while
// the video UI is off) over the batch and layout toolbars. The full-screen view: the
// picture on black with the waiting cells and the drop frame, a tap layer (a tap shows
// or hides the close strip, a double tap leaves) and the fading close strip.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/clock.h"
#include "live_extension/page/extension_layout_toolbar.h"
#include "live_extension/page/extension_retry_buttons.h"

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QAbstractButton;

namespace engine {
class TextureSource;
class TextureView;
}

namespace live_extension {

class LiveExtensionWindowPageState;
class ExtensionBatchToolbar;
class ExtensionLayoutToolbar;
class GlobalIndexOverlay;
class WaitingOverlay;
class PtzPadOverlay;
class CrossWindowDropOverlay;

// Keeps its surface at the centred 16:9 area; every child of the surface fills it.
class AspectSurfaceBox final : public QWidget {
  Q_OBJECT
 public:
  AspectSurfaceBox(const char* surfaceName, QWidget* parent);
  QWidget* surface() const { return surface_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* surface_;
};

// The composed picture on black; a small turning ring while there is none.
class CompositePicture final : public QWidget {
  Q_OBJECT
 public:
  CompositePicture(LiveExtensionWindowPageState& state, engine::TextureSource* textures, bool ringWhileNone,
                   QWidget* parent);
  engine::TextureView* view() const { return view_; }
  bool ringShown() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void follow();

  LiveExtensionWindowPageState& state_;
  engine::TextureView* view_;
  QWidget* ring_ = nullptr;
};

struct ExtensionNormalViewNeeds {
  ExtensionLayoutToolbarNeeds toolbar;
  engine::TextureSource* textures = nullptr;
};

class ExtensionNormalView final : public QWidget {
  Q_OBJECT
 public:
  ExtensionNormalView(LiveExtensionWindowPageState& state, ExtensionNormalViewNeeds needs, QWidget* parent = nullptr);
  QWidget* surface() const { return box_->surface(); }
  // Puts the cell grid at the bottom of the surface; a held PTZ pad suspends its drags.
  void setGrid(QWidget* grid, std::function<void(bool)> pointerActive);

  ExtensionBatchToolbar* batchToolbar() const { return batch_; }
  ExtensionLayoutToolbar* layoutToolbar() const { return layoutBar_; }
  CompositePicture* picture() const { return picture_; }
  GlobalIndexOverlay* indexOverlay() const { return index_; }
  WaitingOverlay* waitingOverlay() const { return waiting_; }
  ExtensionRetryButtons* retryButtons() const { return retries_; }
  PtzPadOverlay* ptzOverlay() const { return ptz_; }
  CrossWindowDropOverlay* dropOverlay() const { return drop_; }

 private:
  void followSubWidgets();

  LiveExtensionWindowPageState& state_;
  AspectSurfaceBox* box_;
  QPointer<QWidget> grid_;
  CompositePicture* picture_ = nullptr;
  PtzPadOverlay* ptz_ = nullptr;
  WaitingOverlay* waiting_ = nullptr;
  ExtensionRetryButtons* retries_ = nullptr;
  GlobalIndexOverlay* index_ = nullptr;
  CrossWindowDropOverlay* drop_ = nullptr;
  ExtensionBatchToolbar* batch_ = nullptr;
  ExtensionLayoutToolbar* layoutBar_ = nullptr;
};

// The round close button along the top edge; fades over 300 ms.
class FullscreenCloseStrip final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kFadeMs = 300;
  FullscreenCloseStrip(std::function<void()> onClose, QWidget* parent);
  void setShown(bool shown);
  bool shownNow() const { return shown_; }
  double opacity() const;
  QAbstractButton* button() const { return button_; }

 private:
  QAbstractButton* button_;
  QGraphicsOpacityEffect* effect_;
  QPropertyAnimation* fade_;
  bool shown_ = true;
};

class ExtensionFullscreenView final : public QWidget {
  Q_OBJECT
 public:
  ExtensionFullscreenView(LiveExtensionWindowPageState& state, engine::TextureSource* textures,
                          QWidget* parent = nullptr);
  QWidget* surface() const { return box_->surface(); }
  CompositePicture* picture() const { return picture_; }
  FullscreenCloseStrip* closeStrip() const { return strip_; }
  QWidget* tapLayer() const { return taps_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  LiveExtensionWindowPageState& state_;
  AspectSurfaceBox* box_;
  CompositePicture* picture_;
  QWidget* taps_;
  FullscreenCloseStrip* strip_;
};

}  // namespace live_extension
