// The native player writes exports only to paths made of ASCII characters. For a target
// that is not pure ASCII, the player is handed a path in a writable ASCII-only
// temporary folder instead, and the finished file is moved to the real target.
//
// Temporary folders, in this order, each with the sub-folder "_native_export_tmp": the
// folder the page passes (its video cache), then a per-user folder in the system's
// temporary folder (0700, checked with lstat: a real folder of this user that no one
// else may enter). Folders shared by every user of the computer are never used: another
// user could read the export or put a link where it is written.
#pragma once

#include <string>
#include <variant>

#include "services/files/file_system_error.h"
#include "services/outcome.h"

namespace services {

struct NativeExportPathPlan {
  std::string nativeFilePath;  // what the native player writes
  std::string targetFilePath;  // the absolute path the user chose
  bool needsBridge = false;    // the two differ: move the file when the export is done
};

class NativeExportPathBridge {
 public:
  static constexpr const char* kTempFolderName = "_native_export_tmp";
  static constexpr const char* kNoTempFolder = "no writable ascii export temp directory";
  static constexpr const char* kNativeFileMissing = "native export file not found";

  static Outcome<NativeExportPathPlan, FileSystemError> prepare(const std::string& preferredTempRoot,
                                                                const std::string& suggestedFileName,
                                                                const std::string& targetFilePath);
  // Moves the finished export to the target, or beside it under the first free
  // numbered name ("clip (1).mp4") when a file of that name is there: a file the export
  // did not make is never replaced. The path the export got. A failed move leaves the
  // folder as it was and the export where it is. Nothing to move when the export is
  // gone but the target exists (the target); kNativeFileMissing when neither exists.
  static Outcome<std::string, FileSystemError> finishBridgeMove(const std::string& nativeFilePath,
                                                                const std::string& targetFilePath);
  // Deletes the temporary export after a failed or cancelled export (nothing for an
  // empty path or no file).
  static Done<FileSystemError> cleanupBridgeFile(const std::string& nativeFilePath);

  // The pieces of a native file name.
  static bool isAscii(const std::string& text);
  // ".mp4" of ".../a.mp4"; empty without a dot, or with the dot first or last.
  static std::string extensionOf(const std::string& path);
  // The suggested name without folders and extension, every run of other characters
  // than ASCII letters, digits, ".", "_", "-" one "_", no "_" at either end, at most 80
  // characters; "export" when nothing is left.
  static std::string safeAsciiBaseName(const std::string& suggestedFileName);
  // The per-user temporary folder (created 0700 when missing).
  static Outcome<std::string, FileSystemError> perUserTempFolder();
};

}  // namespace services
