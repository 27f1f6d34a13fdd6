// Converts a recording (.kq) to an MP4 file that any player opens: one video stream
// per selected track (H.264 and H.265 remuxed with their parameter sets, JPEG
// pictures as MJPEG) and the sound as AAC (AAC copied, G.711 and IMA ADPCM decoded by
// the voice coder and encoded by FFmpeg's AAC encoder). Times come from the records'
// play-time milliseconds.
#pragma once

#include <cstdint>

// `streams`: bit k selects track k (255: all). The two last arguments are reserved
// (0). 0 or more on success; negative, with a log line, otherwise (the target is then
// removed).
// Exported by the player library (desk_player/desk_player_plugin_c_api.h).
extern "C" __attribute__((visibility("default"))) int32_t app_source_save_mp4(const char* source_path,
                                                                             const char* target_path, int32_t streams,
                                                                             int32_t reserved1, int32_t reserved2);
