// Fuzz target: any bytes as JSON text, given to every page-share record reader and the
// password credential reader. Reading never throws or crashes; a record that reads
// writes JSON that reads back to the same JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_target.h"
#include "page_share/page_share_models.h"
#include "page_share/page_share_security.h"

namespace {

using page_share::Json;

// Checks a record that was read by writing it out, parsing that text and reading it again; the
// second read has to succeed and give the same text. The first read may normalise its input, since
// only what `toJson` writes must be stable. Comparing dumps also asks no equality operator of the
// record type.
template <typename Record>
void roundTrips(const std::optional<Record>& record) {
  // A refused read is an ordinary result: each value goes to readers of many shapes.
  if (!record) return;
  const auto again = Record::fromJson(Json::parse(core::json::dump(record->toJson())));
  // `again` is tested before it is dereferenced. The abort is what makes a broken round trip
  // visible, as nothing is returned to the caller.
  if (!again || core::json::dump(again->toJson()) != core::json::dump(record->toJson())) std::abort();
}

// The summary reader takes an endpoint beside the JSON. One fixed value keeps the result dependent
// on the fuzzed bytes alone and gives both reads of a round trip the same endpoint.
const page_share::PageShareLanEndpoint& endpoint() {
  static const page_share::PageShareLanEndpoint value{"SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
                                                      std::string(87, 'K'), "192.0.2.1", 1};
  return value;
}

// Gives one value to every reader whatever its shape, so each also meets records meant for the
// others. The permissions reader returns a plain value, not an optional, so it is only run and
// written.
void readAll(const Json& json) {
  using namespace page_share;
  roundTrips(PageShareQualityProfile::fromJson(json));
  roundTrips(PageShareSource::fromJson(json));
  roundTrips(PageShareSession::fromJson(json));
  roundTrips(PageShareCreateOptions::fromJson(json));
  roundTrips(PageShareDeviceTarget::fromJson(json));
  roundTrips(PageShareReceiverIdentity::fromJson(json));
  roundTrips(PageShareJoinResult::fromJson(json));
  roundTrips(PageSharePasswordCredential::fromJson(json));
  (void)PageSharePermissions::fromJson(json).toJson();
  // Written out by hand because `roundTrips` calls `fromJson` with the JSON alone and cannot pass
  // the endpoint.
  const auto summary = PageSharePublicSummary::fromJson(json, endpoint());
  if (summary) {
    const auto again = PageSharePublicSummary::fromJson(Json::parse(core::json::dump(summary->toJson())), endpoint());
    if (!again || core::json::dump(again->toJson()) != core::json::dump(summary->toJson())) std::abort();
  }
}

}  // namespace

int page_share_records_fuzz_input(const uint8_t* data, size_t size) {
  const auto json = page_share::parsePageShareJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!json) return 0;
  readAll(*json);
  // Records nest: the values of an object are read as records of their own too.
  if (json->is_object()) {
    // One level only: `{"a":{"width":1}}` is read whole and then as `{"width":1}`, but the 1 is
    // not read by itself.
    for (const auto& item : json->items()) readAll(item.value());
  }
  return 0;
}

// Starting near readable records spares the mutations from finding the keys by chance. Some seeds
// are odd on purpose of coverage: a 7 among the device targets, deeply nested arrays, a signed
// six-digit year.
std::vector<std::string> page_share_records_fuzz_seeds() {
  // Neighbouring literals without a comma join into one string; a comma inside a record would
  // split it into two broken seeds.
  return {
      R"({"width":1920,"height":1080,"frameRate":15,"fallbackWidth":1280,"fallbackHeight":720,"fallbackFrameRate":10})",
      R"({"type":"mainWindow","sourceWindowId":0,"basePosition":0,"capacity":64,"layoutType":7,"page":1})",
      R"({"sessionId":"AAAAAAAAAAAAAAAAAAAAAA","title":"Front","source":{"type":"mainWindow","sourceWindowId":0,)"
      R"("basePosition":0,"capacity":64,"layoutType":7,"page":1},"isPublic":true,"requiresPassword":false,)"
      R"("permissions":{"viewVideo":true,"listenDeviceAudio":true,"requestTalkToDevice":false},)"
      R"("allowPersistentAuthorization":false,"quality":{"width":1920,"height":1080,"frameRate":15,)"
      R"("fallbackWidth":1280,"fallbackHeight":720,"fallbackFrameRate":10},"createdAt":"2024-05-01T09:30:00.250",)"
      R"("status":"active","sceneTextureId":12,"receiverLimit":1,"receiverId":null,"receiverName":null,)"
      R"("pendingReceiverCount":0,"stopReason":"logout","errorMessage":null})",
      R"({"title":" Door ","isPublic":false,"requiresPassword":true,"permissions":{},"password":"secret1"})",
      R"({"targetId":"3:NVR1:2","cellIndex":3,"deviceId":"NVR1","title":"Yard","channel":2,"isNvr":true})",
      R"({"receiverId":"rrrrrrrrrrrrrrrrrrrrrr","clientInstanceId":"cccccccccccccccccccccc","displayName":"PC"})",
      R"({"status":"accepted","sessionId":"s","permissions":{"listenDeviceAudio":true},"deviceTargets":[)"
      R"({"targetId":"0:A:0","cellIndex":0,"deviceId":"A","title":"t","channel":0,"isNvr":false},7]})",
      R"({"salt":"AAAAAAAAAAAAAAAAAAAAAA","derivedKey":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA","iterations":210000})",
      R"({"senderId":"SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS","sessionId":"AAAAAAAAAAAAAAAAAAAAAA","title":"T",)"
      R"("senderDisplayName":"Alice","requiresPassword":false,"permissions":{},"layoutType":1,"page":0,)"
      R"("receiverAvailable":true,"createdAt":1714555800250})",
      R"({"a":{"width":1},"b":[[[[[[[[]]]]]]]],"createdAt":"+275760-09-13T00:00:00.000"})",
  };
}

// Defined in smoke_plan.cpp and declared here by hand, so the two signatures must be kept the
// same.
FuzzSmokePlan pageShareSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(page_share_records_fuzz, pageShareSmokePlan(page_share_records_fuzz_seeds()))
