// The file a simulator writes once it listens, so that a starter knows where.
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace sim {

// Writes the JSON object to a temporary file beside path and renames it into place,
// so a reader never sees a half-written file.
[[nodiscard]] bool writeReadyFile(const std::filesystem::path& path, const nlohmann::json& content);

// Writes the ready file when a path was given. False, after telling standard error
// under the program's name, when it cannot be written.
[[nodiscard]] bool writeReadyFileIfAsked(const std::string& program, const std::filesystem::path& path,
                           const nlohmann::json& content);

}  // namespace sim
