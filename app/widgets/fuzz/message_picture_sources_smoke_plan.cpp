// What the message picture readers' smoke test feeds their fuzz target: the seeds,
// mutated with JSON delimiters, nesting and the names the readers look for.
#include <string>

#include "fuzz_smoke.h"

FuzzSmokePlan messagePictureSourcesSmokePlan(const std::vector<std::string>& seeds) {
  FuzzSmokePlan plan;
  plan.inputs = 20000;
  for (const std::string& seed : seeds) plan.seeds.emplace_back(seed.begin(), seed.end());
  plan.randomByte = [](std::mt19937& rng) { return static_cast<uint8_t>(rng() % 2 ? "{}[]\":,\\ "[rng() % 9] : rng()); };
  plan.markEdit = [](FuzzBytes& bytes, std::size_t at, std::mt19937& rng) {
    static const char* const kEdits[] = {"null", "\"null\"", "[[[[[[[[", "{\"payload\":", "\"{\\\"events\\\":[",
                                         "{\"imgUrl\":\"http://a\"}", "\"FileID\":1", "\"   \"", "]]]]", "}}}}"};
    const std::string edit = kEdits[rng() % 10];
    bytes.insert(bytes.begin() + static_cast<long>(at), edit.begin(), edit.end());
  };
  return plan;
}
