// Which kind of process to run, decided from the command line and the running
// edition's app name alone (the file check goes through the given resolver).
#pragma once

#include <QStringList>
#include <optional>
#include <string>
#include <string_view>

#include "shell/startup/file_launch_args.h"
#include "shell/startup/live_extension_launch_args.h"
#include "shell/startup/process_kind.h"
#include "shell/startup/sub_window_payload.h"

namespace shell {

inline constexpr const char* kPageShareReceiverFlag = "--page-share-receiver";
inline constexpr const char* kFilePlayerFlag = "--file-player";
// The only edition with a file player.
inline constexpr std::string_view kFilePlayerBrand = "Ruvo Pro";

struct StartupChoice {
  ProcessKind kind = ProcessKind::mainWindow;
  std::optional<LiveExtensionLaunchArgs> liveExtension;  // liveExtensionWindow
  std::optional<SubWindowPayload> subWindowPayload;      // subWindow
  std::string subWindowPayloadError;                     // a payload that failed to decode
  std::optional<FileLaunchArgs> fileLaunch;              // filePlayer
};

bool isFilePlayerSupportedBrand(std::string_view appName);

// The kinds in order: live extension window (valid launch arguments), sub render
// window ("--sub-window" with a decodable payload), page-share receiver, file player
// (edition "Ruvo Pro" with file arguments or "--file-player"), main window.
StartupChoice chooseProcessKind(const QStringList& args, std::string_view appName,
                                const FileLaunchResolver& resolveFiles = parseFileLaunchArgs);

}  // namespace shell
