// Where a P2P log file named over the method channel may live: only directly in
// the log folder, the folder "KQLog" of the app-data folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace kq_log {

// "KQLog" in the application's data folder; empty when the platform names none.
std::filesystem::path P2pLogFolder();

// The file in `folder` that a path from outside may name: the path's last
// component (after its last "/" or "\"), when that is a plain file name.
// Nothing for an empty folder, an empty name, "." or "..", or text with a NUL.
std::optional<std::filesystem::path> ConfineToFolder(std::string_view given, const std::filesystem::path& folder);

// ConfineToFolder on the log folder, which is created when missing; nothing when
// the confined file is a symbolic link (it could lead out of the folder).
std::optional<std::filesystem::path> P2pLogPathFor(std::string_view given);

}  // namespace kq_log
