/*
 * Publishes a JSON file by writing it in full under a temporary name, then renaming it.
 */
#include "ready_file.h"

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <system_error>

namespace sim {

bool writeReadyFile(const std::filesystem::path& path, const nlohmann::json& content) {
  auto temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::out | std::ios::trunc);
    if (!out) return false;
    out << content.dump() << '\n';
    // Flushing here brings out write errors before the rename replaces the old file.
    if (!out.flush()) return false;
  }
  std::error_code error;
  // The error_code overload reports failure without throwing.
  std::filesystem::rename(temporary, path, error);
  return !error;
}

bool writeReadyFileIfAsked(const std::string& program, const std::filesystem::path& path,
                           const nlohmann::json& content) {
  // An empty path means no file was wanted and counts as success.
  if (path.empty() || writeReadyFile(path, content)) return true;
  std::cerr << program << ": cannot write " << path << '\n';
  return false;
}

}  // namespace sim
