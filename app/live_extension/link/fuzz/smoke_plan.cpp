// What the link reader's smoke test feeds its fuzz target: the seeds, mutated with
// JSON punctuation and line ends, and random text-like bytes.
#include <string>

#include "fuzz_smoke.h"

std::vector<std::string> corvaneFuzzSeeds();

FuzzSmokePlan fuzzSmokePlan() { return textSmokePlan(corvaneFuzzSeeds(), "{}[]\":,\r\n", "{}[]\":,\n\xed"); }
