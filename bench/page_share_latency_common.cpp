/*
 * Lets separate processes time the same picture. A frame number is stamped into a page as black
 * and white cells, survives conversion and lossy coding, and is read back from brightness alone,
 * so each stage can be reported with its number and a steady clock time. The cells and the reader
 * share one layout and must change together. CPU time is taken as a snapshot and later reported as
 * a difference, and output goes through one locked writer.
 */
#include "page_share_latency_common.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <numbers>
#include <random>
#include <sstream>

namespace page_share_latency {

namespace {

// The code: kBits cells of 64 × 64 pixels from (kCodeX, kCodeY), the bits in the
// first row and their complements in the second, so a blurred cell reads as unclear.
constexpr int kBits = 24;
// Cell size and origin are even, so that each cell covers whole chroma samples in I420. The code
// spans x 32 to 1567 and y 32 to 159.
constexpr int kCell = 64;
constexpr int kCodeX = 32;
constexpr int kCodeY = 32;

// Bit 0 is leftmost. Frame 5 has bits 0 and 2 set, so those two cells are white in the first row
// and black in the second. Bits from 24 up are dropped, so numbers repeat after 16777215.
template <class Paint>
void ForEachCodeCell(uint32_t frame, Paint paint) {
  for (int bit = 0; bit < kBits; ++bit) {
    const bool one = ((frame >> bit) & 1u) != 0;
    paint(kCodeX + bit * kCell, kCodeY, one);
    paint(kCodeX + bit * kCell, kCodeY + kCell, !one);
  }
}

// Stays within 28 to 228, so the cast cannot overflow.
uint8_t Wave(double phase) { return static_cast<uint8_t>(128 + 100 * std::sin(phase)); }

}  // namespace

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double CpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::map<int, ThreadTime> ThreadTimes() {
  std::map<int, ThreadTime> threads;
  const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
  std::error_code error;
  // With the error code, a directory that cannot be opened gives an empty map instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream in(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t open = stat.find('(');
    // The last bracket is searched for because a thread name may itself contain brackets or
    // spaces. A thread that ended since the listing reads as empty and is skipped.
    const size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    // After the name: state (field 3) … utime (14), stime (15).
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double utime = 0;
    double stime = 0;
    for (int index = 3; index <= 15 && fields >> field; ++index) {
      if (index == 14) utime = std::atof(field.c_str());
      if (index == 15) stime = std::atof(field.c_str());
    }
    // The kernel counts in clock ticks, so short bursts of work may not show.
    threads[std::atoi(entry.path().filename().c_str())] = {stat.substr(open + 1, close - open - 1),
                                                           (utime + stime) / tick};
  }
  return threads;
}

std::string ThreadCpuLine(const std::map<int, ThreadTime>& before) {
  std::map<std::string, double> byName;
  for (const auto& [id, now] : ThreadTimes()) {
    const auto it = before.find(id);
    // A thread started after the snapshot counts from zero; one that has ended since is absent
    // from the new reading and adds nothing.
    byName[now.name] += now.seconds - (it != before.end() ? it->second.seconds : 0);
  }
  std::string line = "threads";
  for (const auto& [name, seconds] : byName) {
    if (seconds <= 0) continue;
    std::string clean = name;
    // Space, equals sign and semicolon would break up the line, so "a b" is written as "a_b".
    for (char& c : clean) c = c == ' ' || c == '=' || c == ';' ? '_' : c;
    line += " " + clean + "=" + std::to_string(seconds);
  }
  return line;
}

std::vector<std::vector<uint8_t>> PaintPages() {
  std::vector<std::vector<uint8_t>> pages(kPages, std::vector<uint8_t>(size_t{kWidth} * kHeight * 4));
  // A live page: a dark frame with a 2 × 2 grid of cells whose colour waves move.
  constexpr int kTop = 200;
  constexpr int kGap = 16;
  // Each cell is 936 × 424 pixels. The grid starts at y 200, below the code, so stamping never
  // covers the moving picture.
  const int cellW = (kWidth - 3 * kGap) / 2;
  const int cellH = (kHeight - kTop - 2 * kGap) / 2;
  for (int p = 0; p < kPages; ++p) {
    uint8_t* out = pages[static_cast<size_t>(p)].data();
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        uint8_t* px = out + (static_cast<size_t>(y) * kWidth + x) * 4;
        px[0] = 36, px[1] = 40, px[2] = 48, px[3] = 255;
        const int cx = x - kGap;
        const int cy = y - kTop;
        if (cx < 0 || cy < 0) continue;
        const int col = cx / (cellW + kGap);
        const int row = cy / (cellH + kGap);
        if (col > 1 || row > 1 || cx % (cellW + kGap) >= cellW || cy % (cellH + kGap) >= cellH) continue;
        // Each page moves the waves on by 0.35 radians, and each cell is offset by its index 0 to
        // 3, so neighbouring pages and cells differ.
        const double shift = p * 0.35 + (row * 2 + col);
        px[0] = Wave(x / 37.0 + shift);
        px[1] = Wave(y / 23.0 - shift * 1.3);
        px[2] = Wave((x + y) / 51.0 + shift * 0.7);
      }
    }
  }
  return pages;
}

// Overwrites both rows of cells in full, so a page can be stamped again without clearing. Alpha
// keeps its value.
void StampRgba(uint8_t* pixels, uint32_t stride, uint32_t frame) {
  ForEachCodeCell(frame, [&](int x0, int y0, bool one) {
    const uint8_t value = one ? 255 : 0;
    for (int y = y0; y < y0 + kCell; ++y) {
      uint8_t* row = pixels + static_cast<size_t>(y) * stride + static_cast<size_t>(x0) * 4;
      for (int x = 0; x < kCell; ++x) row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = value;
    }
  });
}

// The planes must follow each other without padding: U starts at byte 2073600 and V at 2592000.
void StampI420(uint8_t* i420, uint32_t frame) {
  uint8_t* u = i420 + size_t{kWidth} * kHeight;
  uint8_t* v = u + size_t{kWidth / 2} * (kHeight / 2);
  // Black and white as the capture's conversion gives them (BT.601, limited range).
  ForEachCodeCell(frame, [&](int x0, int y0, bool one) {
    for (int y = y0; y < y0 + kCell; ++y) {
      std::fill_n(i420 + static_cast<size_t>(y) * kWidth + x0, kCell, one ? 235 : 16);
    }
    // Neutral chroma at half resolution removes the page's colour from the cells.
    for (int y = y0 / 2; y < (y0 + kCell) / 2; ++y) {
      std::fill_n(u + static_cast<size_t>(y) * (kWidth / 2) + x0 / 2, kCell / 2, 128);
      std::fill_n(v + static_cast<size_t>(y) * (kWidth / 2) + x0 / 2, kCell / 2, 128);
    }
  });
}

// Does no bounds check: the caller must make sure the picture has the full page size, as samples
// reach x 1542 and y 134.
std::optional<uint32_t> ReadFrameNumber(const std::function<int(int x, int y)>& luma) {
  const auto level = [&](int x0, int y0) {
    int sum = 0;
    // Averages 8 × 8 samples, every second pixel of the central 16 × 16, which keeps clear of
    // edges smeared by coding.
    for (int y = y0 + kCell / 2 - 8; y < y0 + kCell / 2 + 8; y += 2) {
      for (int x = x0 + kCell / 2 - 8; x < x0 + kCell / 2 + 8; x += 2) sum += luma(x, y);
    }
    return sum / 64;
  };
  uint32_t frame = 0;
  for (int bit = 0; bit < kBits; ++bit) {
    const int x0 = kCodeX + bit * kCell;
    const int first = level(x0, kCodeY);
    const int second = level(x0, kCodeY + kCell);
    // A clean I420 pair differs by 235 - 16 = 219. Levels of 150 and 100 differ by only 50, so the
    // whole number is rejected rather than guessed.
    if (std::abs(first - second) < 60) return std::nullopt;
    if (first > second) frame |= 1u << bit;
  }
  return frame;
}

void Say(const std::string& line) {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  // Output to a pipe is normally held in a buffer, so without the flush the reading process would
  // get lines late.
  std::fflush(stdout);
}

// The caller takes the time beforehand, so waiting for the output lock does not shift it.
void SayStage(const char* stage, uint32_t frame, int64_t ns) {
  Say(std::string("t ") + stage + " " + std::to_string(frame) + " " + std::to_string(ns));
}

std::string RandomToken(size_t characters) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::random_device random;
  std::string token;
  // Each character carries 6 bits, so 22 of them give 132. The modulus also keeps the array's
  // closing null out.
  for (size_t i = 0; i < characters; ++i) token += kAlphabet[random() % 64];
  return token;
}

}  // namespace page_share_latency
