// What the smoke test feeds the AI request target: the seeds, mutated with JSON
// punctuation, and random text-like bytes.
#include <string>

#include "fuzz_smoke.h"

std::vector<std::string> corvaneFuzzSeeds();

FuzzSmokePlan fuzzSmokePlan() { return textSmokePlan(corvaneFuzzSeeds(), "{}[]\":,.-_0x1 \\", "{}[]\":,.-\\\r\n"); }
