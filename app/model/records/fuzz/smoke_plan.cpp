// What the record codecs' smoke test feeds its fuzz target: the target's seeds, mutated
// with JSON punctuation, and random text-like bytes.
#include <string>

#include "fuzz_smoke.h"

FuzzSmokePlan cloudRecordsSmokePlan(const std::vector<std::string>& seeds) {
  return textSmokePlan(seeds, "{}[]\":,1", "{}[]\":,n");
}
