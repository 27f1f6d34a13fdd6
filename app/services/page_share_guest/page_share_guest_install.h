// Puts the process's guest service into the start-up's slot and the locator, with the
// media port it is given.
#pragma once

#include <memory>

namespace services {

class PageShareGuestMediaPort;
class PageShareGuestService;

// Once per process, before the start-up runs; both process kinds (the main window and
// the stand-alone receiver) use it, each over its own settings box.
std::shared_ptr<PageShareGuestService> installPageShareGuestService(std::shared_ptr<PageShareGuestMediaPort> media);

// The media session over the process's WebRTC layer and sound devices, then the guest
// service over it: both slots of the start-up and the locator.
std::shared_ptr<PageShareGuestService> installPageShareGuestServices();

}  // namespace services
