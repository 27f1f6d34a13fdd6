/*
 * Prepares X11 for libobs, feeds its log into the native one and holds its rendering back at
 * process exit. The display and the log route have to be in place before libobs starts, while the
 * tick callback can only be added afterwards. The ended flag is atomic because the exit handler
 * sets it while other threads may ask for it.
 */
#include "scene/compositor_platform.h"

#include <X11/Xlib.h>
#include <obs-nix-platform.h>
#include <obs.h>

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <mutex>

#include "kq_log/kq_log.h"
#include "scene/scene_log.h"

namespace player {

namespace {

std::mutex g_displayMutex;
Display* g_display = nullptr;
std::atomic<bool> g_ended{false};

void CompositorLogHandler(int level, const char* format, va_list args, void*) {
  // libobs levels grow as severity falls, so this drops debug lines and anything more detailed.
  if (level >= LOG_DEBUG) return;
  char line[4096];
  vsnprintf(line, sizeof(line), format, args);
  kq_printf(level <= LOG_ERROR ? BASEDEPS_LOG_LEVEL(error) : level <= LOG_WARNING ? BASEDEPS_LOG_LEVEL(warn) : BASEDEPS_LOG_LEVEL(info), "OBS", "libobs", 0, "log", "%s", line);
}

}  // namespace

bool PrepareCompositorPlatform() {
  std::lock_guard<std::mutex> guard(g_displayMutex);
  if (g_display == nullptr) {
    XInitThreads();
    g_display = XOpenDisplay(nullptr);
    if (g_display == nullptr) {
      SCENE_LOG(error, "No X display for the compositor (DISPLAY=%s)", getenv("DISPLAY") ? getenv("DISPLAY") : "");
      return false;
    }
  }
  obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
  obs_set_nix_platform_display(g_display);
  return true;
}

void RouteCompositorLog() { base_set_log_handler(CompositorLogHandler, nullptr); }

void GuardCompositorExitTick(void*, float) {
  static int ticks = 0;
  if (++ticks != 2) return;  // tick 2 follows the first rendered frame
  std::atexit([] {
    // Set before the wait for the graphics context, so callers are already refused while the
    // handler waits for the render thread.
    g_ended = true;
    obs_enter_graphics();
  });
}

bool CompositorEnded() { return g_ended; }

}  // namespace player
