#include <QCoroTask>

#include "cloud_api/app_joyinside/joy_ai_credentials.h"

namespace cloud_api::joy {

QCoro::Task<void> MemoryTokenStore::writeCredentials(JoyAiCredentials credentials) {
  credentials_ = std::move(credentials);
  co_return;
}

QCoro::Task<std::optional<JoyAiCredentials>> MemoryTokenStore::readCredentials() const {
  std::optional<JoyAiCredentials> held = credentials_;
  co_return held;
}

QCoro::Task<void> MemoryTokenStore::clear() {
  credentials_.reset();
  co_return;
}

}  // namespace cloud_api::joy
