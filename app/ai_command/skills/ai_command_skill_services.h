// What every skill asks first: the signed-in user and the controllers registered with
// the service locator (none while the page that owns them is not up).
#pragma once

#include "core/service_locator.h"
#include "platform/user_manager.h"

namespace ai_command {

template <typename T>
T* registeredService() {
  auto& locator = core::Locator::global();
  return locator.isRegistered<T>() ? locator.tryFind<T>() : nullptr;
}

inline bool userSignedIn() { return platform::UserManager::getInstance().currentUser() != nullptr; }

}  // namespace ai_command
