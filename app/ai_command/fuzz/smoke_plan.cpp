// What the smoke test feeds the AI request target: the seeds, mutated with JSON
// punctuation, and random text-like bytes.
#include <string>

#include "fuzz_smoke.h"

FuzzSmokePlan aiRequestSmokePlan(const std::vector<std::string>& seeds) {
  return textSmokePlan(seeds, "{}[]\":,.-_0x1 \\", "{}[]\":,.-\\\r\n");
}
