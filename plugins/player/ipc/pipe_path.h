// Where a render pipe's socket lives. The names the app gives are those of
// Windows named pipes ("preview.renderpipe.42", "pipe:…", "\\.\pipe\…"); here the
// pipe is a Unix socket named by the plain file name in the user's runtime folder.
#pragma once

#include <string>

namespace ipc {

// The name without "pipe:" and "\\.\pipe\" in front: it must then be a plain file
// name (no folder, not "." or "..", printable). The socket's path in the runtime
// folder ($XDG_RUNTIME_DIR, else the checked private folder <tmp>/corvane-<uid>);
// empty for a name that is not plain, without a trusted folder, or when the path
// is too long for a socket address.
std::string MakePipePath(const std::string& name);
// The plain name MakePipePath takes (empty when there is none).
std::string PipeFileName(const std::string& name);

}  // namespace ipc
