// Captures of cells the graphics library does not draw: cells on no shown page
// (no renderer draws them) and cells of pages composed on the CPU. The compositor
// keeps the pictures of sources it draws only, so a capture shows the source (a
// showing reference) for a few canvas frames first.
#pragma once

#include <chrono>

typedef struct obs_source obs_source_t;
typedef struct obs_scene_item obs_sceneitem_t;

namespace device_player {

// Shows the source and asks it for its picture at its item's size.
void ShowForCapture(obs_source_t* source, obs_sceneitem_t* item);
// Drops the showing reference (null: nothing).
void EndShowing(obs_source_t* source);
// A few canvas frames: by then the source holds its picture.
std::chrono::milliseconds CaptureWarmUp();
// The compositor has drawn the source on all its capture ticks (a busy machine runs
// fewer ticks than the warm-up's time would hold).
[[nodiscard]] bool CaptureTicksDone(obs_source_t* source);
// The source has an item on the current page of the current mode and the
// graphics library drew it lately (a page composed on the CPU does not).
bool IsOnShownPage(obs_source_t* source);

}  // namespace device_player
