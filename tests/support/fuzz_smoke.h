// What a fuzz smoke test feeds its fuzz target. The shared main() (fuzz_smoke_main.cpp)
// runs the seeds, then random inputs and mutated seeds from a fixed random seed until
// it has run `inputs` inputs (or the count given after the target's name).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

using FuzzBytes = std::vector<uint8_t>;

struct FuzzSmokePlan {
  std::vector<FuzzBytes> seeds;
  int inputs = 20000;
  int maxEdits = 6;            // a mutated seed gets 1..maxEdits edits
  unsigned randomOneIn = 3;    // one input in this many is random bytes, the others mutated seeds
  std::size_t randomSizeBound = 256;  // random inputs are shorter than this
  // One byte of a random input.
  std::function<uint8_t(std::mt19937&)> randomByte = [](std::mt19937& rng) { return static_cast<uint8_t>(rng()); };
  // The target's own edit at `at`: something its parser looks for.
  std::function<void(FuzzBytes&, std::size_t at, std::mt19937&)> markEdit = [](FuzzBytes&, std::size_t, std::mt19937&) {};
};

// The plan of a text parser: its seeds; random inputs of which every other byte is
// one of `randomChars`; seeds mutated by inserting one of `editChars`.
inline FuzzSmokePlan textSmokePlan(const std::vector<std::string>& seeds, std::string randomChars,
                                   std::string editChars) {
  FuzzSmokePlan plan;
  for (const std::string& seed : seeds) plan.seeds.emplace_back(seed.begin(), seed.end());
  plan.randomByte = [randomChars](std::mt19937& rng) {
    return static_cast<uint8_t>(rng() % 2 ? randomChars[rng() % randomChars.size()] : rng());
  };
  plan.markEdit = [editChars](FuzzBytes& bytes, std::size_t at, std::mt19937& rng) {
    bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<uint8_t>(editChars[rng() % editChars.size()]));
  };
  return plan;
}
