// The compositor benchmark's test stream: a 1080p H.264 clip like the simulator's
// (libx264 ultrafast, zero latency, a key frame every second, 25 frames a second)
// of a moving picture with detail, so that P-frames carry real work. The clip
// goes to a file so that the baseline process reads the very same packets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace benchclip {

using Packets = std::vector<std::vector<uint8_t>>;

inline constexpr int kWidth = 1920;
inline constexpr int kHeight = 1080;
inline constexpr int kRate = 25;
inline constexpr int kClipFrames = 50;

Packets EncodeClip();
bool WriteClip(const std::string& path, const Packets& packets);
Packets ReadClip(const std::string& path);

// CPU seconds (user + system) of this process so far.
double ProcessCpuSeconds();

}  // namespace benchclip
