// The channel "app_desktop_shortcut": the product name, whether the app runs with a
// package identity, and the desktop shortcut that starts it.
//
// Linux form: the shortcut is an XDG desktop entry ("<name>.desktop", mode 0755) in the
// desktop folder (QStandardPaths::DesktopLocation), named by the shortcut rules with
// ".desktop" in place of ".lnk"; `Exec` is the executable, `Path` its folder, `Icon`
// "Assets/DesktopShortcut[.<locale>].png" beside it (the executable's folder). There
// is no package identity here: "isPackaged" is false and "repairIfNeeded" answers
// false, and failures keep their Windows codes (HRESULT values) as details.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/encodable_value.h"

namespace engine {
class BinaryMessenger;
class MethodChannel;
}  // namespace engine

namespace runner {

inline constexpr const char* kDesktopShortcutChannel = "app_desktop_shortcut";
inline constexpr const char* kFallbackShortcutName = "Ruvo Pro";
inline constexpr int32_t kShortcutUnspecifiedFailure = static_cast<int32_t>(0x80004005);
inline constexpr int32_t kShortcutAlreadyExists = static_cast<int32_t>(0x800700B7);

// The call's "name" (a text, neither empty nor "Unknown"), else DefaultShortcutName.
std::string ShortcutNameArgument(const engine::EncodableValue* arguments);
// The call's "iconLocale" when exactly "zh" or "en", else empty.
std::string IconLocaleArgument(const engine::EncodableValue* arguments);
// The product name without trailing dots and blanks; "Ruvo Pro" when none is left.
std::string DefaultShortcutName();
std::string ShortcutFileName(const std::string& name);
// The desktop folder + the file name; empty when there is no desktop folder.
std::string DesktopShortcutPath(const std::string& name);
// Empty: this process has no package identity.
std::string QueryPackageFamilyName();
std::string ExecutablePath();
std::string ExecutableDirectory();
// Assets/DesktopShortcut.<locale>.png, else Assets/DesktopShortcut.png, beside the
// executable; empty when neither exists.
std::string InstalledShortcutIcon(const std::string& icon_locale);

// The file at the shortcut path is an entry that starts this executable (with the
// expected icon when one is installed).
bool DesktopShortcutMatches(const std::string& name, const std::string& icon_locale);
// Writes the shortcut; 0, or the failure code. An existing file that is not our
// shortcut is never replaced (kShortcutAlreadyExists).
int32_t WriteDesktopShortcut(const std::string& name, const std::string& display_name, const std::string& icon_locale);

std::unique_ptr<engine::MethodChannel> RegisterDesktopShortcutChannel(engine::BinaryMessenger* messenger);

}  // namespace runner
