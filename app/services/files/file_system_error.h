// A failed file-system operation: what failed, on which path, and the OS error (errno
// and its strerror text) when the system reported one. Its text form is the one log
// lines and the storage failures carry.
#pragma once

#include <optional>
#include <string>

namespace services {

struct OsError {
  int code = 0;
  std::string message;
};

struct FileSystemError {
  std::string message;
  std::string path;  // empty when no path applies
  std::optional<OsError> osError;

  // The current errno as the OS error.
  static FileSystemError fromErrno(std::string message, std::string path);
  static FileSystemError fromErrno(std::string message, std::string path, int errorNumber);
  // "FileSystemException: <message>, path = '<path>' (OS Error: <text>, errno = <code>)",
  // the parts that are absent left out.
  std::string text() const;
};

}  // namespace services
