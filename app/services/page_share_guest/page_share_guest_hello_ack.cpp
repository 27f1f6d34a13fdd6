/*
 * Parses one frame as JSON and compares its fields with what the receiver expects, with one error
 * text for a frame that is no JSON object and another for an object whose fields do not match.
 */
#include "services/page_share_guest/page_share_guest_hello_ack.h"

#include <optional>

#include "page_share/page_share_json.h"

namespace services {


page_share::PageShareResult<std::string> readPageShareGuestHelloAck(std::string_view frame, std::string_view helloId,
                                                        std::string_view expectedSenderId) {
  using Answer = page_share::PageShareResult<std::string>;
  const std::optional<page_share::Json> parsed = page_share::parsePageShareJson(frame);
  if (!parsed || !parsed->is_object()) return Answer::failure(page_share::PageShareError::format(kPageShareGuestInvalidHandshakeResponse));
  const page_share::Json& map = *parsed;
  // A field that cannot be read gives an empty optional, which is unequal to any value, so it
  // fails the comparison below just as a wrong value does.
  const std::optional<int64_t> version = page_share::json_read::intField(map, "v");
  const std::optional<std::string> type = page_share::json_read::stringField(map, "type");
  const std::optional<std::string> id = page_share::json_read::stringField(map, "id");
  const std::optional<std::string> senderId = page_share::json_read::stringField(map, "senderId");
  const std::optional<std::string> serverNonce = page_share::json_read::stringField(map, "serverNonce");
  // The nonce has no expected value: only its presence is tested, which the dereference below
  // relies on.
  if (version != 1 || type != "helloAck" || id != helloId || senderId != expectedSenderId || !serverNonce) {
    return Answer::failure(page_share::PageShareError::format(kPageShareGuestInvalidHandshakeFields));
  }
  return Answer::success(*serverNonce);
}

}  // namespace services
