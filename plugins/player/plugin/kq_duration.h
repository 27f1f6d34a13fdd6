// The duration of a ".kq" recording from the time fields of its video records,
// also stored as the file's "duration" attribute.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace player {

// Whole seconds (at least 1), or none: not a ".kq" path, a missing file, or no
// video records.
std::optional<int32_t> ComputeKqFileDurationSeconds(const std::string& path);

}  // namespace player
