/*
 * Starts the tab's state at the clock's current moment, with page 0 for each layout mode and -1 in
 * all sixteen texture cells.
 */
#include "pages/app_cloud_play/app_cloud_play_state.h"

#include "core/clock.h"
#include "model/records/message_model.h"
#include "model/view_model/device_model.h"
#include "player_binding/video_control_state.h"

namespace pages {

AppCloudPlayState::AppCloudPlayState()
    : selectDate(core::Clock::instance().now()) {
  currentModeCurrentPage.assign(std::vector<int>(player_binding::kLayoutModeCount, 0));
  textureIds.assign(std::vector<int64_t>(kCellCount, -1));
}

}  // namespace pages
