#include "services/page_share_guest/page_share_guest_active_share_reader.h"

#include <algorithm>
#include <set>

#include "page_share/page_share_text.h"

namespace services {

using page_share::Json;
using page_share::OrderedJson;
using page_share::PageShareDeviceTarget;
namespace json_read = page_share::json_read;

std::vector<PageShareDeviceTarget> readPageShareGuestDeviceTargets(const Json& value) {
  std::vector<PageShareDeviceTarget> cells;
  if (!value.is_array() || value.size() > page_share::kPageShareMaxDeviceTargets) return cells;
  std::set<std::string> seen;
  for (const Json& entry : value) {
    if (!entry.is_object()) continue;
    auto cell = PageShareDeviceTarget::fromJson(entry);
    if (!cell || !seen.insert(cell->targetId()).second) continue;
    cells.push_back(std::move(*cell));
  }
  return cells;
}

std::optional<PageShareGuestSessionUpdate> readPageShareGuestSessionUpdate(const Json& message) {
  auto sessionId = json_read::stringField(message, "sessionId");
  const auto title = json_read::stringField(message, "title");
  const Json* permissions = json_read::objectField(message, "permissions");
  if (!sessionId || !title || !permissions) return std::nullopt;
  std::string trimmedTitle = page_share::trimWhiteSpace(*title);
  if (trimmedTitle.empty()) return std::nullopt;

  PageShareGuestSessionUpdate update;
  update.sessionId = std::move(*sessionId);
  update.title = std::move(trimmedTitle);
  update.permissions = page_share::PageSharePermissions::fromJson(*permissions);
  update.requiresPassword = json_read::boolField(message, "requiresPassword");
  update.isPublic = json_read::boolField(message, "isPublic");
  update.allowPersistentAuthorization = json_read::isExactlyTrue(message, "allowPersistentAuthorization");
  update.hasPersistentAccessToken = message.contains("persistentAccessToken");
  update.persistentAccessToken = json_read::stringField(message, "persistentAccessToken");
  update.layoutType = json_read::intField(message, "layoutType");
  if (const auto found = message.find("deviceTargets"); found != message.end())
    update.deviceTargets = readPageShareGuestDeviceTargets(*found);
  return update;
}

std::optional<PageShareGuestDeviceTargetUpdate> readPageShareGuestDeviceTargetUpdate(const Json& message) {
  auto sessionId = json_read::stringField(message, "sessionId");
  const auto layoutType = json_read::intField(message, "layoutType");
  if (!sessionId || !layoutType) return std::nullopt;
  PageShareGuestDeviceTargetUpdate update{std::move(*sessionId), *layoutType, {}};
  if (const auto found = message.find("deviceTargets"); found != message.end())
    update.deviceTargets = readPageShareGuestDeviceTargets(*found);
  return update;
}

std::optional<std::string> pageShareGuestUpdatedToken(const PageShareGuestSessionUpdate& update,
                                                      const std::optional<std::string>& current) {
  return update.hasPersistentAccessToken ? update.persistentAccessToken : current;
}

PageShareGuestConnection pageShareGuestConnectionAfterUpdate(const PageShareGuestConnection& current,
                                                             const PageShareGuestSessionUpdate& update) {
  PageShareGuestConnection next = current;
  const auto token = pageShareGuestUpdatedToken(update, current.persistentAccessToken);
  next.title = update.title;
  next.permissions = update.permissions;
  if (update.layoutType) next.layoutType = *update.layoutType;
  if (update.deviceTargets) next.deviceTargets = *update.deviceTargets;
  next.persistentAccessToken = update.allowPersistentAuthorization ? token : std::nullopt;
  return next;
}

PageShareGuestHistoryEntry pageShareGuestHistoryEntryAfterUpdate(const PageShareGuestHistoryEntry& entry,
                                                                 const PageShareGuestSessionUpdate& update,
                                                                 const std::optional<std::string>& token) {
  PageShareGuestHistoryEntry next = entry;
  next.requiresPassword = update.requiresPassword.value_or(entry.requiresPassword);
  next.isPrivate = update.isPublic ? !*update.isPublic : entry.isPrivate;
  next.title = update.title;
  next.persistentAccessToken = update.allowPersistentAuthorization ? token : std::nullopt;
  if ((next.requiresPassword || next.isPrivate) && !token) next.autoConnect = false;
  return next;
}

bool replacePageShareGuestHistoryEntry(std::vector<PageShareGuestHistoryEntry>& entries,
                                       const PageShareGuestHistoryEntry& entry) {
  const std::string key = entry.stableKey();
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.stableKey() == key; });
  if (found == entries.end()) return false;
  *found = entry;
  sortPageShareGuestHistory(entries);
  return true;
}

OrderedJson pageShareGuestAudioControlMessage(const std::string& requestId, page_share::PageShareAudioControlKind kind,
                                              const PageShareDeviceTarget& target, bool start) {
  OrderedJson message;
  message["v"] = 1;
  message["type"] = "audioControl";
  message["id"] = requestId;
  message["kind"] = std::string(page_share::pageShareEnumName(kind));
  message["action"] = start ? "start" : "stop";
  if (start) message["targetId"] = target.targetId();
  return message;
}

std::optional<PageShareGuestAudioAnswerFor> readPageShareGuestAudioAnswer(const Json& message) {
  auto requestId = json_read::stringField(message, "id");
  if (!requestId) return std::nullopt;
  return PageShareGuestAudioAnswerFor{
      std::move(*requestId),
      {json_read::isExactlyTrue(message, "approved"), json_read::stringField(message, "code")}};
}

bool pageShareGuestSameSoundSource(const std::optional<std::string>& targetId, const PageShareDeviceTarget& target,
                                   const std::vector<PageShareDeviceTarget>& cells) {
  if (!targetId) return false;
  if (*targetId == target.targetId()) return true;
  const auto cell = std::find_if(cells.begin(), cells.end(), [&](const auto& c) { return c.targetId() == *targetId; });
  return cell != cells.end() && cell->audioControlKey() == target.audioControlKey();
}

}  // namespace services
