// Exports of the native player plugin: the registration entry the runner calls
// once, the two cell viewport calls the app logic resolves from the library, and
// the conversion of a recording to MP4.
#pragma once

#include <stdint.h>

#include "engine/plugin_registrar.h"

#if defined(__GNUC__)
#define DESK_PLAYER_EXPORT __attribute__((visibility("default")))
#else
#define DESK_PLAYER_EXPORT
#endif

extern "C" {

DESK_PLAYER_EXPORT void DeskPlayerPluginCApiRegisterWithRegistrar(EnginePluginRegistrarRef registrar);

// 1 when the compositor zoomed or panned the cell, else 0 (also while no
// compositor runs).
DESK_PLAYER_EXPORT int32_t AppPlayerDesktopSetSceneItemViewportTransform(int32_t mode, int32_t layout_type,
                                                                         int32_t position, double scale,
                                                                         double offset_x, double offset_y);
DESK_PLAYER_EXPORT int32_t AppPlayerDesktopResetSceneItemViewportTransform(int32_t mode, int32_t layout_type,
                                                                           int32_t position);

// Converts a recording (.kq) to MP4. `streams`: bit k selects track k (255: all);
// the two last arguments are reserved (0). 0 or more on success; negative, with a
// log line and no target file, otherwise.
DESK_PLAYER_EXPORT int32_t app_source_save_mp4(const char* source_path, const char* target_path, int32_t streams,
                                               int32_t reserved1, int32_t reserved2);
}
