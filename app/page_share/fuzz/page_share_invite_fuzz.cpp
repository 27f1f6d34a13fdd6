// Fuzz target: any bytes as an invite code. Decoding never throws or crashes; a code that
// decodes encodes again to a code that decodes to the same payload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_target.h"
#include "page_share/page_share_base64.h"
#include "page_share/page_share_invite_code.h"

// Aborting is how a broken property is reported to the fuzzer; a refused code is an ordinary
// result and returns early.
int page_share_invite_fuzz_input(const uint8_t* data, size_t size) {
  using page_share::PageShareInviteCodec;
  const auto payload = PageShareInviteCodec::tryDecode(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!payload) return 0;
  const auto code = PageShareInviteCodec::encode(*payload);
  if (!code) std::abort();
  const auto again = PageShareInviteCodec::tryDecode(*code.value);
  // Payloads are compared field by field, not the code texts: the input may carry surrounding
  // spaces or another letter case, which encoding does not reproduce. A field added to the payload
  // has to be added here as well.
  if (!again || again->senderInstanceId != payload->senderInstanceId || again->sessionId != payload->sessionId ||
      again->inviteSecret != payload->inviteSecret || again->issuedAtEpochSeconds != payload->issuedAtEpochSeconds ||
      again->requiresPassword != payload->requiresPassword) {
    std::abort();
  }
  return 0;
}

// The seeds vary one aspect each: a plain code, surrounding whitespace, the number and flag given
// as texts, a prefix in capitals, and a different version with an extra part.
std::vector<std::string> page_share_invite_fuzz_seeds() {
  const auto code = [](const std::string& json) { return "torvik-share.1." + page_share::encodeBase64Url(json); };
  const std::string sender(43, 'S');
  const std::string session(22, 'i');
  const std::string secret(43, 'x');
  const std::string fields = R"("sender":")" + sender + R"(","session":")" + session + R"(","secret":")" + secret + "\"";
  return {
      code(R"({"v":1,)" + fields + R"(,"issuedAt":1714555800,"password":true})"),
      "  " + code(R"({"v":1,)" + fields + R"(,"issuedAt":1,"password":false})") + "\n",
      code(R"({"v":1,)" + fields + R"(,"issuedAt":"1","password":"false"})"),
      "TORVIK-SHARE.1.e30",
      "torvik-share.2.e30.x",
  };
}

FuzzSmokePlan pageShareSmokePlan(const std::vector<std::string>& seeds);
// The smoke plan is built from the same seeds.
CORVANE_FUZZ_TARGET(page_share_invite_fuzz, pageShareSmokePlan(page_share_invite_fuzz_seeds()))
