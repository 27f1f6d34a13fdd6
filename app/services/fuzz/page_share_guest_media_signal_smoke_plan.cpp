// What the media signal smoke test feeds its fuzz target: the seeds, mutated with JSON
// punctuation and the SDP's letters, and random text-like bytes.
#include <string>

#include "fuzz_smoke.h"

FuzzSmokePlan guestMediaSignalSmokePlan(const std::vector<std::string>& seeds) {
  return textSmokePlan(seeds, "{}[]\":,.-_1a=m\r\n", "{}[]\":,vsa=\\");
}
