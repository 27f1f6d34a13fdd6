// Invite codes: the text a sender hands to a receiver to find and join a share,
// "torvik-share.1.<base64url of the payload JSON>". The sender encodes; both ends decode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "page_share/page_share_error.h"
#include "page_share/page_share_json.h"

namespace page_share {

struct PageShareInvitePayload {
  static constexpr int64_t kVersion = 1;

  std::string senderInstanceId;  // "sender"
  std::string sessionId;         // "session"
  std::string inviteSecret;      // "secret"
  int64_t issuedAtEpochSeconds = 0;  // "issuedAt"
  bool requiresPassword = false;     // "password"

  // {"v": 1, "sender", "session", "secret", "issuedAt", "password"}.
  OrderedJson toJson() const;
};

class PageShareInviteCodec {
 public:
  static constexpr std::string_view kPrefix = "torvik-share";
  static constexpr std::size_t kMaxCodeLength = 2048;
  // How far ahead of this computer's clock a code may be issued.
  static constexpr int64_t kMaxFutureSeconds = 86400;

  // The code of a valid payload; a format error "invalid page share invite token" or
  // "invalid page share invite timestamp" otherwise.
  static PageShareResult<std::string> encode(const PageShareInvitePayload& payload);
  // The payload of a code (trimmed first); none for anything that is not a valid code.
  static std::optional<PageShareInvitePayload> tryDecode(std::string_view text);

  // The payload rules: tokens of at least 20 (ids) and 40 (secret) characters, an issue
  // time above 0 and at most a day ahead of core::Clock.
  static PageShareCheck validatePayload(const PageShareInvitePayload& payload);
};

}  // namespace page_share
