// The directions of the PTZ joystick, its overlays and the keyboard.
#pragma once

namespace pages {

// Centre 0, right 1, up 2, left 3, down 4 (also the extension protocol's number).
enum class DirectionMovement { center = 0, right, up, left, down };

}  // namespace pages
