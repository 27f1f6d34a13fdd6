// What the discovery smoke test feeds its fuzz target: the seeds, mutated with JSON
// punctuation and line breaks, and random text-like bytes.
#include <string>

#include "fuzz_smoke.h"

FuzzSmokePlan guestDiscoverySmokePlan(const std::vector<std::string>& seeds) {
  return textSmokePlan(seeds, "{}[]\":,.1-\n", "{}[]\":,\n\\");
}
