#include "pages/page_share_guest/connected/page_share_guest_connected_workspace.h"

namespace pages {

PageShareGuestConnectedWorkspace::PageShareGuestConnectedWorkspace(services::PageShareGuestService& service,
                                                                   services::PageShareGuestMediaService& media,
                                                                   PageShareGuestPageContext& page, QWidget* parent)
    : QWidget(parent), service_(service), media_(media), page_(page) {}

PageShareGuestConnectedWorkspace::~PageShareGuestConnectedWorkspace() = default;

void PageShareGuestConnectedWorkspace::setVideoFullScreen(bool on) {
  if (videoFullScreen_ == on) return;
  videoFullScreen_ = on;
  emit videoFullScreenChanged(on);
}

}  // namespace pages
