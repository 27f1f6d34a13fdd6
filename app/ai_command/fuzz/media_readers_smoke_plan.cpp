// What the smoke test feeds the media readers target: the seeds, mutated with the
// characters of dates, clocks and zones, and random text-like bytes.
#include <string>

#include "fuzz_smoke.h"

FuzzSmokePlan mediaReadersSmokePlan(const std::vector<std::string>& seeds) {
  return textSmokePlan(seeds, "0123456789-/:.,+ TZz|x", "0123456789-/:.,+ TZ|");
}
