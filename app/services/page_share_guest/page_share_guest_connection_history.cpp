#include "services/page_share_guest/page_share_guest_connection_history.h"

#include <algorithm>

#include "core/clock.h"
#include "core/kv_store.h"
#include "core/secret_protector.h"
#include "logging/kq_log.h"
#include "services/page_share_guest/page_share_guest_active_share_reader.h"

namespace services {

namespace {

void warnNotStored(const std::string& why) { KQLog::warn("保存分页分享接入历史失败: " + why); }

}  // namespace

PageShareGuestConnectionHistory::PageShareGuestConnectionHistory(core::KvStore& box,
                                                                 std::shared_ptr<const core::SecretProtector> protector)
    : box_(box), protector_(std::move(protector)) {}

void PageShareGuestConnectionHistory::load() {
  entries_.clear();
  const auto stored = box_.getString(kPageShareGuestConnectionHistoryKey);
  if (!stored || stored->empty()) return;
  std::string json;
  if (!core::SecretProtector::isProtected(*stored)) {
    json = *stored;  // written before the history was protected: protected at the next write
  } else {
    auto plain = protector_ ? protector_->unprotect(*stored).value : std::nullopt;
    if (!plain) {
      KQLog::warn("读取分页分享接入历史失败: stored value cannot be unprotected");
      return;
    }
    json = std::move(*plain);
  }
  auto reading = readPageShareGuestHistory(json, kPageShareGuestHistoryLimit);
  if (reading.fault) KQLog::warn("读取分页分享接入历史失败: " + *reading.fault);
  bool automaticKept = false;
  for (auto& entry : reading.entries) {
    const bool keep = entry.autoConnect && !automaticKept && entry.isJoinable();
    entry.autoConnect = keep;
    automaticKept = automaticKept || keep;
  }
  entries_ = std::move(reading.entries);
  sortPageShareGuestHistory(entries_);
}

bool PageShareGuestConnectionHistory::record(const PageShareGuestJoinRecord& join) {
  PageShareGuestHistoryEntry entry;
  entry.senderInstanceId = join.senderInstanceId;
  entry.sessionId = join.sessionId;
  const std::string key = entry.stableKey();
  const auto previousAt = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.stableKey() == key; });
  const std::optional<PageShareGuestHistoryEntry> previous =
      previousAt == entries_.end() ? std::nullopt : std::optional(*previousAt);
  std::erase_if(entries_, [&](const auto& e) { return e.stableKey() == key; });

  entry.title = join.title;
  entry.senderDisplayName = join.senderDisplayName ? join.senderDisplayName : previous ? previous->senderDisplayName : std::nullopt;
  entry.requiresPassword = join.requiresPassword;
  entry.isPrivate = join.isPrivate;
  entry.lastConnectedAtMs = core::Clock::instance().nowMsSinceEpoch();
  entry.inviteCode = join.inviteCode ? join.inviteCode : previous ? previous->inviteCode : std::nullopt;
  entry.persistentAccessToken = join.persistentAccessToken ? join.persistentAccessToken
                                : previous                 ? previous->persistentAccessToken
                                                           : std::nullopt;
  const bool needsCredential = join.requiresPassword || join.isPrivate;
  const bool anyToken = join.persistentAccessToken || (previous && previous->persistentAccessToken);
  entry.autoConnect = previous && previous->autoConnect && (!needsCredential || anyToken);

  entries_.insert(entries_.begin(), std::move(entry));
  sortPageShareGuestHistory(entries_);
  if (entries_.size() > kPageShareGuestHistoryLimit) entries_.resize(kPageShareGuestHistoryLimit);
  return persist();
}

bool PageShareGuestConnectionHistory::remove(const std::string& stableKey) {
  std::erase_if(entries_, [&](const auto& e) { return e.stableKey() == stableKey; });
  return persist();
}

bool PageShareGuestConnectionHistory::replace(const PageShareGuestHistoryEntry& entry) {
  if (!replacePageShareGuestHistoryEntry(entries_, entry)) return false;
  return persist();
}

bool PageShareGuestConnectionHistory::setAutoConnect(const std::string& stableKey, bool enabled) {
  const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.stableKey() == stableKey; });
  if (enabled && (found == entries_.end() || !found->isJoinable())) return false;
  for (auto& entry : entries_) entry.autoConnect = enabled && entry.stableKey() == stableKey;
  sortPageShareGuestHistory(entries_);
  persist();
  return true;
}

std::optional<PageShareGuestHistoryEntry> PageShareGuestConnectionHistory::autoConnectEntry() const {
  for (const auto& entry : entries_) {
    if (entry.autoConnect && entry.isJoinable()) return entry;
  }
  return std::nullopt;
}

bool PageShareGuestConnectionHistory::persist() {
  if (!protector_) {
    warnNotStored("no secret protector");
    return false;
  }
  const size_t count = std::min(entries_.size(), kPageShareGuestHistoryLimit);
  const std::vector<PageShareGuestHistoryEntry> stored(entries_.begin(), entries_.begin() + static_cast<ptrdiff_t>(count));
  const auto protectedText = protector_->protect(pageShareGuestHistoryToJson(stored));
  if (!protectedText) {
    warnNotStored("no random nonce");
    return false;
  }
  if (!box_.set(kPageShareGuestConnectionHistoryKey, *protectedText)) {
    warnNotStored("settings box refused the write");
    return false;
  }
  return true;
}

}  // namespace services
