// Fuzz target of the receiver's connection-history reader: any bytes as the stored
// text. Nothing may crash; what is read keeps the entry rules and the limit, and
// writing it and reading it again gives the same entries.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <QString>

#include "fuzz_target.h"
#include "services/page_share_guest/page_share_guest_history_entry.h"
#include "services/page_share_guest/page_share_guest_identity.h"

namespace {

constexpr size_t kLimit = 40;

}  // namespace

int page_share_guest_history_fuzz_input(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto reading = services::readPageShareGuestHistory(text, kLimit);
  fuzzRequire(reading.entries.size() <= kLimit);
  for (const auto& entry : reading.entries) {
    fuzzRequire(entry.senderInstanceId.size() >= 20 && entry.sessionId.size() >= 20);
    fuzzRequire(!QString::fromStdString(entry.title).trimmed().isEmpty());
    fuzzRequire(!entry.persistentAccessToken || services::isPageShareGuestToken(*entry.persistentAccessToken));
  }
  const auto again = services::readPageShareGuestHistory(services::pageShareGuestHistoryToJson(reading.entries), kLimit);
  fuzzRequire(!again.fault && again.entries == reading.entries);
  return 0;
}

std::vector<std::string> page_share_guest_history_fuzz_seeds() {
  return {
      R"([{"senderInstanceId":"sender-0123456789abcdef","sessionId":"session-0123456789abcdef","title":" Hall ","senderDisplayName":"Desk","requiresPassword":false,"isPrivate":true,"lastConnectedAt":1766246400000,"inviteCode":"CODE","persistentAccessToken":"token_0123456789abcdefgh","autoConnect":true}])",
      R"([{"senderInstanceId":"sender-0123456789abcdef","sessionId":"session-0123456789abcdef","title":"x","requiresPassword":true,"isPrivate":false,"lastConnectedAt":-1,"autoConnect":"true"},1,null])",
      R"([{"lastConnectedAt":18446744073709551615}])",
      R"([[[[[]]]]])",
      R"({"senderInstanceId":""})",
  };
}

FuzzSmokePlan guestHistorySmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(page_share_guest_history_fuzz, guestHistorySmokePlan(page_share_guest_history_fuzz_seeds()))
