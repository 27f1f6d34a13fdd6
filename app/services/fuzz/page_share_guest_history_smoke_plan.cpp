// What the history smoke test feeds its fuzz target: the seeds, mutated with JSON
// punctuation and the entry's key letters, and random text-like bytes.
#include <string>

#include "fuzz_smoke.h"

FuzzSmokePlan guestHistorySmokePlan(const std::vector<std::string>& seeds) {
  return textSmokePlan(seeds, "{}[]\":,.tf1-", "{}[]\":,se\\");
}
