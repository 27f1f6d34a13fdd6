#include "device/support_device/support_base.h"

namespace device {

std::string LocalizedText::get(const std::string& language) const {
  if (_cache && _cache->first == language) return _cache->second.value_or("");
  if (!_locales) return _default.value_or("");
  const auto found = _locales->find(language);
  _cache.emplace(language, found != _locales->end() ? std::optional<std::string>(found->second) : _default);
  return _cache->second.value_or("");
}

}  // namespace device
