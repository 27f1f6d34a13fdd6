// What the page-share smoke tests feed their fuzz targets: the seeds, mutated with JSON
// and base64 punctuation, and random text-like bytes.
#include <string>

#include "fuzz_smoke.h"

std::vector<std::string> corvaneFuzzSeeds();

FuzzSmokePlan fuzzSmokePlan() { return textSmokePlan(corvaneFuzzSeeds(), "{}[]\":,.-_=A0", "{}[]\":,.=-_\\"); }
