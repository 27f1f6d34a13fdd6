// Fuzz target: a session description text from the other peer, of each type. A text
// taken must come back whole; a refused one names a line no longer than a line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_target.h"
#include "rtc/peer.h"

int session_description_fuzz_input(const uint8_t* data, size_t size) {
  static const char* const kTypes[] = {"offer", "answer", "pranswer", "rollback"};
  const std::string type = size > 0 ? kTypes[data[0] % 4] : "offer";
  const std::string text(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
  rtc::SdpParseError error;
  const auto description = rtc::parseSessionDescription(type, text, &error);
  if (description && (description->sdp != text || description->type != type)) std::abort();
  if (!description && error.description.empty()) std::abort();
  return 0;
}

FuzzSmokePlan sessionDescriptionSmokePlan();
CORVANE_FUZZ_TARGET(session_description_fuzz, sessionDescriptionSmokePlan())
