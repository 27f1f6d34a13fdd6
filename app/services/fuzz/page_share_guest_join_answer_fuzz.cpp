// Fuzz target of the receiver's reading of a sender's answer to its join: any bytes as
// a decrypted frame. Nothing may crash; an answer names this join, keeps the target and
// name limits, an "error" carries nothing but its status, and another join id never
// reads the same message.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "page_share/page_share_json.h"
#include "page_share/page_share_receiver_records.h"
#include "services/page_share_guest/page_share_guest_join_answer.h"

namespace {

// Several seeds carry this same id, so their mutations can still get past the id check and reach
// the requirements behind it.
constexpr const char* kJoinId = "join-id-0001";

}  // namespace

// Input that is not JSON, or that the reader does not take as an answer to this join, ends early
// with 0. The requirements judge only what the reader accepted.
int page_share_guest_join_answer_fuzz_input(const uint8_t* data, size_t size) {
  // Built from pointer and length, so a zero byte in the input does not cut the frame short.
  const std::string frame(reinterpret_cast<const char*>(data), size);
  const auto message = page_share::parsePageShareJson(frame);
  if (!message) return 0;
  const auto answer = services::readPageShareGuestJoinAnswer(*message, kJoinId);
  if (!answer) return 0;
  fuzzRequire(message->is_object());
  fuzzRequire(page_share::json_read::stringField(*message, "id") == std::string(kJoinId));
  fuzzRequire(page_share::json_read::intField(*message, "v") == 1);
  // The same message is read again under a second id. A reader that ignored the id would accept
  // both and fail here.
  fuzzRequire(!services::readPageShareGuestJoinAnswer(*message, "join-id-0002"));
  fuzzRequire(answer->deviceTargets.size() <= page_share::kPageShareMaxDeviceTargets);
  if (answer->senderDisplayName) {
    fuzzRequire(!answer->senderDisplayName->empty());
    // size() counts bytes, and one character takes up to four bytes in UTF-8, hence the factor 4
    // on the name limit.
    fuzzRequire(answer->senderDisplayName->size() <= 4 * page_share::kPageShareDisplayNameMaxLength);
  }
  // The seed with code "invalid_request" also carries an accessToken, which must not come through
  // in the answer.
  if (page_share::json_read::stringField(*message, "type") == std::string("error")) {
    fuzzRequire(!answer->accessToken && !answer->permissions && answer->deviceTargets.empty());
  }
  // The session id is the one in the accepted seed, so that seed can reach this branch. Usable has
  // to imply a token and the permission to view video.
  if (services::isUsablePageShareGuestAcceptance(*answer, "session-0123456789abcdef")) {
    fuzzRequire(answer->accessToken && answer->permissions && answer->permissions->viewVideo);
  }
  return 0;
}

// One seed for each path: a full acceptance, a pending approval, two errors, an unknown status, a
// foreign join id and nested arrays that hold no message object at the top.
std::vector<std::string> page_share_guest_join_answer_fuzz_seeds() {
  return {
      R"({"v":1,"type":"joinResult","id":"join-id-0001","status":"accepted","sessionId":"session-0123456789abcdef","accessToken":"access-token-0123456789abcdef","permissions":{"viewVideo":true,"listenDeviceAudio":true},"title":"Lobby","senderDisplayName":" Desk ","layoutType":4,"isPublic":true,"requiresPassword":false,"deviceTargets":[{"targetId":"0:CAM001:0","cellIndex":0,"deviceId":"CAM001","title":"Door","channel":0,"isNvr":false}]})",
      R"({"v":1,"type":"joinDecision","id":"join-id-0001","status":"approvalRequired","sessionId":"session-0123456789abcdef"})",
      R"({"v":1,"type":"error","id":"join-id-0001","code":"rateLimited"})",
      R"({"v":1,"type":"error","id":"join-id-0001","code":"invalid_request","accessToken":"x"})",
      R"({"v":1,"type":"joinResult","id":"join-id-0001","status":"maybe"})",
      R"({"v":1,"type":"joinResult","id":"other","status":"accepted"})",
      R"([[[[{"v":1}]]]])",
  };
}

// Declared here because the macro below names it as an argument; its definition is linked in from
// another source.
FuzzSmokePlan guestJoinAnswerSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(page_share_guest_join_answer_fuzz,
                    guestJoinAnswerSmokePlan(page_share_guest_join_answer_fuzz_seeds()))
