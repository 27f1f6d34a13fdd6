// Fuzz target of the low-power cache index reader: any bytes as "index.json". The
// index is always an object; every key the pruning removes is a key of the index, and
// an entry it keeps has a time at or after the cut-off.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "low_power_index.h"

std::vector<std::string> low_power_index_fuzz_seeds() {
  return {
      R"({"D-1700000000000":{"messageDateMs":1700000000000,"deviceId":"D","messageDay":"2023-11-14","filePath":"/c/lptf_1.jpg","cacheFileName":"lptf_1"}})",
      R"({"A-1":{"messageDateMs":"1700000000000","deviceId":"A","messageDay":"2023-11-14"},"B-2":[],"C-3":{"messageDateMs":0}})",
      R"({"E-5":{"messageDateMs":1.5e12,"deviceId":7,"messageDay":null}})",
      R"([1,2,3])",
  };
}

int low_power_index_fuzz_input(const uint8_t* data, size_t size) {
  const nlohmann::json index =
      model::low_power_index::parseIndex(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!index.is_object()) std::abort();
  const int64_t cutoff = 1700000000000;
  const std::set<std::string> marks{"D|2023-11-14", "A|2023-11-14"};
  const std::set<std::string> live{"D-1700000000000"};
  const auto removed = model::low_power_index::expiredKeys(index, live, marks, cutoff);
  std::set<std::string> gone(removed.begin(), removed.end());
  for (const auto& [key, entry] : index.items()) {
    if (gone.contains(key)) continue;
    const auto time = model::low_power_index::entryTime(entry);
    if (!time || *time < cutoff) std::abort();
  }
  for (const std::string& key : removed)
    if (!index.contains(key)) std::abort();
  return 0;
}

FuzzSmokePlan messageReadersSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(low_power_index_fuzz, messageReadersSmokePlan(low_power_index_fuzz_seeds()))
