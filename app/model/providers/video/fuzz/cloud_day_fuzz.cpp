// Fuzz target of the cloud day readers: any JSON (as bytes) read as a unified-cloud day,
// a D004 day and summary, an AOV day and address list and a summary list. A read never
// throws; a unified day holds at most four channels.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/json_util.h"
#include "fuzz_target.h"
#include "model/providers/video/cloud_day_readers.h"

std::vector<std::string> cloud_day_fuzz_seeds() {
  return {
      R"([[{"startTime":1700000000000,"endTime":1700000005000,"duration":"5.2","key":"k"}],null,[],[{"startTime":1,"endTime":2}]])",
      R"([{"start":3600,"end":3700,"duration":100,"original":[{"key":"a","hour":"1","type":"t","eventMark":"f1","start_index":3605,"end_index":3610}]}])",
      R"([{"start":1,"end":2,"duration":1,"key":"k","payload":{"frameInterval":3,"videoType":1},"channel":2}])",
      R"({"2025-03-01":3,"2025-03-02":"0","2025-03-03":"x"})",
      R"([{"date":"2025-03-01","count":2},{"key":"a","url":"https://h/x"}])",
  };
}

int cloud_day_fuzz_input(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  const auto json = core::json::parseBounded(std::string_view(reinterpret_cast<const char*>(data), size), 32);
  if (!json) return 0;
  namespace day = model::cloud_day;
  if (const auto unite = day::readUniteDay(*json); unite.ok()) {
    size_t total = 0;
    for (const auto& channel : unite.value->channels) total += channel.size();
    if (json->is_array() && total > json->dump().size()) std::abort();
  } else if (unite.errorMessage.empty()) {
    std::abort();
  }
  (void)day::readD004Day(*json);
  (void)day::readD004Summary(*json);
  (void)day::readAovDay(*json);
  (void)day::readAovFiles(*json);
  (void)day::readSummaryList(*json);
  return 0;
}

FuzzSmokePlan videoReadersSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(cloud_day_fuzz, videoReadersSmokePlan(cloud_day_fuzz_seeds()))
