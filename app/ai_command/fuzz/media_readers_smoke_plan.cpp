// What the smoke test feeds the media readers target: the seeds, mutated with the
// characters of dates, clocks and zones, and random text-like bytes.
#include <string>

#include "fuzz_smoke.h"

std::vector<std::string> corvaneFuzzSeeds();

FuzzSmokePlan fuzzSmokePlan() { return textSmokePlan(corvaneFuzzSeeds(), "0123456789-/:.,+ TZz|x", "0123456789-/:.,+ TZ|"); }
