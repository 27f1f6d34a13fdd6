// Names that come from outside (device ids, record and file names) become path
// components only when they cannot leave their folder.
#pragma once

#include <string_view>

namespace media {

// Not empty, not "." or "..", no "/", "\" or NUL, at most 255 bytes.
bool IsSafePathComponent(std::string_view name);

}  // namespace media
