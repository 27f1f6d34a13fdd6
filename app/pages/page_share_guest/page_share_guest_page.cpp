#include "pages/page_share_guest/page_share_guest_page.h"

#include <QVBoxLayout>

#include "core/placeholder_page.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "pages/page_share_guest/page_share_guest_page_state.h"
#include "services/page_share_guest/page_share_guest_media_service.h"
#include "services/page_share_guest/page_share_guest_service.h"

namespace pages {

PageShareGuestPage::PageShareGuestPage(services::PageShareGuestService& service,
                                       services::PageShareGuestMediaService& media, std::function<void()> onExit,
                                       QWidget* parent)
    : QWidget(parent), onExit_(std::move(onExit)), state_(new PageShareGuestPageState(service, media, onExit_)) {
  setObjectName(QStringLiteral("PageShareGuestPage"));
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(state_);
}

QWidget* PageShareGuestPage::create(std::function<void()> onExit) {
  auto* service = core::tryFind<services::PageShareGuestService>();
  auto* media = core::tryFind<services::PageShareGuestMediaService>();
  if (!service || !media) {
    KQLog::warn("本机分享接收服务未注册");
    return new core::PlaceholderPage(QStringLiteral("PageShareGuestPage"));
  }
  return new PageShareGuestPage(*service, *media, std::move(onExit));
}

core::RouteEntry PageShareGuestPage::routeEntry() {
  return {QString::fromLatin1(kRoute), [] { return create(); }, {}, true};
}

}  // namespace pages
