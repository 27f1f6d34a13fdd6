#include "services/export_path/native_export_path_bridge.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <system_error>

#include "services/files/file_moves.h"
#include "services/files/write_test.h"

namespace services {

namespace native_export_path_bridge {

namespace fs = std::filesystem;

constexpr size_t kMaxBaseName = 80;

// The text after the last "/" (a Windows "\" counts too: names come from users).
std::string lastPart(const std::string& path) {
  const size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

bool isSafeNameCharacter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

// The candidate's "_native_export_tmp" folder when it can be made and written.
std::optional<fs::path> usableTempFolder(const std::string& root) {
  std::string trimmed = root;
  trimmed.erase(0, trimmed.find_first_not_of(" \t\r\n"));
  trimmed.erase(trimmed.find_last_not_of(" \t\r\n") + 1);
  if (trimmed.empty() || !NativeExportPathBridge::isAscii(trimmed)) return std::nullopt;
  const fs::path folder = fs::path(trimmed) / NativeExportPathBridge::kTempFolderName;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return std::nullopt;
  if (!writeTestFile(folder)) return std::nullopt;
  return folder;
}

}  // namespace native_export_path_bridge

using namespace native_export_path_bridge;

bool NativeExportPathBridge::isAscii(const std::string& text) {
  // In UTF-8 every code point above 127 is made of bytes above 127, and a byte above
  // 127 belongs to no ASCII code point.
  for (const unsigned char c : text)
    if (c > 127) return false;
  return true;
}

std::string NativeExportPathBridge::extensionOf(const std::string& path) {
  const std::string name = lastPart(path);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return {};
  return name.substr(dot);
}

std::string NativeExportPathBridge::safeAsciiBaseName(const std::string& suggestedFileName) {
  std::string name = lastPart(suggestedFileName);
  const std::string extension = extensionOf(name);
  name.resize(name.size() - extension.size());
  std::string safe;
  for (const unsigned char c : name) {
    const char next = isSafeNameCharacter(c) ? static_cast<char>(c) : '_';
    if (next == '_' && !safe.empty() && safe.back() == '_') continue;
    safe.push_back(next);
  }
  const size_t first = safe.find_first_not_of('_');
  safe = first == std::string::npos ? std::string() : safe.substr(first, safe.find_last_not_of('_') - first + 1);
  if (safe.empty()) return "export";
  if (safe.size() > kMaxBaseName) safe.resize(kMaxBaseName);
  return safe;
}

Outcome<std::string, FileSystemError> NativeExportPathBridge::perUserTempFolder() {
  using Result = Outcome<std::string, FileSystemError>;
  const uid_t uid = ::getuid();
  const std::string folder = (fs::path(QDir::tempPath().toStdString()) / ("corvane-" + std::to_string(uid))).string();
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return Result::failure(FileSystemError::fromErrno("cannot create the per-user temporary folder", folder));
  struct stat status {};
  if (::lstat(folder.c_str(), &status) != 0)
    return Result::failure(FileSystemError::fromErrno("cannot read the per-user temporary folder", folder));
  if (!S_ISDIR(status.st_mode) || status.st_uid != uid || (status.st_mode & 0777) != 0700)
    return Result::failure(FileSystemError{"the per-user temporary folder is not private to this user", folder, {}});
  return Result::success(folder);
}

Outcome<NativeExportPathPlan, FileSystemError> NativeExportPathBridge::prepare(const std::string& preferredTempRoot,
                                                                               const std::string& suggestedFileName,
                                                                               const std::string& targetFilePath) {
  using Result = Outcome<NativeExportPathPlan, FileSystemError>;
  std::error_code error;
  const std::string target = fs::absolute(fs::path(targetFilePath), error).string();
  if (error) return Result::failure(FileSystemError{"cannot make the target absolute", targetFilePath, OsError{error.value(), error.message()}});
  if (isAscii(target)) return Result::success(NativeExportPathPlan{target, target, false});

  std::optional<fs::path> folder = usableTempFolder(preferredTempRoot);
  if (!folder) {
    if (const auto own = perUserTempFolder()) folder = usableTempFolder(*own.value);
  }
  if (!folder) return Result::failure(FileSystemError{kNoTempFolder, preferredTempRoot, {}});
  const std::string extension = extensionOf(target);
  const std::string name = std::to_string(uniqueMicrosSinceEpoch()) + "_" + std::to_string(std::hash<std::string>{}(target)) +
                           "_" + safeAsciiBaseName(suggestedFileName) + (isAscii(extension) ? extension : std::string());
  return Result::success(NativeExportPathPlan{(*folder / name).string(), target, true});
}

Outcome<std::string, FileSystemError> NativeExportPathBridge::finishBridgeMove(const std::string& nativeFilePath,
                                                                                const std::string& targetFilePath) {
  using Result = Outcome<std::string, FileSystemError>;
  std::error_code error;
  const bool nativeExists = fs::is_regular_file(nativeFilePath, error);
  if (!nativeExists) {
    if (fs::exists(targetFilePath, error)) return Result::success(targetFilePath);
    return Result::failure(FileSystemError{kNativeFileMissing, nativeFilePath, {}});
  }
  const fs::path target(targetFilePath);
  if (target.has_parent_path()) {
    fs::create_directories(target.parent_path(), error);
    if (error)
      return Result::failure(FileSystemError{"cannot create the target folder", target.parent_path().string(),
                                             OsError{error.value(), error.message()}});
  }
  auto moved = moveFile(nativeFilePath, target, WhenTaken::nextFreeName);
  if (!moved) return Result::failure(std::move(*moved.error));
  return Result::success(moved.value->string());
}

Done<FileSystemError> NativeExportPathBridge::cleanupBridgeFile(const std::string& nativeFilePath) {
  using Result = Done<FileSystemError>;
  if (nativeFilePath.empty()) return Result::success();
  struct stat status {};
  if (::lstat(nativeFilePath.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return Result::success();
  if (::unlink(nativeFilePath.c_str()) != 0)
    return Result::failure(FileSystemError::fromErrno("cannot delete the temporary export", nativeFilePath));
  return Result::success();
}

}  // namespace services
