// What the link reader's smoke test feeds its fuzz target: the seeds, mutated with
// JSON punctuation and line ends, and random text-like bytes.
#include <string>

#include "fuzz_smoke.h"

FuzzSmokePlan liveExtensionFramesSmokePlan(const std::vector<std::string>& seeds) {
  return textSmokePlan(seeds, "{}[]\":,\r\n", "{}[]\":,\n\xed");
}
