// What the receiver reads of a joined sender's pushes and audio answers, and the
// records those pushes rewrite: the device cells, the share options, the cell changes,
// an audio request and its answer, the connection and history entry after an update.
// Pure functions of their arguments; outside JSON is read by exact type.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "page_share/page_share_enums.h"
#include "page_share/page_share_json.h"
#include "page_share/page_share_receiver_records.h"
#include "page_share/page_share_source_records.h"
#include "services/page_share_guest/page_share_guest_history_entry.h"
#include "services/page_share_guest/page_share_guest_state.h"

namespace services {

// A list of at most 64 entries: the map entries that read as cells, the first of each
// target id, in the order sent. Anything else, or a longer list, gives no cells.
std::vector<page_share::PageShareDeviceTarget> readPageShareGuestDeviceTargets(const page_share::Json& value);

// "sessionUpdated": new options of the joined share.
struct PageShareGuestSessionUpdate {
  std::string sessionId;
  std::string title;  // trimmed, not blank
  page_share::PageSharePermissions permissions;
  std::optional<bool> requiresPassword;
  std::optional<bool> isPublic;
  bool allowPersistentAuthorization = false;  // exactly true
  bool hasPersistentAccessToken = false;       // the key is present
  std::optional<std::string> persistentAccessToken;  // when present and text
  std::optional<int64_t> layoutType;
  std::optional<std::vector<page_share::PageShareDeviceTarget>> deviceTargets;  // when the key is present
};
// None unless "sessionId" is text, "title" is text that is not blank and "permissions" a map.
std::optional<PageShareGuestSessionUpdate> readPageShareGuestSessionUpdate(const page_share::Json& message);

// "deviceTargetsUpdated": a new set of cells.
struct PageShareGuestDeviceTargetUpdate {
  std::string sessionId;
  int64_t layoutType = 0;
  std::vector<page_share::PageShareDeviceTarget> deviceTargets;
};
// None unless "sessionId" is text and "layoutType" an integer.
std::optional<PageShareGuestDeviceTargetUpdate> readPageShareGuestDeviceTargetUpdate(const page_share::Json& message);

// The persistent token an update leaves: the pushed one when the key is present (none
// when it is not text), else `current`.
std::optional<std::string> pageShareGuestUpdatedToken(const PageShareGuestSessionUpdate& update,
                                                      const std::optional<std::string>& current);

// The connection after an update: the new title, permissions, layout and cells (the
// current ones when the push has none), the token only when persistence is allowed.
PageShareGuestConnection pageShareGuestConnectionAfterUpdate(const PageShareGuestConnection& current,
                                                             const PageShareGuestSessionUpdate& update);

// The history entry after an update, `token` being pageShareGuestUpdatedToken's answer:
// password and privacy as pushed when bool, the title, the token only when persistence
// is allowed, the automatic join off when a password or privacy needs a token and there
// is none.
PageShareGuestHistoryEntry pageShareGuestHistoryEntryAfterUpdate(const PageShareGuestHistoryEntry& entry,
                                                                 const PageShareGuestSessionUpdate& update,
                                                                 const std::optional<std::string>& token);

// Replaces the entry of `entry`'s stable key in place and sorts; false (nothing
// changed) when the list has no such entry.
bool replacePageShareGuestHistoryEntry(std::vector<PageShareGuestHistoryEntry>& entries,
                                       const PageShareGuestHistoryEntry& entry);

// {"v": 1, "type": "audioControl", "id", "kind", "action", "targetId" (a start only)}.
page_share::OrderedJson pageShareGuestAudioControlMessage(const std::string& requestId,
                                                          page_share::PageShareAudioControlKind kind,
                                                          const page_share::PageShareDeviceTarget& target, bool start);

// "audioControlResult": the request it answers and the sender's verdict.
struct PageShareGuestAudioAnswer {
  bool approved = false;           // "approved" exactly true
  std::optional<std::string> code;  // "code" when text
};
struct PageShareGuestAudioAnswerFor {
  std::string requestId;
  PageShareGuestAudioAnswer answer;
};
// None unless "id" is text.
std::optional<PageShareGuestAudioAnswerFor> readPageShareGuestAudioAnswer(const page_share::Json& message);

// True when `targetId` is the target's, or names a cell of `cells` with the same
// audio control key (one sound source); false for none or an unknown id.
bool pageShareGuestSameSoundSource(const std::optional<std::string>& targetId,
                                   const page_share::PageShareDeviceTarget& target,
                                   const std::vector<page_share::PageShareDeviceTarget>& cells);

}  // namespace services
