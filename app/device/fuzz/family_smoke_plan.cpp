// What the family reader smoke test feeds its fuzz target: the device targets' plan
// with fewer inputs, as each input goes through every reader of the table.
#include <string>

#include "fuzz_smoke.h"

FuzzSmokePlan familyReplySmokePlan(const std::vector<std::string>& seeds) {
  FuzzSmokePlan plan = textSmokePlan(seeds, "ab=;\" \r\n&_1", "=;\"&_\x80");
  plan.inputs = 5000;
  return plan;
}
