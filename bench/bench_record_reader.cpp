// The record reader's damage recovery against a clean recording, in one run: a 16 MB
// recording file of real records and a 16 MB crafted one (a head every 64 bytes, each
// claiming a length that runs past the end of the file), both read checked as local
// recordings are. Prints the best of five reads of each, the ratio crafted / clean
// (the goal is <= 3), and how far the reads raised the process's peak resident size
// above what writing the file had already reached.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "media/byte_source.h"
#include "media/device_frame_head.h"
#include "media/record_reader.h"
#include "peak_resident.h"

namespace {

constexpr size_t kSize = 16u * 1024u * 1024u;

void AppendHead(std::vector<uint8_t>& out, uint32_t length, uint32_t time) {
  media::DeviceFrameHead head;
  head.type = 1;
  head.time = time;
  head.length = length;
  uint8_t bytes[media::kFrameHeadSize];
  media::WriteFrameHead(head, bytes);
  out.insert(out.end(), bytes, bytes + sizeof bytes);
}

std::vector<uint8_t> Clean() {
  std::vector<uint8_t> out;
  for (uint32_t time = 0; out.size() < kSize; ++time) {
    AppendHead(out, 4000, time);
    out.resize(out.size() + 4000, 0x11);
  }
  return out;
}

// `inside`: each claim ends 100 bytes before the end of the file (read ahead and
// searched), else 100 bytes past it (refused before any read-ahead).
std::vector<uint8_t> Crafted(bool inside) {
  std::vector<uint8_t> out;
  const size_t heads = kSize / 64;
  for (size_t i = 0; i < heads; ++i) {
    const size_t left = (heads - i) * 64;
    const size_t claim = inside ? (left > 132 ? left - 132 : 0) : left + 100;
    AppendHead(out, static_cast<uint32_t>(std::min<size_t>(claim, media::kMaxRecordPayload)), 1);
    out.resize(out.size() + 32, 0x22);
  }
  return out;
}

struct Read {
  double seconds;
  size_t records;
  int64_t peakGrowth;
};

Read ReadAll(const std::string& path) {
  const int64_t peakBefore = testsupport::peakResidentBytes();
  Read best{1e9, 0, 0};
  for (int run = 0; run < 5; ++run) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return best;
    const auto start = std::chrono::steady_clock::now();
    media::StdioByteSource source(file);
    media::RecordReader reader(source, media::RecordReader::Check::kFollowingStart);
    size_t records = 0;
    for (app_source_frame frame; reader.Next(frame);) ++records;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fclose(file);
    if (seconds < best.seconds) best = {seconds, records, 0};
  }
  best.peakGrowth = testsupport::peakResidentBytes() - peakBefore;
  return best;
}

std::string Written(const std::vector<uint8_t>& data, const char* name) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return path;
  std::fwrite(data.data(), 1, data.size(), file);
  std::fclose(file);
  return path;
}

}  // namespace

int main() {
  const std::string clean = Written(Clean(), "bench_record_reader_clean.kq");
  const Read base = ReadAll(clean);
  std::printf("clean   %ju bytes, %zu records: %.4f s, peak resident +%jd KiB\n",
              static_cast<uintmax_t>(std::filesystem::file_size(clean)), base.records, base.seconds,
              static_cast<intmax_t>(base.peakGrowth / 1024));
  std::filesystem::remove(clean);
  for (const bool inside : {false, true}) {
    const std::string crafted = Written(Crafted(inside), "bench_record_reader_crafted.kq");
    const Read hostile = ReadAll(crafted);
    std::printf("crafted (%s) %ju bytes, %zu records: %.4f s, peak resident +%jd KiB\n",
                inside ? "lengths inside the file" : "lengths past the end",
                static_cast<uintmax_t>(std::filesystem::file_size(crafted)), hostile.records, hostile.seconds,
                static_cast<intmax_t>(hostile.peakGrowth / 1024));
    std::printf("ratio crafted/clean: %.2f (goal <= 3)\n", hostile.seconds / base.seconds);
    std::filesystem::remove(crafted);
  }
  return 0;
}
