// Fuzz target: any bytes as the live drag payload a drop carries. Reading never throws
// or crashes; a payload that reads writes JSON that reads back to the same payload.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "pages/app_video_preview/live_preview_drag_payload.h"

int live_drag_payload_fuzz_input(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto payload = pages::LivePreviewDragPayload::fromJson(bytes);
  if (payload) {
    const auto again = pages::LivePreviewDragPayload::fromJson(payload->toJson());
    if (!again || !(*again == *payload)) std::abort();
  }
  return 0;
}

std::vector<std::string> live_drag_payload_fuzz_seeds() {
  return {R"({"deviceId":"CAM1","label":"Door","includeRemainingChannels":false,"isNvr":false})",
          R"({"deviceId":"NVR1","label":"03-Yard","channel":2,"includeRemainingChannels":true,"isNvr":true})",
          R"({"deviceId":"NVR1","label":"x","channel":2.5})",
          R"({"deviceId":"","label":"x"})",
          R"({"deviceId":"A","label":"b","channel":-1,"isNvr":"true"})",
          R"([[[[[[[[[[{"deviceId":"A"}]]]]]]]]]])",
          "{\"deviceId\":\"\xff\",\"label\":\"\"}"};
}

FuzzSmokePlan pagesSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(live_drag_payload_fuzz, pagesSmokePlan(live_drag_payload_fuzz_seeds()))
