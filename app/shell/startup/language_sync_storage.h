// The main window's language handed to the other process kinds through a small file,
// "main_window_language.txt" in the folder "LangSync" of the app-data folder: UTF-8,
// one value without a line end, either the language code as the language provider
// stores it ("en", "zh,TW") or "__FOLLOW_SYSTEM__". Only the main window writes it.
#pragma once

#include <QString>
#include <optional>

namespace shell {

class LanguageSyncStorage {
 public:
  static constexpr const char* kFolderName = "LangSync";
  static constexpr const char* kFileName = "main_window_language.txt";
  static constexpr const char* kFollowSystem = "__FOLLOW_SYSTEM__";

  static QString syncFilePath();

  // Writes the trimmed code (none or blank: kFollowSystem) as the whole content and
  // makes it durable before returning: written beside, fsync'ed and renamed over, so
  // that a reader sees the old or the new value, never a part. Throws
  // std::runtime_error on failure.
  static void saveMainWindowLanguageCode(const std::optional<QString>& code);
  // The stored code; none without a file, for a blank content or kFollowSystem.
  // Throws std::runtime_error when the file exists but cannot be read.
  static std::optional<QString> loadMainWindowLanguageCode();
  static bool hasSyncFile();
};

}  // namespace shell
