// Small named values stored beside a file's contents: extended attributes
// "user.<name>", or a sidecar folder ".<file name>.attrs" next to the file (one
// file per name) where the file system refuses them or the value is too large.
#pragma once

#include <string>
#include <vector>

namespace player {

enum FileAttributeCode {
  kAttributeOk = 0,
  kAttributeFileNotFound = -1,
  kAttributePermissionDenied = -2,
  kAttributeNotSupported = -3,
  kAttributeBufferTooSmall = -4,
  kAttributeInvalidParameter = -5,
  kAttributeNotFound = -6,
  kAttributeUnknown = -7,
};

int ReadFileAttribute(const std::string& path, const std::string& key, std::string& value);
int WriteFileAttribute(const std::string& path, const std::string& key, const std::string& value);
int RemoveFileAttribute(const std::string& path, const std::string& key);
int ListFileAttributes(const std::string& path, std::vector<std::string>& names);
// "FILE_NOT_FOUND", ..., "UNKNOWN" for any code not listed.
const char* FileAttributeCodeName(int code);

// The sidecar store alone (what the functions above fall back to).
namespace sidecar {
int Read(const std::string& path, const std::string& key, std::string& value);
int Write(const std::string& path, const std::string& key, const std::string& value);
int Remove(const std::string& path, const std::string& key);
int List(const std::string& path, std::vector<std::string>& names);
}  // namespace sidecar

}  // namespace player
