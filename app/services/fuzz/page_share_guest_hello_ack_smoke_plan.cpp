// What the helloAck smoke test feeds its fuzz target: the seeds, mutated with JSON
// punctuation and the answer's key letters, and random text-like bytes.
#include <string>

#include "fuzz_smoke.h"

FuzzSmokePlan guestHelloAckSmokePlan(const std::vector<std::string>& seeds) {
  return textSmokePlan(seeds, "{}[]\":,.-_1A", "{}[]\":,vs\\");
}
