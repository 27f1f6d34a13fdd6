// What the active share's smoke test feeds its fuzz target: the seeds, mutated with
// JSON punctuation and the cells' key letters, and random text-like bytes.
#include <string>

#include "fuzz_smoke.h"

FuzzSmokePlan guestActiveShareSmokePlan(const std::vector<std::string>& seeds) {
  return textSmokePlan(seeds, "{}[]\":,.-1 tf", "{}[]\":,:\\");
}
