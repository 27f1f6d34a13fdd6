// The process's UserManager attached to a test's preferences for the guard's life,
// and detached again (as a process starts) when it ends.
#pragma once

#include <memory>

#include "platform/user_manager.h"

namespace testsupport {

class ScopedUserManager {
 public:
  ScopedUserManager() = default;
  ScopedUserManager(core::KvStore* preferences, std::shared_ptr<const core::SecretProtector> protector = nullptr) {
    attach(preferences, std::move(protector));
  }
  ~ScopedUserManager() { platform::UserManager::getInstance().attach(nullptr); }
  ScopedUserManager(const ScopedUserManager&) = delete;
  ScopedUserManager& operator=(const ScopedUserManager&) = delete;

  // Attaches other preferences (a store opened again); null detaches.
  void attach(core::KvStore* preferences, std::shared_ptr<const core::SecretProtector> protector = nullptr) {
    platform::UserManager::getInstance().attach(preferences, std::move(protector));
  }
  platform::UserManager& operator*() const { return platform::UserManager::getInstance(); }
  platform::UserManager* operator->() const { return &platform::UserManager::getInstance(); }
};

}  // namespace testsupport
