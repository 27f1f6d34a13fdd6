// The receiver page's workspace while a share is joined: the header, the shared page's
// video with the device audio overlay, the listening volume, the media diagnostics and
// the video's full screen. A front over its panels (surface, overlay, volume row,
// diagnostics); each follows the guest and media services' values itself.
#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace services {
class PageShareGuestService;
class PageShareGuestMediaService;
}  // namespace services

namespace pages {

class PageShareGuestPageContext;
class PageShareGuestVideoSurface;
class PageShareGuestVolumeRow;
class PageShareGuestDiagnosticsPanel;

inline constexpr int kConnectedWorkspaceMaxWidth = 1120;

class PageShareGuestConnectedWorkspace final : public QWidget {
  Q_OBJECT
 public:
  PageShareGuestConnectedWorkspace(services::PageShareGuestService& service,
                                   services::PageShareGuestMediaService& media, PageShareGuestPageContext& page,
                                   QWidget* parent = nullptr);
  ~PageShareGuestConnectedWorkspace() override;

  bool isVideoFullScreen() const { return videoFullScreen_; }
  // Entering is refused unless the media is connected; the value changes only while the
  // page is shown. Leaving also follows the share's end.
  void setVideoFullScreen(bool on);

  PageShareGuestVideoSurface* surface() const { return surface_; }
  PageShareGuestVolumeRow* volumeRow() const { return volumeRow_; }
  PageShareGuestDiagnosticsPanel* diagnostics() const { return diagnostics_; }

 signals:
  void videoFullScreenChanged(bool on);

 private:
  void refreshHeader();
  void applyFullScreen();

  services::PageShareGuestService& service_;
  services::PageShareGuestMediaService& media_;
  PageShareGuestPageContext& page_;
  QVBoxLayout* outer_ = nullptr;
  QWidget* column_ = nullptr;
  QWidget* header_ = nullptr;
  QLabel* headerText_ = nullptr;
  QLabel* hint_ = nullptr;
  QWidget* videoBox_ = nullptr;
  PageShareGuestVideoSurface* surface_ = nullptr;
  QWidget* volumeSlot_ = nullptr;
  PageShareGuestVolumeRow* volumeRow_ = nullptr;
  PageShareGuestDiagnosticsPanel* diagnostics_ = nullptr;
  bool videoFullScreen_ = false;
};

}  // namespace pages
