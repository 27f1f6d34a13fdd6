#include "process_temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {
namespace {

std::string& folder() {
  static std::string* path = new std::string();  // outlives every static destructor
  return *path;
}

}  // namespace

void useProcessTempFolder() {
  if (!folder().empty()) return;
  const char* parent = std::getenv("TMPDIR");
  std::string pattern = std::string(parent != nullptr && *parent != '\0' ? parent : "/tmp") + "/ct-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return;
  folder() = pattern;
  ::setenv("TMPDIR", pattern.c_str(), 1);
  std::atexit(removeProcessTempFolder);
}

void removeProcessTempFolder() {
  if (folder().empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder(), ignored);
  folder().clear();
}

}  // namespace testsupport
