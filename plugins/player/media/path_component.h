// Names that come from outside (device ids, record and file names) become path
// components only when they cannot leave their folder.
#pragma once

#include <string_view>

namespace media {

// Not empty, not "." or "..", no "/", "\" or NUL, at most 255 bytes.
bool IsSafePathComponent(std::string_view name);
// The path ends in ".kq" (any case): a recording in our own format.
bool HasKqSuffix(std::string_view path);

}  // namespace media
