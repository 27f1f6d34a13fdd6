/*
 * Tests the kinds one after another and returns at the first match, so an earlier kind wins when
 * several flags are given; with no match the default, the main window, stands.
 */
#include "shell/startup/process_kind_choice.h"

#include "shell/startup/launch_arg_reader.h"

namespace shell {

bool isFilePlayerSupportedBrand(std::string_view appName) { return appName == kFilePlayerBrand; }

StartupChoice chooseProcessKind(const QStringList& args, std::string_view appName,
                                const FileLaunchResolver& resolveFiles) {
  StartupChoice choice;
  if ((choice.liveExtension = LiveExtensionLaunchArgs::fromCommandLine(args))) {
    choice.kind = ProcessKind::liveExtensionWindow;
    return choice;
  }
  SubWindowPayloadParse parsed = parseSubWindowPayloadFromArgs(args);
  // Kept even though the choice then moves on to the later kinds, so the caller can still report
  // why the payload was refused.
  choice.subWindowPayloadError = std::move(parsed.error);
  if ((choice.subWindowPayload = std::move(parsed.payload))) {
    choice.kind = ProcessKind::subWindow;
    return choice;
  }
  if (hasFlag(args, QLatin1String(kPageShareReceiverFlag))) {
    choice.kind = ProcessKind::pageShareReceiver;
    return choice;
  }
  if (isFilePlayerSupportedBrand(appName)) {
    auto files = resolveFiles ? resolveFiles(args) : std::nullopt;
    // The flag alone is enough: it yields default launch arguments, and the player starts without
    // resolved files.
    if (!files && hasFlag(args, QLatin1String(kFilePlayerFlag))) files = FileLaunchArgs{};
    if (files) {
      choice.kind = ProcessKind::filePlayer;
      choice.fileLaunch = std::move(files);
      return choice;
    }
  }
  return choice;
}

}  // namespace shell
