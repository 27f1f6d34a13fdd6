// What the server-notice smoke test feeds its fuzz target: the seeds, mutated with JSON
// punctuation and the reader's key letters, and random text-like bytes.
#include <string>

#include "fuzz_smoke.h"

std::vector<std::string> corvaneFuzzSeeds();

FuzzSmokePlan fuzzSmokePlan() { return textSmokePlan(corvaneFuzzSeeds(), "{}[]\":,.tn1", "{}[]\":,ne\\"); }
