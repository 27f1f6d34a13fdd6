#include "live_extension/page/live_extension_cross_window_drop.h"

#include "live_extension/drag/cross_window_drag_service.h"
#include "live_extension/page/live_extension_window_page_state.h"

namespace live_extension {

CrossWindowDropRegistration::CrossWindowDropRegistration(WindowsCrossWindowDragService& service,
                                                         LiveExtensionWindowPageState& state)
    : service_(service) {
  // The page state outlives this registration, which the page holds after it.
  service_.setTargetHandler([&state](std::string method, nlohmann::json arguments) {
    return state.handleCrossWindowDragEvent(std::move(method), std::move(arguments));
  });
}

CrossWindowDropRegistration::~CrossWindowDropRegistration() { service_.setTargetHandler({}); }

}  // namespace live_extension
