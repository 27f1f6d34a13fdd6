/*
 * Finds the version inside an NVR's soft version text and tells by prefix whether a camera version
 * has the slow bar.
 */
#include "model/providers/settings/firmware_versions.h"

#include <array>
#include <string_view>

namespace model::settings {

namespace firmware_versions {
constexpr std::array<std::string_view, 9> kSlowTickPrefixes{"71.603.518", "71.38.527", "71.39.527",
                                                            "29.36.527",  "29.37.527", "29.38.527",
                                                            "29.39.527",  "29.613.527", "29.603.527"};
}  // namespace firmware_versions

std::optional<std::string> nvrVersionOf(const std::string& softVersion) {
  // A "V" without a digit after it is passed over: in "NVR_V1.0.2_20240101" the one at 1 precedes
  // "R", the one at 4 precedes "1", so characters 5 to 9 are returned.
  for (size_t at = softVersion.find('V'); at != std::string::npos; at = softVersion.find('V', at + 1)) {
    if (at + 1 < softVersion.size() && softVersion[at + 1] >= '0' && softVersion[at + 1] <= '9') {
      const auto begin = at + 1;
      const auto end = softVersion.find('_', begin);
      return softVersion.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    }
  }
  return std::nullopt;
}

bool isSlowTickVersion(const std::optional<std::string>& version) {
  if (!version) return false;
  for (const auto prefix : firmware_versions::kSlowTickPrefixes) {
    if (version->starts_with(prefix)) return true;
  }
  return false;
}

}  // namespace model::settings
