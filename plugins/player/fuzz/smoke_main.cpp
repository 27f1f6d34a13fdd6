// Runs a fuzz target over a fixed-seed set of inputs: well-formed record streams,
// mutations of them and random bytes. Part of the normal test run.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "media/device_frame_head.h"

// The fuzz target linked into this program defines this function. main does not look at the
// result: a fault is noticed because it ends the process before the closing line is printed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

// The head's length counts the payload alone. In the kTimeModePlayMs mode eight more bytes stand
// between head and payload, outside that length. Every payload byte repeats the type.
void AppendRecord(Bytes& out, uint8_t type, uint32_t time, uint8_t mode, uint8_t tag, uint8_t channel, size_t payload) {
  media::DeviceFrameHead head;
  head.type = type;
  head.time = time;
  head.timeMode = mode;
  head.streamTag = tag;
  head.channel = channel;
  head.length = static_cast<uint32_t>(payload);
  const auto bytes = media::FrameHeadBytes(head);
  out.insert(out.end(), bytes.begin(), bytes.end());
  if (mode == media::kTimeModePlayMs) out.insert(out.end(), 8, 0x11);
  out.insert(out.end(), payload, static_cast<uint8_t>(type));
}

std::vector<Bytes> Seeds() {
  std::vector<Bytes> seeds(4);
  for (uint32_t i = 0; i < 12; ++i) {
    AppendRecord(seeds[0], i % 4 == 0 ? 0 : 1, i * 66, 0xFD, 0, 0, 20 + i);
    AppendRecord(seeds[1], i % 3 == 0 ? 16 : (i % 2 ? 7 : 17), 1700000000 + i, 0xFF, 131 + (i % 2), i % 2, 9);
    // The mode takes the values 0 to 11 here, and the first record has an empty payload.
    AppendRecord(seeds[2], i % 5 == 0 ? 3 : 14, i, static_cast<uint8_t>(i), 144, static_cast<uint8_t>(i), i);
  }
  seeds[3] = seeds[0];
  // The payloads alone come to 306 bytes, so offset 40 is inside the stream. The bytes break a
  // start code off after three and begin another.
  seeds[3].insert(seeds[3].begin() + 40, {0x55, 0xAA, 0x15, 0x55, 0xAA});
  return seeds;
}

Bytes Mutate(Bytes bytes, std::mt19937& rng) {
  const int edits = 1 + static_cast<int>(rng() % 6);
  for (int i = 0; i < edits; ++i) {
    // An empty input must not reach the modulo. Otherwise the position is below the size, so the
    // resize in case 3 can only shorten.
    const size_t at = bytes.empty() ? 0 : rng() % bytes.size();
    switch (rng() % 5) {
      case 0:
        if (!bytes.empty()) bytes[at] = static_cast<uint8_t>(rng());
        break;
      case 1:
        bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<uint8_t>(rng()));
        break;
      case 2:
        if (!bytes.empty()) bytes.erase(bytes.begin() + static_cast<long>(at));
        break;
      case 3:
        bytes.resize(at);
        break;
      default:  // a start code in the middle of something
        bytes.insert(bytes.begin() + static_cast<long>(at), {0x55, 0xAA, 0x15, 0xA8});
        break;
    }
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const int inputs = argc > 1 ? std::atoi(argv[1]) : 5000;
  std::mt19937 rng(0x5eed);
  const std::vector<Bytes> seeds = Seeds();
  int runs = 0;
  for (const Bytes& seed : seeds) {
    // The unchanged seeds run whatever count was asked for: an argument of 0 still gives 4 runs.
    LLVMFuzzerTestOneInput(seed.data(), seed.size());
    ++runs;
  }
  while (runs < inputs) {
    Bytes input;
    if (rng() % 4 == 0) {
      input.resize(rng() % 200);
      // About a third of the bytes are set to 0x55, the first byte of a start code.
      for (auto& b : input) b = static_cast<uint8_t>(rng() % 3 ? rng() : 0x55);
    } else {
      input = Mutate(seeds[rng() % seeds.size()], rng);
    }
    LLVMFuzzerTestOneInput(input.data(), input.size());
    ++runs;
  }
  std::printf("%d inputs read without fault\n", runs);
  return 0;
}
