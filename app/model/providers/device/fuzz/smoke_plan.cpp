// What the smoke test feeds the "LocalDevice" reader's fuzz target: its seeds, mutated
// with the statement delimiters, and random bytes.
#include <string>

#include "fuzz_smoke.h"

FuzzSmokePlan localDeviceTextSmokePlan(const std::vector<std::string>& seeds) {
  FuzzSmokePlan plan;
  plan.inputs = 20000;
  for (const std::string& seed : seeds) plan.seeds.emplace_back(seed.begin(), seed.end());
  plan.randomByte = [](std::mt19937& rng) { return static_cast<uint8_t>(rng() % 2 ? "var =\";\r\n "[rng() % 11] : rng()); };
  plan.markEdit = [](FuzzBytes& bytes, std::size_t at, std::mt19937& rng) {
    static const char* const kEdits[] = {"var ", "=", ";", "\"", "\r\n", "==", " "};
    const std::string edit = kEdits[rng() % 7];
    bytes.insert(bytes.begin() + static_cast<long>(at), edit.begin(), edit.end());
  };
  return plan;
}
