// The sender's share history of one user in the main window's settings box: its key,
// the stored JSON (each share's record plus its restart configuration, the receivers'
// persistent tokens protected by the process's SecretProtector), and reading it back
// with running shares turned into shares stopped by the exit. The box is never opened
// or closed here; without it nothing is read or written.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "page_share/page_share_session_runtime.h"

namespace core {
class KvStore;
class SecretProtector;
}  // namespace core

namespace page_share {

inline constexpr const char* kPageShareHistoryKeyPrefix = "page_share_sender_session_history_user_";
inline constexpr const char* kPageShareOldHistoryKey = "page_share_sender_session_history";

class PageShareSessionHistory {
 public:
  struct Needs {
    std::function<core::KvStore*()> settingsBox;
    std::function<std::shared_ptr<const core::SecretProtector>()> protector;
  };
  struct Loaded {
    std::vector<PageShareSession> sessions;
    std::map<std::string, PageShareRestartConfig> restartConfigs;
  };

  PageShareSessionHistory() = default;
  explicit PageShareSessionHistory(Needs needs) : needs_(std::move(needs)) {}

  // A user id as text, trimmed; none when empty or "null".
  static std::optional<std::string> normalizeUserId(const std::string& id);
  // "page_share_sender_session_history_user_" and the id's unpadded base64url.
  static std::string keyFor(const std::string& userId);

  // The whole list as stored (tokens protected; left out without a protector).
  std::string encode(const std::vector<PageShareSession>& sessions,
                     const std::map<std::string, PageShareRestartConfig>& restartConfigs) const;
  // Puts `text` under `key`; false when the box is not open or the write failed.
  bool write(const std::string& key, const std::string& text) const;
  // The user's history; running shares come back stopped by the exit.
  Loaded load(const std::string& key) const;
  // Drops the single key of older versions.
  void removeOldKey() const;

  static std::optional<PageShareRestartConfig> restartConfigFromJson(const Json& json,
                                                                     const core::SecretProtector* protector);

 private:
  core::KvStore* box() const { return needs_.settingsBox ? needs_.settingsBox() : nullptr; }
  std::shared_ptr<const core::SecretProtector> protector() const {
    return needs_.protector ? needs_.protector() : nullptr;
  }

  Needs needs_;
};

}  // namespace page_share
