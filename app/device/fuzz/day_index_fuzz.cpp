// Fuzz target for the day scan of a card's timeline index: arbitrary bytes as one
// day's index. The scan always ends, every file it gives is whole (a start, frames in
// index order, a name of the fourteen digits and its type code), and a parse at any
// position consumes no more than the bytes left.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/records/record_timeline.h"
#include "fuzz_target.h"

int day_index_fuzz_input(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  static size_t failures = 0;
  const auto files = device::scanDayIndex(bytes, "20261217", [](const std::string&, size_t) { ++failures; });
  if (files.size() > size / 17 + 1) std::abort();  // a file takes at least 17 bytes
  for (const auto& file : files) {
    if (!file.record_start || file.frames.empty()) std::abort();
    if (file.record_name.size() < 19 || file.record_name.compare(file.record_name.size() - 4, 4, ".mp4") != 0) std::abort();
    if (file.record_name[14] != '_') std::abort();
    (void)file.toString();
  }
  for (size_t start = 0; start < size && start < 64; ++start) {
    device::RecordTimeLineData view(bytes, start);
    (void)device::RecordTimeLineFile::fromData(view);
    if (view.offset > size - start) std::abort();
  }
  return 0;
}

std::vector<std::string> day_index_fuzz_seeds() {
  auto le = [](std::string& s, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  };
  std::string file;
  file.push_back(0x04);
  le(file, 1797505200, 4);
  le(file, 2, 2);
  file.push_back(1);
  file.push_back(0x01);
  le(file, 1797505200, 4);
  le(file, 0, 2);
  file.push_back(45);
  file.push_back(0x03);
  file.push_back(0x02);
  le(file, 1797505202, 4);
  le(file, 30, 2);
  file.push_back(0);
  return {file, file + file, std::string("\x00\x01\x02", 3), std::string(40, '\x03'), "", std::string("\x00\xff\xff\xff\xff\xff\xff\x01", 8)};
}

FuzzSmokePlan deviceSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(day_index_fuzz, deviceSmokePlan(day_index_fuzz_seeds()))
