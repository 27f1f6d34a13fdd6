// The controller's operations the video panel's views call that the live time limit
// fills in later; until then they answer nothing.
#include "pages/app_video_preview/app_video_preview_logic.h"

namespace pages {

QCoro::Task<bool> AppVideoPreviewLogic::continueTimedOutLivePlay(int) { co_return false; }

QCoro::Task<void> AppVideoPreviewLogic::finishTimedOutLivePlay(int) { co_return; }

}  // namespace pages
