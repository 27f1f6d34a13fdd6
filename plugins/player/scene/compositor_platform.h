// What the compositor needs of the platform before it starts: an X display with
// EGL (the OpenGL module draws offscreen through it) and its log routed into ours.
#pragma once

#include <string>

namespace player {

// Opens the display named by DISPLAY once per process and hands it to the
// compositor; false when there is none.
[[nodiscard]] bool PrepareCompositorPlatform();

// The compositor's own log lines go to the native log (tag "OBS"), without its
// debug lines.
void RouteCompositorLog();

// The compositor is never shut down, but at process exit its render thread must
// not run into the graphics libraries while their destructors run. A tick
// callback, added once the compositor runs: after the first frame it arms an
// exit handler that takes the graphics context and keeps it, so the render thread
// waits from then on. Exit handlers run in reverse order of arming, so the
// handler has to be armed after the graphics libraries made their own state,
// which happens with the first frame. The source entry refuses calls after it.
void GuardCompositorExitTick(void* param, float seconds);
bool CompositorEnded();

// The graphics module of this platform.
inline constexpr const char* kGraphicsModule = "libobs-opengl";

}  // namespace player
