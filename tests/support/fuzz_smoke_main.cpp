// Runs a fuzz target over its seeds, random bytes and mutated seeds with a fixed
// random seed: the bounded form of the target that every test run includes.
#include <cstdio>
#include <cstdlib>

#include "fuzz_smoke.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

FuzzBytes mutate(FuzzBytes bytes, const FuzzSmokePlan& plan, std::mt19937& rng) {
  const int edits = 1 + static_cast<int>(rng() % static_cast<unsigned>(plan.maxEdits));
  for (int i = 0; i < edits; ++i) {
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
      default:
        plan.markEdit(bytes, at, rng);
        break;
    }
  }
  return bytes;
}

FuzzBytes randomBytes(const FuzzSmokePlan& plan, std::mt19937& rng) {
  FuzzBytes bytes(rng() % plan.randomSizeBound);
  for (auto& b : bytes) b = plan.randomByte(rng);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const FuzzSmokePlan plan = fuzzSmokePlan();
  const int inputs = argc > 1 ? std::atoi(argv[1]) : plan.inputs;
  std::mt19937 rng(0x5eed);
  int runs = 0;
  auto run = [&](const FuzzBytes& input) {
    LLVMFuzzerTestOneInput(input.data(), input.size());
    ++runs;
  };
  for (const auto& seed : plan.seeds) run(seed);
  while (runs < inputs) {
    const bool random = plan.seeds.empty() || rng() % plan.randomOneIn == 0;
    run(random ? randomBytes(plan, rng) : mutate(plan.seeds[rng() % plan.seeds.size()], plan, rng));
  }
  std::printf("%d inputs read without fault\n", runs);
  return 0;
}
