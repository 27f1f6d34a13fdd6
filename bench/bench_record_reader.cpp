// The record reader's damage recovery against a clean recording, in one run, on local
// files and on streams of unknown length (a pipe, as a time-line download or a cloud
// recording without a length reaches the reader): 16 MB of real records, and 16 MB each
// of crafted damage (the player tests' record_bytes.h): a head every 64 bytes claiming a
// length past the end of the data, the same with lengths inside the data (heads
// overlapping each other's claims) and with the largest length a record may have, and
// nothing but start codes. Each is read checked, as recordings and downloads are.
// Prints the best of five reads of each (BENCH_RECORD_READER_RUNS sets another count),
// the ratio crafted / clean of the same form (the goal is <= 3), and how far the reads
// raised the process's peak resident size above what making the data had reached.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/byte_source.h"
#include "media/device_frame_head.h"
#include "media/record_reader.h"
#include "peak_resident.h"
#include "pipe_byte_source.h"
#include "record_bytes.h"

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

struct Read {
  double seconds;
  size_t records;
  int64_t peakGrowth;
};

// The best of five reads of the sources `open` makes.
Read ReadAll(const std::function<std::unique_ptr<media::ByteSource>()>& open) {
  const int64_t peakBefore = testsupport::peakResidentBytes();
  Read best{1e9, 0, 0};
  const char* const asked = std::getenv("BENCH_RECORD_READER_RUNS");
  const int runs = asked != nullptr ? std::max(1, std::atoi(asked)) : 5;
  for (int run = 0; run < runs; ++run) {
    std::unique_ptr<media::ByteSource> source = open();
    const auto start = std::chrono::steady_clock::now();
    media::RecordReader reader(*source, media::RecordReader::Check::kFollowingStart);
    size_t records = 0;
    for (app_source_frame frame; reader.Next(frame);) ++records;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds < best.seconds) best = {seconds, records, 0};
  }
  best.peakGrowth = testsupport::peakResidentBytes() - peakBefore;
  return best;
}

// A local file: the source owns the stream it reads.
class FileSource : public media::StdioByteSource {
 public:
  explicit FileSource(FILE* file) : StdioByteSource(file), file_(file) {}
  ~FileSource() override { std::fclose(file_); }

 private:
  FILE* file_;
};

std::string Written(const std::vector<uint8_t>& data) {
  const std::string path = (std::filesystem::temp_directory_path() / "bench_record_reader.kq").string();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return path;
  std::fwrite(data.data(), 1, data.size(), file);
  std::fclose(file);
  return path;
}

Read OnFile(const std::vector<uint8_t>& data) {
  const std::string path = Written(data);
  const Read read = ReadAll([&path]() -> std::unique_ptr<media::ByteSource> {
    FILE* file = std::fopen(path.c_str(), "rb");
    return file != nullptr ? std::make_unique<FileSource>(file) : nullptr;
  });
  std::filesystem::remove(path);
  return read;
}

Read OnStream(const std::vector<uint8_t>& data) {
  return ReadAll([&data] { return std::make_unique<playertest::PipeByteSource>(data); });
}

void Print(const char* form, const char* name, size_t bytes, const Read& read) {
  std::printf("%-6s %-26s %zu bytes, %zu records: %.4f s, peak resident +%jd KiB\n", form, name, bytes, read.records,
              read.seconds, static_cast<intmax_t>(read.peakGrowth / 1024));
}

}  // namespace

int main() {
  struct Damage {
    const char* name;
    std::vector<uint8_t> (*make)();
  };
  const Damage damages[] = {
      {"lengths past the end", [] { return playertest::CraftedHeads(kSize, playertest::Claim::pastTheEnd); }},
      {"lengths inside the data", [] { return playertest::CraftedHeads(kSize, playertest::Claim::inside); }},
      {"the largest lengths", [] { return playertest::CraftedHeads(kSize, playertest::Claim::largest); }},
      {"bare start codes", [] { return playertest::BareStartCodes(kSize); }},
  };
  struct Form {
    const char* name;
    Read (*read)(const std::vector<uint8_t>&);
  };
  const Form forms[] = {{"file", OnFile}, {"stream", OnStream}};
  double worst = 0;
  for (const Form& form : forms) {
    const std::vector<uint8_t> clean = Clean();
    const Read base = form.read(clean);
    Print(form.name, "clean", clean.size(), base);
    for (const Damage& damage : damages) {
      const std::vector<uint8_t> data = damage.make();
      const Read hostile = form.read(data);
      Print(form.name, damage.name, data.size(), hostile);
      const double ratio = hostile.seconds / base.seconds;
      worst = std::max(worst, ratio);
      std::printf("ratio %s %s / clean: %.2f (goal <= 3)\n", form.name, damage.name, ratio);
    }
  }
  std::printf("worst ratio crafted/clean: %.2f (goal <= 3)\n", worst);
  return 0;
}
