// What the page-share smoke tests feed their fuzz targets: the seeds, mutated with JSON
// and base64 punctuation, and random text-like bytes.
#include <string>

#include "fuzz_smoke.h"

FuzzSmokePlan pageShareSmokePlan(const std::vector<std::string>& seeds) {
  return textSmokePlan(seeds, "{}[]\":,.-_=A0", "{}[]\":,.=-_\\");
}
