// What the server-notice smoke test feeds its fuzz target: the seeds, mutated with JSON
// punctuation and the reader's key letters, and random text-like bytes.
#include <string>

#include "fuzz_smoke.h"

FuzzSmokePlan clientNoticeSmokePlan(const std::vector<std::string>& seeds) {
  return textSmokePlan(seeds, "{}[]\":,.tn1", "{}[]\":,ne\\");
}
