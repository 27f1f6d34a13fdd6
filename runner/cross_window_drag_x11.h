// The X11 side of the cross-window drag: the drop-target property on a top-level
// window, and whether the window under the pointer carries it. Every call answers
// false when the process does not run on X11.
#pragma once

#include <cstdint>

class QWidget;

namespace runner {

// Sets the property (a 32-bit 1) on `top_level`'s native window.
bool MarkDropTargetWindow(QWidget* top_level);
// Removes it; false when there was no native window or no X11.
bool UnmarkDropTargetWindow(QWidget* top_level);
// Whether the X window `window` carries the property.
bool IsMarkedDropTargetWindow(uint32_t window);
// The windows from the root down to the deepest one under the pointer (at most 32
// levels, window frames of the window manager included): does one carry the property?
bool DropTargetUnderPointer();

}  // namespace runner
