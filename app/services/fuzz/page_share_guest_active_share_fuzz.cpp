// Fuzz target of what the receiver reads of a joined sender's pushes: any bytes as a
// "sessionUpdated", a "deviceTargetsUpdated" and an "audioControlResult", and as a bare
// cell list. Nothing may crash; a cell list holds at most 64 cells, each target id once;
// an update's title is trimmed and not blank; a connection keeps a token only when
// persistence is allowed, and a history entry turned private without a token is not
// joined automatically.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "page_share/page_share_text.h"
#include "services/page_share_guest/page_share_guest_active_share_reader.h"

namespace {

void requireCells(const std::vector<page_share::PageShareDeviceTarget>& cells) {
  fuzzRequire(cells.size() <= page_share::kPageShareMaxDeviceTargets);
  std::set<std::string> ids;
  for (const auto& cell : cells) fuzzRequire(ids.insert(cell.targetId()).second);
}

}  // namespace

int page_share_guest_active_share_fuzz_input(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto message = page_share::parsePageShareJson(text);
  if (!message) return 0;
  requireCells(services::readPageShareGuestDeviceTargets(*message));

  if (const auto update = services::readPageShareGuestSessionUpdate(*message)) {
    fuzzRequire(!update->title.empty() && page_share::trimWhiteSpace(update->title) == update->title);
    if (update->deviceTargets) requireCells(*update->deviceTargets);
    services::PageShareGuestConnection connection;
    connection.persistentAccessToken = "persistent-token-current";
    const auto next = services::pageShareGuestConnectionAfterUpdate(connection, *update);
    fuzzRequire(update->allowPersistentAuthorization || !next.persistentAccessToken);
    fuzzRequire(next.sessionId == connection.sessionId && next.accessToken == connection.accessToken);

    services::PageShareGuestHistoryEntry entry;
    entry.autoConnect = true;
    const auto token = services::pageShareGuestUpdatedToken(*update, std::nullopt);
    const auto replaced = services::pageShareGuestHistoryEntryAfterUpdate(entry, *update, token);
    fuzzRequire(!replaced.autoConnect || token || (!replaced.isPrivate && !replaced.requiresPassword));
  }
  if (const auto update = services::readPageShareGuestDeviceTargetUpdate(*message)) requireCells(update->deviceTargets);
  if (const auto answer = services::readPageShareGuestAudioAnswer(*message)) {
    fuzzRequire(!answer->answer.approved || message->at("approved") == true);
  }
  return 0;
}

std::vector<std::string> page_share_guest_active_share_fuzz_seeds() {
  const std::string cell = R"({"targetId":"3:CAM-A:0","cellIndex":3,"deviceId":"CAM-A","title":" Door ","channel":0,"isNvr":false})";
  const std::string nvr = R"({"targetId":"4:NVR-1:2","cellIndex":4,"deviceId":"NVR-1","title":"Gate","channel":2,"isNvr":true})";
  return {
      R"({"type":"sessionUpdated","sessionId":"s1","title":" Lobby ","permissions":{"listenDeviceAudio":true,)"
      R"("requestTalkToDevice":false},"requiresPassword":true,"isPublic":false,"allowPersistentAuthorization":true,)"
      R"("layoutType":4,"persistentAccessToken":"tok","deviceTargets":[)" + cell + "," + nvr + "," + cell + "]}",
      R"({"type":"deviceTargetsUpdated","sessionId":"s1","layoutType":1,"deviceTargets":[)" + nvr + ",7,null]}",
      R"({"type":"audioControlResult","id":"abcdefghijkl","approved":false,"code":"rejected"})",
      "[" + cell + "," + nvr + "]",
  };
}

FuzzSmokePlan guestActiveShareSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(page_share_guest_active_share_fuzz,
                    guestActiveShareSmokePlan(page_share_guest_active_share_fuzz_seeds()))
