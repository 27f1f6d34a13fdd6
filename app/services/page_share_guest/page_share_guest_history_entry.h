// One remembered page share of the receiver, and its stored JSON form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace services {

struct PageShareGuestHistoryEntry {
  std::string senderInstanceId;
  std::string sessionId;
  std::string title;                             // trimmed
  std::optional<std::string> senderDisplayName;  // trimmed
  bool requiresPassword = false;
  bool isPrivate = false;
  int64_t lastConnectedAtMs = 0;  // last successful join, milliseconds since the Unix epoch
  std::optional<std::string> inviteCode;             // credential
  std::optional<std::string> persistentAccessToken;  // credential
  bool autoConnect = false;

  // Sender id and session id joined by ":".
  std::string stableKey() const;
  // Can be joined without asking the user: no password and public, or a persistent token.
  bool isJoinable() const;

  bool operator==(const PageShareGuestHistoryEntry&) const = default;
};

// Automatic entry first, then newest first, equal times by stable key ascending.
void sortPageShareGuestHistory(std::vector<PageShareGuestHistoryEntry>& entries);

// The JSON text of the list, keys of each entry in their stored order.
std::string pageShareGuestHistoryToJson(const std::vector<PageShareGuestHistoryEntry>& entries);

struct PageShareGuestHistoryReading {
  std::vector<PageShareGuestHistoryEntry> entries;  // in stored order, at most `limit`
  std::optional<std::string> fault;                 // why reading stopped early
};
// Reads the stored JSON list: map elements that pass the entry checks, as long as fewer
// than `limit` are read; other elements are skipped. Text that is not a JSON list
// gives nothing; bad JSON or a time out of range stops with `fault` and keeps what was
// read before. The automatic flag is read as stored.
PageShareGuestHistoryReading readPageShareGuestHistory(std::string_view json, size_t limit);

}  // namespace services
