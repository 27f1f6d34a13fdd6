#include "device/support_device/support_base.h"

namespace device {

std::string LocalizedText::get(const std::string& language) const {
  if (cache_ && cache_->first == language) return cache_->second.value_or("");
  if (!locales_) return default_.value_or("");
  const auto found = locales_->find(language);
  cache_.emplace(language, found != locales_->end() ? std::optional<std::string>(found->second) : default_);
  return cache_->second.value_or("");
}

}  // namespace device
