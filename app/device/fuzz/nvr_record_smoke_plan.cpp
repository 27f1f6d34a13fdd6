// What the NVR recording reply smoke test feeds its fuzz target: the seeds, mutated
// with JSON punctuation and reply breaks, and random text-like bytes; fewer inputs
// than the other device targets, as each is a series of JSON replies.
#include <string>

#include "fuzz_smoke.h"

std::vector<std::string> corvaneFuzzSeeds();

FuzzSmokePlan fuzzSmokePlan() {
  FuzzSmokePlan plan = textSmokePlan(corvaneFuzzSeeds(), "{}[]\":,0\n", "{}[]\":,\n-");
  plan.inputs = 4000;
  return plan;
}
