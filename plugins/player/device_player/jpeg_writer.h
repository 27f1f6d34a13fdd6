// Writes an R G B A picture (rows packed) as a JPEG file through FFmpeg's MJPEG
// encoder, full-range 4:2:0, optionally scaled down.
#pragma once

#include <cstdint>

namespace device_player {

// A scale in (0, 1] scales the picture (at least 1 × 1); others keep its size.
// Quality 90 is the encoder's fixed quantiser 3. Failures are logged; false then.
bool WriteJpegFile(const uint8_t* pixels, int32_t width, int32_t height, const char* path, float scale,
                   int32_t quality);

}  // namespace device_player
