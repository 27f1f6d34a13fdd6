// A recording for sound tests: one key frame, then 40 ms G.711 A-law blocks of a
// 440 Hz tone (type 7 at 8 kHz, 12 at 16 kHz) stamped on the play time line.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "media/voice_coder.h"
#include "record_bytes.h"

namespace playertest {

inline constexpr double kToneHz = 440;

inline Bytes ToneRecording(const std::vector<uint8_t>& types, uint32_t first_ms = 0) {
  Bytes file;
  Append(file, RecordBytes({.type = media::kFrameH264Key, .time = 0}));
  int64_t n = 0;
  uint32_t time = first_ms;
  for (uint8_t type : types) {
    const int rate = type == 12 ? 16000 : 8000;
    std::vector<int16_t> samples(static_cast<size_t>(rate / 25));
    for (auto& s : samples) s = static_cast<int16_t>(8000 * std::sin(2 * M_PI * kToneHz * static_cast<double>(n++) / rate));
    app_voice_coder* encoder = app_voice_coder_create(APP_VOICE_ALAW_ENCODER, rate);
    std::vector<uint8_t> out(samples.size() * 2);
    const int bytes = app_voice_coder_process(encoder, nullptr, reinterpret_cast<const uint8_t*>(samples.data()),
                                              static_cast<int>(samples.size() * 2), out.data(), static_cast<int>(out.size()));
    app_voice_coder_destroy(encoder);
    out.resize(static_cast<size_t>(std::max(bytes, 0)));
    Append(file, RecordBytes({.type = type, .time = time, .payload = out}));
    time += 40;
  }
  return file;
}

}  // namespace playertest
