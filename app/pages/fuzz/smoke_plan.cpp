// What the region list smoke test feeds its fuzz target: the seeds, mutated with JSON
// punctuation, and random text-like bytes.
#include <string>

#include "fuzz_smoke.h"

FuzzSmokePlan pagesSmokePlan(const std::vector<std::string>& seeds) {
  return textSmokePlan(seeds, "{}[]\":,t", "{}[]\":,\\");
}
