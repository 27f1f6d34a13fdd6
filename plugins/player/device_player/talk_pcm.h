// A page-share viewer's PCM brought to the talk format: mixed down to mono and
// resampled to the talk rate by the nearest earlier sample.
#pragma once

#include <cstdint>
#include <vector>

namespace device_player {

// `frames` interleaved frames of `channels` 16-bit samples at `rate` → at least one
// mono sample at `target_rate`; sample i comes from frame min(i × rate / target, frames − 1).
std::vector<int16_t> MixDownTalkPcm(const int16_t* samples, uint64_t rate, uint64_t channels, uint64_t frames,
                                    uint64_t target_rate);

}  // namespace device_player
