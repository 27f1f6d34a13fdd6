/*
 * Turns the PCM size of one talk packet into the milliseconds it plays; 1280 bytes at 8 kHz give
 * 80.
 */
#include "device_player/session_tables.h"

#include <algorithm>

namespace device_player {

int32_t TalkPacketDurationMs(size_t pcm_bytes, int32_t talk_sample_rate) {
  const size_t bytes_per_second = talk_sample_rate == 16000 ? 32000 : 16000;
  const size_t ms = (pcm_bytes * 1000 + bytes_per_second - 1) / bytes_per_second;
  return static_cast<int32_t>(std::clamp<size_t>(ms, 20, 120));
}

}  // namespace device_player
