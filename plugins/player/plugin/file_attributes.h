// Small named values stored beside a file's contents: extended attributes
// "user.<name>", or a sidecar folder ".<file name>.attrs" next to the file (one
// file per name) where the file system refuses them or the value is too large.
#pragma once

#include <string>
#include <vector>

namespace player {

// The result of every operation below (the numbers are the result codes).
enum class FileAttributeCode : int {
  ok = 0,
  fileNotFound = -1,
  permissionDenied = -2,
  notSupported = -3,
  bufferTooSmall = -4,
  invalidParameter = -5,
  attributeNotFound = -6,
  unknown = -7,
};

[[nodiscard]] FileAttributeCode ReadFileAttribute(const std::string& path, const std::string& key, std::string& value);
[[nodiscard]] FileAttributeCode WriteFileAttribute(const std::string& path, const std::string& key,
                                                   const std::string& value);
[[nodiscard]] FileAttributeCode RemoveFileAttribute(const std::string& path, const std::string& key);
[[nodiscard]] FileAttributeCode ListFileAttributes(const std::string& path, std::vector<std::string>& names);
// "FILE_NOT_FOUND", ..., "UNKNOWN" for any code not listed.
const char* FileAttributeCodeName(FileAttributeCode code);

// The sidecar store alone (what the functions above fall back to).
namespace sidecar {
// The folder of a file's sidecar values: ".<file name>.attrs" beside it.
std::string FolderOf(const std::string& path);
[[nodiscard]] FileAttributeCode Read(const std::string& path, const std::string& key, std::string& value);
[[nodiscard]] FileAttributeCode Write(const std::string& path, const std::string& key, const std::string& value);
[[nodiscard]] FileAttributeCode Remove(const std::string& path, const std::string& key);
[[nodiscard]] FileAttributeCode List(const std::string& path, std::vector<std::string>& names);
}  // namespace sidecar

}  // namespace player
