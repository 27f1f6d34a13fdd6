// What the device reply reader's smoke test feeds its fuzz target: the seeds,
// mutated with statement delimiters and values, and random bytes.
#include <string>

#include "fuzz_smoke.h"

FuzzSmokePlan replyStatementsSmokePlan(const std::vector<std::string>& seeds) {
  FuzzSmokePlan plan;
  plan.inputs = 20000;
  for (const std::string& seed : seeds) plan.seeds.emplace_back(seed.begin(), seed.end());
  plan.randomByte = [](std::mt19937& rng) { return static_cast<uint8_t>(rng() % 2 ? "=;\"\r\n v1"[rng() % 8] : rng()); };
  plan.markEdit = [](FuzzBytes& bytes, std::size_t at, std::mt19937& rng) {
    static const char* const kEdits[] = {"var ", "=", ";", "\"", "\r\n", "==", "var  x=\"1\";", " ", "\"\"", ";;"};
    const std::string edit = kEdits[rng() % 10];
    bytes.insert(bytes.begin() + static_cast<long>(at), edit.begin(), edit.end());
  };
  return plan;
}
