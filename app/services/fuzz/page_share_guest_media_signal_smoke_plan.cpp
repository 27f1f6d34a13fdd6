// What the media signal smoke test feeds its fuzz target: the seeds, mutated with JSON
// punctuation and the SDP's letters, and random text-like bytes.
#include <string>

#include "fuzz_smoke.h"

std::vector<std::string> corvaneFuzzSeeds();

FuzzSmokePlan fuzzSmokePlan() { return textSmokePlan(corvaneFuzzSeeds(), "{}[]\":,.-_1a=m\r\n", "{}[]\":,vsa=\\"); }
