// The receiver page's workspace while a share is joined: the header, the shared page's
// video with the device audio overlay, the listening volume, the media diagnostics and
// the video's full screen.
#pragma once

#include <QWidget>

namespace services {
class PageShareGuestService;
class PageShareGuestMediaService;
}  // namespace services

namespace pages {

class PageShareGuestPageContext;

class PageShareGuestConnectedWorkspace final : public QWidget {
  Q_OBJECT
 public:
  PageShareGuestConnectedWorkspace(services::PageShareGuestService& service,
                                   services::PageShareGuestMediaService& media, PageShareGuestPageContext& page,
                                   QWidget* parent = nullptr);
  ~PageShareGuestConnectedWorkspace() override;

  bool isVideoFullScreen() const { return videoFullScreen_; }
  // Entered only while the media is connected; left at once otherwise.
  void setVideoFullScreen(bool on);

 signals:
  void videoFullScreenChanged(bool on);

 private:
  services::PageShareGuestService& service_;
  services::PageShareGuestMediaService& media_;
  PageShareGuestPageContext& page_;
  bool videoFullScreen_ = false;
};

}  // namespace pages
