// The shared page's video on black: the renderer's pictures fitted with their aspect
// kept (not mirrored, no smoothing), the device audio overlay in a centred 16:9 box
// while the media is connected, the connection texts while it is not, the stalled
// badge, and the full-screen button (while connected, or while in full screen).
#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace services {
class PageShareGuestService;
class PageShareGuestMediaService;
}  // namespace services
namespace widgets {
class ProgressSpinner;
}

namespace pages {

class PageShareGuestAudioOverlay;

class PageShareGuestVideoSurface final : public QWidget {
  Q_OBJECT
 public:
  PageShareGuestVideoSurface(services::PageShareGuestService& service, services::PageShareGuestMediaService& media,
                             QWidget* parent = nullptr);

  void setFullScreen(bool on);
  PageShareGuestAudioOverlay* overlay() const { return overlay_; }
  // Where the picture is drawn: the frame fitted into the surface, empty without one.
  QRect pictureRect() const;

 signals:
  // The full-screen button: the owner decides.
  void fullScreenToggled();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  void place();

  services::PageShareGuestService& service_;
  services::PageShareGuestMediaService& media_;
  PageShareGuestAudioOverlay* overlay_ = nullptr;
  QWidget* status_ = nullptr;
  widgets::ProgressSpinner* statusRing_ = nullptr;
  QLabel* statusIcon_ = nullptr;
  QLabel* statusText_ = nullptr;
  QWidget* stalledBadge_ = nullptr;
  QToolButton* fullScreenButton_ = nullptr;
  bool fullScreen_ = false;
};

}  // namespace pages
