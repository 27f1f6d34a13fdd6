/*
 * Pure string checks on names and paths that never touch the file system.
 */
#include "media/path_component.h"

#include <cctype>

namespace media {

bool IsSafePathComponent(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool HasKqSuffix(std::string_view path) {
  if (path.size() < 3) return false;
  const std::string_view tail = path.substr(path.size() - 3);
  return tail[0] == '.' && std::tolower(static_cast<unsigned char>(tail[1])) == 'k' &&
         std::tolower(static_cast<unsigned char>(tail[2])) == 'q';
}

}  // namespace media
