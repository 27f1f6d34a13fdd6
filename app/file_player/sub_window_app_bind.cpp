#include "file_player/sub_window_app_bind.h"

#include <memory>

#include "core/service_locator.h"
#include "file_player/sub_window_app_logic.h"

namespace file_player {

void SubWindowAppBinding::dependencies() {
  core::Locator::global().put<SubWindowAppLogic>(std::make_shared<SubWindowAppLogic>());
}

}  // namespace file_player
