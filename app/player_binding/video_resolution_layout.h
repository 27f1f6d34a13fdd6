// The resolutions a video cell can show; the index is what the resolution callback passes.
#pragma once

namespace player_binding {

enum class VideoResolutionLayout : int { none = 0, high, general, unknown, low, superHD, automatic };

}  // namespace player_binding
