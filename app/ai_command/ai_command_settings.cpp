#include "ai_command/ai_command_settings.h"

#include <exception>
#include <stdexcept>

#include "ai_command/ai_command_environment.h"
#include "ai_command/ai_command_request.h"
#include "core/kv_store.h"

namespace ai_command {

bool AiCommandSettings::isSupported() {
  const auto& environment = AiCommandEnvironment::current();
  return environment.brandEnabled && environment.brandEnabled();
}

std::optional<std::string> AiCommandSettings::currentUserId() {
  try {
    const auto& environment = AiCommandEnvironment::current();
    const std::optional<int64_t> id = environment.userId ? environment.userId() : std::nullopt;
    const std::string text = trimmed(id ? std::to_string(*id) : std::string());
    if (text.empty() || text == "null") return std::nullopt;
    return text;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool AiCommandSettings::isEnabled() {
  if (!isSupported()) return false;
  const auto id = currentUserId();
  if (!id) return false;
  try {
    core::KvStore* box = AiCommandEnvironment::current().settingsBox();
    if (!box) return false;
    return box->getBool(kUserKeyPrefix + *id).value_or(false);
  } catch (const std::exception&) {
    return false;
  }
}

void AiCommandSettings::setEnabled(bool value) {
  core::KvStore* box = AiCommandEnvironment::current().settingsBox();
  if (!box) throw std::runtime_error("the settings box is not open");
  if (!box->remove(kOldKey)) throw std::runtime_error("the settings box cannot be written");
  if (const auto id = currentUserId()) {
    // KvStore writes through to the disk: a stored value is flushed.
    if (!box->set(kUserKeyPrefix + *id, core::KvValue(value && isSupported()))) {
      throw std::runtime_error("the settings box cannot be written");
    }
  }
}

}  // namespace ai_command
