// The read-only mark of a file, read and cleared straight through the system. Linux
// form: a file is read-only when its owner may not write it (no S_IWUSR); clearing
// adds that bit and keeps every other mode bit. Failures carry errno and its text as
// the OS error.
#pragma once

#include <string>
#include <variant>

#include "services/files/file_system_error.h"
#include "services/outcome.h"

namespace services {

class WindowsFileAttributeService {
 public:
  static constexpr const char* kReadFailed = "读取文件属性失败";
  static constexpr const char* kClearFailed = "清除文件只读属性失败";

  // True when the file is read-only; kReadFailed when its mode cannot be read.
  static Outcome<bool, FileSystemError> isReadOnly(const std::string& path);
  // Makes the file writable for its owner; nothing is written when it already is.
  // kReadFailed or kClearFailed.
  static Done<FileSystemError> clearReadOnly(const std::string& path);
};

}  // namespace services
