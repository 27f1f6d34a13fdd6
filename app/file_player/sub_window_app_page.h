// The sub render window's page: while full screen the full-screen video view; else,
// on the theme's surface colour, the largest 16:9 area that fits, on black, showing
// the received page's texture, or while there is none the waiting view ("等待连接中...").
// A double click on a shown picture goes full screen.
#pragma once

#include <QPointer>
#include <QWidget>

#include "core/page_view.h"
#include "core/subscription.h"
#include "file_player/sub_window_app_logic.h"

namespace engine {
class TextureSource;
class TextureView;
}
namespace pages {
class FullscreenView;
}

namespace file_player {

// The 16:9 area and what it shows.
class SubWindowDisplay final : public QWidget {
  Q_OBJECT
 public:
  // `textures`: the engine's texture source (the app's when null; none in tests).
  explicit SubWindowDisplay(SubWindowAppLogic& logic, engine::TextureSource* textures = nullptr,
                            QWidget* parent = nullptr);
  // The area of the picture inside the widget.
  QRect pictureArea() const;
  bool showsWaitingView() const;
  int64_t shownTexture() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void refresh();

  QPointer<SubWindowAppLogic> logic_;
  engine::TextureView* texture_ = nullptr;
  QWidget* waiting_ = nullptr;
  QWidget* fullscreen_ = nullptr;
  core::Subscription textureWatch_;
  core::Subscription fullscreenWatch_;
};

class SubWindowAppPage final : public core::GetPageView<SubWindowAppLogic> {
  Q_OBJECT
 public:
  // Registers a controller when none is (the one registered first stays in use).
  explicit SubWindowAppPage(QWidget* parent = nullptr);

 protected:
  QWidget* buildLayout() override;
};

}  // namespace file_player
