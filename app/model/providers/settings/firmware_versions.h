// Reading firmware version texts: the version inside an NVR's soft version and the
// camera versions whose upgrade bar is slow. Reads outside texts; fuzzed (fuzz/).
#pragma once

#include <optional>
#include <string>

namespace model::settings {

// The version text inside an NVR's soft version: the part after the first "V" that a
// digit follows, up to the next "_" ("NVR_V1.0.2_20240101" -> "1.0.2"). None without one.
std::optional<std::string> nvrVersionOf(const std::string& softVersion);

// A camera version whose upgrade bar ticks every 5 s by 1.
bool isSlowTickVersion(const std::optional<std::string>& version);

}  // namespace model::settings
