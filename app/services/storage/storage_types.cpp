/*
 * Turns storage-folder types and failures into log text and sorts file-system errors into the few
 * reasons callers act on. A FileSystemError enters through toDirectoryOperationException, which
 * lets classifyDirectoryFailure pick the reason and keeps the error as the cause; textOf later
 * renders whichever failure a variant holds. The functions share nothing but constant tables.
 */
#include "services/storage/storage_types.h"

#include <algorithm>
#include <cerrno>
#include <cctype>

namespace services {

namespace storage_types {

// The list does not own its words: their backing array lives as long as the static table
// initialised with it, so a row built in a function and returned would dangle.
struct ReasonWords {
  AppStorageDirectoryFailureReason reason;
  std::initializer_list<const char*> words;
};

// Searched in this order in the lower-cased messages.
const ReasonWords kReasonWords[] = {
    {AppStorageDirectoryFailureReason::inUse,
     {"being used", "used by another process", "sharing violation", "lock violation", "resource busy",
      "text file busy", "另一个程序", "另一个进程", "正在使用", "被占用", "共享冲突"}},
    {AppStorageDirectoryFailureReason::notFound,
     {"cannot find", "not found", "no such file", "path not found", "找不到", "不存在"}},
    {AppStorageDirectoryFailureReason::permissionDenied,
     {"access is denied", "permission denied", "operation not permitted", "拒绝访问", "权限"}},
    {AppStorageDirectoryFailureReason::nameConflict,
     {"target path already contains same name", "already exists", "file exists", "同名", "已存在", "已经存在"}},
};

// Without a default label, a compiler that checks enum switches can point at a reason added
// without a name. Values outside the enum end as "unknown" too.
const char* reasonName(AppStorageDirectoryFailureReason reason) {
  switch (reason) {
    case AppStorageDirectoryFailureReason::notFound: return "notFound";
    case AppStorageDirectoryFailureReason::permissionDenied: return "permissionDenied";
    case AppStorageDirectoryFailureReason::inUse: return "inUse";
    case AppStorageDirectoryFailureReason::nameConflict: return "nameConflict";
    case AppStorageDirectoryFailureReason::unknown: break;
  }
  return "unknown";
}

}  // namespace storage_types

using namespace storage_types;

const AppStorageDirectoryTypeRow& rowOf(AppStorageDirectoryType type) {
  // A type without a row falls back to the first one, snapshot, so the returned reference is bound
  // to a table entry in either case.
  for (const auto& row : kAppStorageDirectoryTypes)
    if (row.type == type) return row;
  return kAppStorageDirectoryTypes[0];
}

std::string toString(AppStorageDirectoryType type) { return std::string("AppStorageDirectoryType.") + rowOf(type).name; }

std::string toString(AppStorageDirectoryFailureReason reason) {
  return std::string("AppStorageDirectoryFailureReason.") + reasonName(reason);
}

std::string AppStorageDirectoryOperationException::text() const {
  return "AppStorageDirectoryOperationException(reason: " + toString(reason) + ", path: " + path +
         ", cause: " + cause.text() + ")";
}

std::string AppStorageDirectoryConflictException::text() const {
  return "AppStorageDirectoryConflictException(type: " + toString(type) + ", conflictType: " + toString(conflictType) +
         ", targetPath: " + targetPath + ")";
}

std::string AppStorageInsufficientSpaceException::text() const {
  return "AppStorageInsufficientSpaceException(requiredBytes: " + std::to_string(requiredBytes) +
         ", availableBytes: " + std::to_string(availableBytes) + ", targetPath: " + targetPath + ")";
}

std::string AppStorageMigrationCancelledException::text() const {
  return "AppStorageMigrationCancelledException(sourcePath: " + sourcePath + ", targetPath: " + targetPath + ")";
}

std::string textOf(const AppStorageFailure& failure) {
  // The generic lambda needs a text() on each alternative; a failure type added to the variant
  // without one does not compile.
  return std::visit([](const auto& record) { return record.text(); }, failure);
}

AppStorageDirectoryFailureReason classifyDirectoryFailure(const FileSystemError& error) {
  if (error.osError) {
    // A code not listed here does not end the search: EIO with the message "Resource busy" goes on
    // to the words and gives inUse.
    switch (error.osError->code) {
      case ENOENT: return AppStorageDirectoryFailureReason::notFound;
      case EACCES:
      case EPERM: return AppStorageDirectoryFailureReason::permissionDenied;
      case EBUSY:
      case ETXTBSY: return AppStorageDirectoryFailureReason::inUse;
      case EEXIST:
      case ENOTEMPTY: return AppStorageDirectoryFailureReason::nameConflict;
      default: break;
    }
  }
  std::string text = error.message + " " + (error.osError ? error.osError->message : std::string());
  // Taking unsigned char keeps the UTF-8 bytes above 127 from reaching tolower as negative values,
  // which is undefined. Words in the table must be lower case to match.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The first matching row wins: a text with both "file exists" and "resource busy" gives inUse,
  // whose row comes first.
  for (const auto& row : kReasonWords)
    for (const char* word : row.words)
      if (text.find(word) != std::string::npos) return row.reason;
  return AppStorageDirectoryFailureReason::unknown;
}

AppStorageDirectoryOperationException toDirectoryOperationException(const FileSystemError& error) {
  return AppStorageDirectoryOperationException{classifyDirectoryFailure(error), error.path, error};
}

}  // namespace services
