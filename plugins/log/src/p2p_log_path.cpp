/*
 * Reduces a path from outside to a file directly in the log folder: P2pLogPathFor finds the
 * folder, has ConfineToFolder keep the last component, then creates the folder and looks for a
 * link.
 */
#include "p2p_log_path.h"

#include <QStandardPaths>
#include <QString>
#include <system_error>

namespace kq_log {

std::filesystem::path P2pLogFolder() {
  const QString app_data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (app_data.isEmpty()) return {};
  return std::filesystem::path(app_data.toStdString()) / "KQLog";
}

std::optional<std::filesystem::path> ConfineToFolder(std::string_view given, const std::filesystem::path& folder) {
  if (folder.empty() || given.find('\0') != std::string_view::npos) return std::nullopt;
  const size_t last_separator = given.find_last_of("/\\");
  // "../../escape.log" gives "escape.log", while "logs/" gives an empty name, which is refused
  // below.
  const std::string_view name = last_separator == std::string_view::npos ? given : given.substr(last_separator + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return folder / std::filesystem::path(name);
}

std::optional<std::filesystem::path> P2pLogPathFor(std::string_view given) {
  const std::filesystem::path folder = P2pLogFolder();
  std::optional<std::filesystem::path> path = ConfineToFolder(given, folder);
  if (!path) return std::nullopt;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // symlink_status examines the link itself, not its target; a file that does not exist yet
  // passes.
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(*path, error))) return std::nullopt;
  return path;
}

}  // namespace kq_log
