// The sender's plain answer to the receiver's hello, the first frame a sender sends:
// read and checked before any key agreement.
#pragma once

#include <string>
#include <string_view>

#include "page_share/page_share_error.h"

namespace services {

inline constexpr const char* kPageShareGuestInvalidHandshakeResponse = "invalid page share handshake response";
inline constexpr const char* kPageShareGuestInvalidHandshakeFields = "invalid page share handshake response fields";

// The map must be {"v": 1, "type": "helloAck", "id": helloId, "senderId":
// expectedSenderId, "serverNonce": text}. Gives the server nonce, or the error that fails
// the handshake.
page_share::PageShareResult<std::string> readPageShareGuestHelloAck(std::string_view frame, std::string_view helloId,
                                                                    std::string_view expectedSenderId);

}  // namespace services
