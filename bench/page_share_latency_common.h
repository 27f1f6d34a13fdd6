// What the processes of bench_page_share_latency share: the page pictures (a page
// whose picture carries its frame number as a bar code), the code's reader, the
// clock and the CPU time, and the line protocol on the standard streams.
//
// A child writes "t <stage> <frame> <ns>" for each frame at each stage, "sig <json>" for
// a signalling message to the other end, "cpu <seconds>" when told "stop"; it reads
// "sig <json>", "go" (the measured seconds start), "stop" and "quit".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace page_share_latency {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
// The share's picture as the shell starts it: 1920 × 1080 at 15 frames a second, 2.5 Mbit/s.
constexpr int32_t kFramesPerSecond = 15;
constexpr int32_t kBitrate = 2500000;
// The page scene renders at the canvas rate (30 frames a second); the capture takes
// those due at the share's rate.
constexpr int32_t kSceneTicksPerSecond = 30;
// Distinct page pictures painted beforehand (the bar code is stamped on each frame).
constexpr int kPages = 8;

// Steady clock in nanoseconds (CLOCK_MONOTONIC: the same in every process).
int64_t NowNs();
// CPU seconds (user and system) of this process.
double CpuSeconds();
// The CPU seconds of each thread of this process by its id, with its name.
struct ThreadTime {
  std::string name;
  double seconds = 0;
};
std::map<int, ThreadTime> ThreadTimes();
// "threads <name>=<seconds>;..." of the time each named thread spent since `before`,
// the threads of one name together.
std::string ThreadCpuLine(const std::map<int, ThreadTime>& before);

// Packed RGBA pages: four moving picture cells on a dark page, and room for the code.
std::vector<std::vector<uint8_t>> PaintPages();
// Writes `frame`'s number into the page's code cells (RGBA rows `stride` bytes apart).
void StampRgba(uint8_t* pixels, uint32_t stride, uint32_t frame);
// The same into a packed I420 picture of kWidth × kHeight.
void StampI420(uint8_t* i420, uint32_t frame);
// The number a picture carries, read through `luma(x, y)`; none when a cell is unclear.
std::optional<uint32_t> ReadFrameNumber(const std::function<int(int x, int y)>& luma);

// Writes one line to the standard output (whole, from any thread).
void Say(const std::string& line);
void SayStage(const char* stage, uint32_t frame, int64_t ns);
// A random token of base64url characters.
std::string RandomToken(size_t characters);

// One frame of the baseline's schedule: its number, when after the first it is
// pushed, and whether it is measured (else it warms up).
struct ScheduledFrame {
  uint32_t frame = 0;
  int64_t offsetNs = 0;
  bool measured = false;
};

// The children, each in a process of its own.
int RunSender();
int RunReceiver(int argc, char** argv);
int RunBaseline(const std::vector<ScheduledFrame>& schedule);

}  // namespace page_share_latency
