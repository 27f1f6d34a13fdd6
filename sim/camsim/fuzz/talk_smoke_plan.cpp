// What the talk packet smoke test feeds its fuzz target: whole talk packets, a
// packet after garbage, a head announcing too much, and cut packets, mutated with
// the start code and length bytes.
#include <string>

#include "fuzz_smoke.h"

namespace {

FuzzBytes talkPacket(uint32_t length, uint8_t codec) {
  FuzzBytes bytes(32 + length, 0x11);
  const uint8_t head[] = {0x55, 0xAA, 0x15, 0xA8, 8, 1};
  std::copy(std::begin(head), std::end(head), bytes.begin());
  for (int i = 0; i < 4; ++i) bytes[16 + i] = static_cast<uint8_t>(length >> (8 * i));
  bytes[27] = codec;
  return bytes;
}

}  // namespace

FuzzSmokePlan camsimTalkSmokePlan() {
  FuzzSmokePlan plan;
  FuzzBytes two = talkPacket(40, 7);
  const FuzzBytes second = talkPacket(16, 0);
  two.insert(two.end(), second.begin(), second.end());
  FuzzBytes garbage = {0x55, 0xAA, 0x15, 0x00, 0x55};
  const FuzzBytes after = talkPacket(8, 7);
  garbage.insert(garbage.end(), after.begin(), after.end());
  FuzzBytes huge = talkPacket(0, 7);
  huge[18] = 0x10;  // 1 MiB announced
  FuzzBytes cut = talkPacket(64, 0);
  cut.resize(50);
  plan.seeds = {two, garbage, huge, cut};
  for (FuzzBytes& seed : plan.seeds) seed.insert(seed.begin(), 5);  // the piece size byte
  plan.randomSizeBound = 600;
  plan.markEdit = [](FuzzBytes& bytes, std::size_t at, std::mt19937& rng) {
    const FuzzBytes marks[] = {{0x55, 0xAA, 0x15, 0xA8}, {0xFF, 0xFF}, {0x00, 0x10}, {0x55}};
    const FuzzBytes& mark = marks[rng() % std::size(marks)];
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), mark.begin(), mark.end());
  };
  return plan;
}
