// What the record codecs' smoke test feeds its fuzz target: the target's seeds, mutated
// with JSON punctuation, and random text-like bytes.
#include <string>

#include "fuzz_smoke.h"

std::vector<std::string> corvaneFuzzSeeds();

FuzzSmokePlan fuzzSmokePlan() { return textSmokePlan(corvaneFuzzSeeds(), "{}[]\":,1", "{}[]\":,n"); }
