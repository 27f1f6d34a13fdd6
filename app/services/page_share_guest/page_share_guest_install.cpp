/*
 * Builds the page-share receiver's services and registers each in both the global locator and the
 * startup services.
 */
#include "services/page_share_guest/page_share_guest_install.h"

#include "core/service_locator.h"
#include "services/page_share_guest/page_share_guest_media_platform.h"
#include "services/page_share_guest/page_share_guest_media_service.h"
#include "services/page_share_guest/page_share_guest_service.h"
#include "shell/startup/app_stores.h"
#include "shell/startup/services/startup_services.h"

namespace services {

// Takes the media port from the caller, so the guest service can be installed with another port
// than the one built below.
std::shared_ptr<PageShareGuestService> installPageShareGuestService(std::shared_ptr<PageShareGuestMediaPort> media) {
  auto service = std::make_shared<PageShareGuestService>(PageShareGuestEnvironment::processDefaults(std::move(media)));
  core::Locator::global().put<PageShareGuestService>(service, {}, true);
  shell::StartupServices::instance().pageShareGuest = service;
  return service;
}

std::shared_ptr<PageShareGuestService> installPageShareGuestServices() {
  // The settings box is passed as a function, so it is looked up when that function is called, not
  // during installation.
  auto media = std::make_shared<PageShareGuestMediaService>(pageShareGuestPeerFactory(), pageShareGuestAudioDevices(),
                                                            [] { return shell::AppStores::settingsBox(); });
  core::Locator::global().put<PageShareGuestMediaService>(media, {}, true);
  shell::StartupServices::instance().pageShareGuestMedia = media;
  // Media is built and registered first because the guest service is constructed with it; both
  // registrations and the guest service refer to this one object.
  return installPageShareGuestService(media);
}

}  // namespace services
