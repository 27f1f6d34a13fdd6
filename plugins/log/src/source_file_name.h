// The part of a source path after its last "/", as log heads show it.
#pragma once

namespace kq_log {

constexpr const char* SourceFileName(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/') name = p + 1;
  }
  return name;
}

}  // namespace kq_log
