// The page-share receiver's identity: its client instance id and display name, kept in
// the settings box of the process kind (the main window's, or the standalone
// receiver's own in "page_share_receiver"), and the random tokens it names itself by.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <QString>

namespace core {
class KvStore;
}

namespace services {

inline constexpr const char* kPageShareGuestClientInstanceIdKey = "page_share_guest_client_instance_id";
inline constexpr const char* kPageShareGuestDisplayNameKey = "page_share_guest_display_name";
inline constexpr int kPageShareGuestDisplayNameMaxLength = 64;  // UTF-16 code units

struct PageShareGuestIdentity {
  std::string clientInstanceId;
  QString displayName;
};

// `bytes` secure random bytes in base64url without padding (9 → 12 characters, 16 → 22);
// empty when the random generator fails.
std::string createPageShareGuestToken(size_t bytes);
// 20 to 128 characters of letters, digits, "_" and "-".
bool isPageShareGuestToken(std::string_view text);
// The stored name trimmed, when it holds 1 to 64 characters after trimming.
std::optional<QString> readPageShareGuestDisplayName(std::string_view stored);
// The host name trimmed, else the translated "Linux receiver" text; cut to 64 characters.
QString defaultPageShareGuestDisplayName(const QString& hostName);

// Reads the identity from `box`; a missing or unusable value is replaced (a new 16-byte
// token, the default name for `hostName`) and stored. A value the box refuses to store
// is still used for this run and logged.
PageShareGuestIdentity loadPageShareGuestIdentity(core::KvStore& box, const QString& hostName);

}  // namespace services
