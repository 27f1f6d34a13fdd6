// What the NVR reply smoke tests (the recording replies, the getters) feed their fuzz
// targets: the seeds, mutated with JSON punctuation and reply breaks, and random
// text-like bytes; fewer inputs than the other device targets, as each input is one or
// a series of JSON replies read several ways.
#include <string>

#include "fuzz_smoke.h"

FuzzSmokePlan nvrReplySmokePlan(const std::vector<std::string>& seeds) {
  FuzzSmokePlan plan = textSmokePlan(seeds, "{}[]\":,0\n", "{}[]\":,\n-");
  plan.inputs = 4000;
  return plan;
}
