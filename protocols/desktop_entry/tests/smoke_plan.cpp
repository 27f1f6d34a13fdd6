// What the desktop-entry smoke test feeds its fuzz target: the seeds, mutated with the
// format's punctuation, and random text-like bytes.
#include <string>

#include "fuzz_smoke.h"

std::vector<std::string> corvaneFuzzSeeds();

FuzzSmokePlan fuzzSmokePlan() { return textSmokePlan(corvaneFuzzSeeds(), "[]=#\\\"\n %$`aA", "[]=\\\"\n%$`;"); }
