/*
 * Answers the shortcut channel's calls by building, checking, writing or removing one desktop
 * entry file. The requested name decides the file's path, and the running executable's path
 * decides its command, folder and icon. The check and the writer derive these values through the
 * same functions, so an entry written here is recognised later. No state is kept between calls:
 * each one looks at the file system afresh.
 */
#include "desktop_shortcut.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <fstream>
#include <sstream>

#include "desktop_entry/desktop_entry.h"
#include "edition.h"
#include "engine/method_channel.h"

namespace runner {

namespace {

using engine::EncodableMap;
using engine::EncodableValue;

constexpr const char* kExtension = ".desktop";
constexpr const char* kAssetsFolder = "Assets";

// The result points into the arguments and is valid only while they live; a value that is not text
// gives null like a missing one.
const std::string* TextArgument(const EncodableValue* arguments, const char* key) {
  const auto* map = arguments ? arguments->GetIf<EncodableMap>() : nullptr;
  if (!map) return nullptr;
  const auto found = map->find(EncodableValue(key));
  return found == map->end() ? nullptr : found->second.GetIf<std::string>();
}

// lstat does not follow links, so a symbolic link is not a regular file here, even when it leads
// to one.
bool IsRegularFile(const std::string& path) {
  struct stat status {};
  return !path.empty() && ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // One byte more than the limit is read, so an oversized file yields a text longer than the limit
  // instead of passing for one that just fits. A file that cannot be opened yields an empty text.
  std::string text(desktop_entry::kMaxEntryBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

// Writes the entry beside its place and renames it over: a reader sees the old file or
// the whole new one.
bool WriteEntryFile(const std::string& path, const std::string& text) {
  // The temporary file lies in the same folder because rename replaces a file in one step only
  // within one file system. The process id keeps two running instances from writing to the same
  // one.
  const std::string temporary = path + ".part-" + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0755);
  if (fd < 0) return false;
  // A short write counts as a failure. fchmod sets the mode regardless of the umask and of a
  // leftover file's old mode, and fsync brings the content to disk before the rename gives it the
  // final name.
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                       ::fchmod(fd, 0755) == 0 && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  // After any failure the temporary file is removed and the entry at `path` stays as it was.
  if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string DefaultShortcutName() {
  std::string name = kProductName;
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  return name.empty() ? kFallbackShortcutName : name;
}

std::string ShortcutNameArgument(const EncodableValue* arguments) {
  const std::string* name = TextArgument(arguments, "name");
  if (!name || name->empty() || *name == "Unknown") return DefaultShortcutName();
  return *name;
}

std::string IconLocaleArgument(const EncodableValue* arguments) {
  const std::string* locale = TextArgument(arguments, "iconLocale");
  return locale && (*locale == "zh" || *locale == "en") ? *locale : std::string();
}

std::string ShortcutFileName(const std::string& name) {
  return desktop_entry::fileNameFor(name, DefaultShortcutName(), kExtension);
}

std::string DesktopShortcutPath(const std::string& name) {
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  // The empty path carries the failure on: DesktopShortcutMatches then finds no file, and
  // WriteDesktopShortcut returns its failure code.
  if (desktop.isEmpty()) return {};
  return QDir(desktop).filePath(QString::fromStdString(ShortcutFileName(name))).toStdString();
}

std::string QueryPackageFamilyName() { return {}; }

std::string ExecutablePath() { return QCoreApplication::applicationFilePath().toStdString(); }

// "/opt/app/runner" gives "/opt/app". An executable directly under the root gives an empty text,
// from which InstalledShortcutIcon still builds the right "/Assets/".
std::string ExecutableDirectory() {
  const std::string path = ExecutablePath();
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string InstalledShortcutIcon(const std::string& icon_locale) {
  const std::string assets = ExecutableDirectory() + "/" + kAssetsFolder + "/";
  // Only these two locales become part of a file name; any other text goes straight to the plain
  // icon.
  if (icon_locale == "zh" || icon_locale == "en") {
    const std::string localised = assets + "DesktopShortcut." + icon_locale + ".png";
    if (IsRegularFile(localised)) return localised;
  }
  const std::string plain = assets + "DesktopShortcut.png";
  return IsRegularFile(plain) ? plain : std::string();
}

bool DesktopShortcutMatches(const std::string& name, const std::string& icon_locale) {
  const std::string path = DesktopShortcutPath(name);
  if (!IsRegularFile(path)) return false;
  const auto keys = desktop_entry::parse(ReadSmallFile(path));
  if (!keys) return false;
  // A missing key reads as empty and so fails the comparisons below like a wrong value.
  const auto value = [&keys](const char* key) {
    const auto found = keys->find(key);
    return found == keys->end() ? std::string() : found->second;
  };
  if (value("Type") != "Application") return false;
  const auto command = desktop_entry::execArguments(value("Exec"));
  // The command must be this executable's path and nothing else. An entry with a further argument,
  // or one left from before the program was moved, does not match.
  if (!command || *command != std::vector<std::string>{ExecutablePath()}) return false;
  const std::string icon = InstalledShortcutIcon(icon_locale);
  // Without an installed icon there is nothing to compare, and the entry matches whatever its Icon
  // says.
  return icon.empty() || value("Icon") == icon;
}

int32_t WriteDesktopShortcut(const std::string& name, const std::string& display_name, const std::string& icon_locale) {
  const std::string path = DesktopShortcutPath(name);
  if (path.empty()) return kShortcutUnspecifiedFailure;
  // access also notices a folder, or a link to something that exists. Neither can match, so both
  // end in kShortcutAlreadyExists, while a shortcut that already fits counts as success and is not
  // rewritten.
  if (IsRegularFile(path) || ::access(path.c_str(), F_OK) == 0)
    return DesktopShortcutMatches(name, icon_locale) ? 0 : kShortcutAlreadyExists;
  const std::string executable = ExecutablePath();
  if (executable.empty()) return kShortcutUnspecifiedFailure;
  // The desktop folder may be configured but not created yet.
  if (!QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath())) return kShortcutUnspecifiedFailure;

  std::vector<std::pair<std::string, std::string>> keys = {
      {"Type", "Application"},
      {"Name", display_name},
      {"Exec", desktop_entry::execValue({executable})},
  };
  // Folder and icon are optional: an empty value leaves its key out instead of writing it blank.
  if (const std::string folder = ExecutableDirectory(); !folder.empty()) keys.emplace_back("Path", folder);
  if (const std::string icon = InstalledShortcutIcon(icon_locale); !icon.empty()) keys.emplace_back("Icon", icon);
  keys.emplace_back("Terminal", "false");
  return WriteEntryFile(path, desktop_entry::write(keys)) ? 0 : kShortcutUnspecifiedFailure;
}

std::unique_ptr<engine::MethodChannel> RegisterDesktopShortcutChannel(engine::BinaryMessenger* messenger) {
  auto channel = std::make_unique<engine::MethodChannel>(messenger, kDesktopShortcutChannel);
  // The handler captures nothing, so it does not depend on the life of anything in this function.
  // Name and locale are read before the method is known, which is harmless because both readers
  // have a result for missing arguments.
  channel->SetMethodCallHandler([](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    const std::string name = ShortcutNameArgument(call.arguments());
    const std::string icon_locale = IconLocaleArgument(call.arguments());
    const std::string& method = call.method_name();
    const bool packaged = !QueryPackageFamilyName().empty();
    if (method == "getProductName") {
      result->Success(EncodableValue(std::string(kProductName)));
    } else if (method == "isPackaged") {
      result->Success(EncodableValue(packaged));
    } else if (method == "exists") {
      result->Success(EncodableValue(DesktopShortcutMatches(name, icon_locale)));
    } else if (method == "repairIfNeeded") {
      // Only a packaged app repairs; there is no package identity here.
      result->Success(EncodableValue(packaged && DesktopShortcutMatches(name, icon_locale)));
    } else if (method == "create") {
      // The one name serves both as the file's name and as the label shown. On failure the code
      // travels as a signed number: kShortcutAlreadyExists, 0x800700B7, arrives as -2147024713.
      const int32_t code = WriteDesktopShortcut(name, name, icon_locale);
      if (code == 0)
        result->Success(EncodableValue(true));
      else
        result->Error("CREATE_SHORTCUT_FAILED", "Failed to create desktop shortcut", EncodableValue(code));
    } else if (method == "delete") {
      const std::string path = DesktopShortcutPath(name);
      if (path.empty()) {
        result->Success(EncodableValue(false));
      } else if (!IsRegularFile(path)) {
        // A shortcut that is already gone counts as deleted. A link or a folder at the path is
        // left alone.
        result->Success(EncodableValue(true));
      } else {
        result->Success(EncodableValue(::unlink(path.c_str()) == 0));
      }
    } else {
      result->NotImplemented();
    }
  });
  return channel;
}

}  // namespace runner
