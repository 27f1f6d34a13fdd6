// The receiver's connection history: at most 40 remembered shares in the settings box,
// stored protected for the user since invite codes and persistent tokens are
// credentials, with at most one entry joined automatically.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/page_share_guest/page_share_guest_history_entry.h"

namespace core {
class KvStore;
class SecretProtector;
}  // namespace core

namespace services {

inline constexpr const char* kPageShareGuestConnectionHistoryKey = "page_share_guest_connection_history";
inline constexpr size_t kPageShareGuestHistoryLimit = 40;

// What an accepted join tells the history.
struct PageShareGuestJoinRecord {
  std::string senderInstanceId;
  std::string sessionId;
  std::string title;
  std::optional<std::string> senderDisplayName;
  std::optional<std::string> persistentAccessToken;  // the connection's
  std::optional<std::string> inviteCode;              // the one the join used
  bool isPrivate = false;
  bool requiresPassword = false;
};

class PageShareGuestConnectionHistory {
 public:
  // `protector` null: nothing is stored, and only a plain stored text can be read.
  PageShareGuestConnectionHistory(core::KvStore& box, std::shared_ptr<const core::SecretProtector> protector);

  // In display order.
  const std::vector<PageShareGuestHistoryEntry>& entries() const { return entries_; }

  // Reads the box: the first 40 readable entries, only the first automatic joinable one
  // kept automatic, sorted. Faults are logged; what was read before stays.
  void load();

  // After an accepted join that is not a reconnection (the time from core::Clock).
  bool record(const PageShareGuestJoinRecord& join);
  // Removes every entry with the key and stores.
  bool remove(const std::string& stableKey);
  // Replaces the entry of `entry`'s key in place, sorts and stores; false when there is
  // no such entry (nothing stored) or the store failed.
  bool replace(const PageShareGuestHistoryEntry& entry);
  // Turns the automatic join on for the key and off for every other entry, or off for
  // all. Enabling a missing or not joinable entry returns false and stores nothing.
  bool setAutoConnect(const std::string& stableKey, bool enabled);
  // The first automatic joinable entry in display order.
  std::optional<PageShareGuestHistoryEntry> autoConnectEntry() const;

 private:
  // The first 40 entries as protected text, written through; false when not stored.
  bool persist();

  core::KvStore& box_;
  std::shared_ptr<const core::SecretProtector> protector_;
  std::vector<PageShareGuestHistoryEntry> entries_;
};

}  // namespace services
