// Whether the receiver's automatic join must wait for the sign-in: the first remembered
// account of the account provider signs in automatically.
#pragma once

#include <qcorotask.h>

namespace core {
class KvStore;
}
namespace model {
class IUserProvider;
}

namespace services {

inline constexpr const char* kPageShareGuestAutoLoginKeyPrefix = "tolmek_PC-RUVO_isAutoLogin_";

// True exactly when `provider` is given (the receiver process has none), its first
// remembered account has a name, and `preferences` holds true under the auto-login key
// of that name. A fault is logged and gives false.
QCoro::Task<bool> pageShareGuestAutoConnectSuppressed(model::IUserProvider* provider, const core::KvStore* preferences);

}  // namespace services
