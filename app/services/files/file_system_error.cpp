#include "services/files/file_system_error.h"

#include <cerrno>
#include <cstring>

namespace services {

FileSystemError FileSystemError::fromErrno(std::string message, std::string path) {
  return fromErrno(std::move(message), std::move(path), errno);
}

FileSystemError FileSystemError::fromErrno(std::string message, std::string path, int errorNumber) {
  return FileSystemError{std::move(message), std::move(path), OsError{errorNumber, std::strerror(errorNumber)}};
}

std::string FileSystemError::text() const {
  std::string text = "FileSystemException: " + message;
  if (!path.empty()) text += ", path = '" + path + "'";
  if (osError) text += " (OS Error: " + osError->message + ", errno = " + std::to_string(osError->code) + ")";
  return text;
}

}  // namespace services
