// Fuzz target for the readers of an NVR's recording queries: arbitrary bytes, cut at
// each newline, as a series of "pb_day" replies and the first also as a "pb_month" reply. Every
// segment kept has its fourteen fields, the day never holds more than its bound, and a
// reply that ends the day is an object holding "pb_day".
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/nvr/nvr_record_reply.h"
#include "fuzz_target.h"

int nvr_record_reply_fuzz_input(const uint8_t* data, size_t size) {
  std::vector<device::NvrRecordSegment> segments;
  size_t start = 0;
  while (start <= size) {
    size_t end = start;
    while (end < size && data[end] != '\n') ++end;
    const std::vector<uint8_t> reply(data + start, data + end);
    if (start == 0) (void)device::nvrMonthDays(reply);
    const size_t before = segments.size();
    const bool ended = device::appendNvrDaySegments(reply, segments);
    if (ended && (segments.size() != before || !device::nvrReplyObject(reply))) std::abort();
    if (segments.size() > device::kMaxNvrDaySegments) std::abort();
    if (ended) break;
    start = end + 1;
  }
  for (const auto& segment : segments)
    if (segment.size() != 14) std::abort();
  return 0;
}

std::vector<std::string> nvr_record_reply_fuzz_seeds() {
  return {
      R"({"pb_month":{"rec":1073741825}})",
      R"({"pb_month":{"rec":"5"}})",
      R"({"pb_day":{"seg":[[0,1,2026,12,20,1,2,3,2026,12,20,1,5,0],[0,1,2]]}})"
      "\n"
      R"({"pb_day":{"seg":[[0,2,2026,12,20,4,0,0,2026,12,20,4,9,59,9]]}})"
      "\n"
      R"({"pb_day":{}})",
      R"({"pb_day":{"seg":[[1e400,-1,true,null,"7",[],{},0,0,0,0,0,0,0]]}})",
      R"({"pb_day":{"seg":{}}})" "\n" R"([[[[[[[[[[[[[[[[[[[[{"pb_day":1}]]]]]]]]]]]]]]]]]]]])",
      "",
  };
}

FuzzSmokePlan nvrReplySmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(nvr_record_reply_fuzz, nvrReplySmokePlan(nvr_record_reply_fuzz_seeds()))
