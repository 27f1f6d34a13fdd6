// Fuzz target of the alarm record parser: any JSON (as bytes) read as a record. A
// record that reads gives a type from the table and a text form; equal records are
// equal details with equal hashes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/json_util.h"
#include "fuzz_target.h"
#include "message_detail.h"

// The seeds give the same fields in several shapes: payload as an object, as JSON text and as JSON
// text quoted twice, and date as a number, as digits and as a word.
std::vector<std::string> message_detail_fuzz_seeds() {
  return {
      R"({"uid":"RVXA-1","type":"BK","dz":"101","date":1700000000,"cover":"c","payload":"{\"ch\":2,\"duration\":\"9\"}"})",
      R"({"uid":"D","action":"confirm","uniqueId":"u1","dz":"1","date":"1700000000123","payload":{"call_id":"k"}})",
      R"({"v":"4.0","did":"D","PM_id":"10","eventId":"137","timestamp":1700000000123,"startTime":"1","endTime":2,"groupId":7,"payload":"\"{\\\"a\\\":1}\""})",
      R"({"uid":"D","dz":"AI-detecd","date":1,"payload":{"AI-detecd":{"width":1,"heigt":2,"frames":[{"time":1,"elements":[{"type":"sparrow","score":0.5,"x":1,"y":2,"width":3,"height":4}]}]}}})",
      R"({"uid":"D","dz":48,"date":"x","alarmToken":"{\"t\":1}"})",
  };
}

// Input that is too long or does not parse returns 0 and counts as a pass; abort is kept for a
// broken promise of the parser.
int message_detail_fuzz_input(const uint8_t* data, size_t size) {
  constexpr size_t kMaxInput = 8192;
  // Besides shortening the parse, this bound limits how many types the pairwise loop at the end
  // can meet.
  if (size > kMaxInput) return 0;
  const auto json = core::json::parseBounded(std::string_view(reinterpret_cast<const char*>(data), size), 64);
  if (!json) return 0;
  const auto detail = model::MessageDetail::form(*json);
  if (!detail) {
    // A refusal is a valid outcome, but it has to carry a reason.
    if (detail.errorMessage.empty()) std::abort();
    return 0;
  }
  const auto& parsed = **detail.value;
  (void)parsed.messageType();
  if (parsed.toString().empty()) std::abort();
  // Reading the same JSON again gives a second object, so the comparison fails if form lets
  // anything but the input into the record.
  const auto again = model::MessageDetail::form(*json);
  if (!again || !(**again.value == parsed) ||
      std::hash<model::MessageDetail>{}(**again.value) != std::hash<model::MessageDetail>{}(parsed))
    std::abort();
  if (parsed.birdDetecd) {
    // Starting j after i compares each pair once; a type listed twice aborts.
    for (size_t i = 0; i < parsed.birdDetecd->types.size(); ++i)
      for (size_t j = i + 1; j < parsed.birdDetecd->types.size(); ++j)
        if (parsed.birdDetecd->types[i] == parsed.birdDetecd->types[j]) std::abort();
  }
  return 0;
}

FuzzSmokePlan messageReadersSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(message_detail_fuzz, messageReadersSmokePlan(message_detail_fuzz_seeds()))
