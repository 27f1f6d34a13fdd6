// What the bridge line's smoke test feeds its fuzz target: the seeds, mutated with JSON
// punctuation, and random text-like bytes.
#include <string>

#include "fuzz_smoke.h"

FuzzSmokePlan fileBridgeLineSmokePlan(const std::vector<std::string>& seeds) {
  return textSmokePlan(seeds, "{}[]\":,t", "{}[]\":,\\");
}
