// What the desktop-entry smoke test feeds its fuzz target: the seeds, mutated with the
// format's punctuation, and random text-like bytes.
#include <string>

#include "fuzz_smoke.h"

FuzzSmokePlan desktopEntrySmokePlan(const std::vector<std::string>& seeds) {
  return textSmokePlan(seeds, "[]=#\\\"\n %$`aA", "[]=\\\"\n%$`;");
}
