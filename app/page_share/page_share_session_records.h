// One share as the sender keeps, shows and persists it, and what creating one takes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "page_share/page_share_enums.h"
#include "page_share/page_share_json.h"
#include "page_share/page_share_source_records.h"
#include "page_share/page_share_time.h"

namespace page_share {

// A change of an optional field for copyWith: not given keeps the value, clear() removes
// it, a value replaces it.
template <typename T>
class PageShareOptionalChange {
 public:
  PageShareOptionalChange() = default;
  PageShareOptionalChange(T value) : given_(true), value_(std::move(value)) {}  // NOLINT: a change is its value
  static PageShareOptionalChange clear() {
    PageShareOptionalChange change;
    change.given_ = true;
    return change;
  }
  std::optional<T> applyTo(const std::optional<T>& current) const { return given_ ? value_ : current; }

 private:
  bool given_ = false;
  std::optional<T> value_;
};

struct PageShareSession {
  std::string sessionId;  // 16 random bytes, 22 characters
  std::string title;      // trimmed
  PageShareSource source;
  bool isPublic = false;
  bool requiresPassword = false;
  PageSharePermissions permissions;
  bool allowPersistentAuthorization = false;
  PageShareQualityProfile quality;
  PageShareTime createdAt{};
  PageShareSessionStatus status = PageShareSessionStatus::preparing;
  int64_t sceneTextureId = -1;  // -1 while preparing and after a failure
  int64_t receiverLimit = 1;
  std::optional<std::string> receiverId;
  std::optional<std::string> receiverName;
  int64_t pendingReceiverCount = 0;
  std::optional<PageShareStopReason> stopReason;
  std::optional<std::string> errorMessage;

  // What copyWith may replace; sessionId, source, quality, createdAt and receiverLimit
  // always stay.
  struct Changes {
    std::optional<std::string> title;
    std::optional<bool> isPublic;
    std::optional<bool> requiresPassword;
    std::optional<PageSharePermissions> permissions;
    std::optional<bool> allowPersistentAuthorization;
    std::optional<PageShareSessionStatus> status;
    std::optional<int64_t> sceneTextureId;
    PageShareOptionalChange<std::string> receiverId;
    PageShareOptionalChange<std::string> receiverName;
    std::optional<int64_t> pendingReceiverCount;
    PageShareOptionalChange<PageShareStopReason> stopReason;
    PageShareOptionalChange<std::string> errorMessage;
  };
  PageShareSession copyWith(const Changes& changes) const;

  // All seventeen keys, in order, absent optional fields as null.
  OrderedJson toJson() const;
  static std::optional<PageShareSession> fromJson(const Json& json);
};

// What the create dialog hands to the live page (and an extension window sends as JSON).
struct PageShareCreateOptions {
  std::string title;
  bool isPublic = false;
  bool requiresPassword = false;
  PageSharePermissions permissions;
  std::optional<std::string> password;  // kept only when requiresPassword
  bool allowPersistentAuthorization = false;

  // "title", "isPublic", "requiresPassword", "permissions", "allowPersistentAuthorization",
  // and "password" last, only when requiresPassword.
  OrderedJson toJson() const;
  // A title of 1 to 80 characters once trimmed (stored trimmed) and, when a password is
  // required, a password that keeps the password rule; none otherwise.
  static std::optional<PageShareCreateOptions> fromJson(const Json& json);
};

// The input of share creation; no JSON form.
struct PageShareCreateRequest {
  std::string title;  // untrimmed
  PageShareSource source;
  bool isPublic = false;
  bool requiresPassword = false;
  PageSharePermissions permissions;
  std::optional<std::string> password;
  bool allowPersistentAuthorization = false;
  PageShareQualityProfile quality;
};

inline constexpr std::size_t kPageShareTitleMaxLength = 80;

}  // namespace page_share
