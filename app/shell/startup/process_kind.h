// The five kinds of process that the one executable runs, in the order in which the
// start-up tests for them.
#pragma once

#include <array>
#include <string_view>

namespace shell {

enum class ProcessKind {
  liveExtensionWindow,
  subWindow,
  pageShareReceiver,
  filePlayer,
  mainWindow,
};

inline constexpr std::array<std::string_view, 5> kProcessKindNames{
    "live extension window", "sub render window", "page-share receiver", "file player", "main window"};

inline std::string_view processKindName(ProcessKind kind) { return kProcessKindNames[static_cast<size_t>(kind)]; }

}  // namespace shell
