// The per-user folder of the process's sockets and lock files: $XDG_RUNTIME_DIR when it
// is this user's own folder with mode 0700, else the private folder "corvane-<uid>" in
// the temporary folder. The runner's
// single-instance lock and activation socket live there, and so do the render
// pipe's sockets of the player plugin. Plain C++ (no Qt).
#pragma once

#include <sys/types.h>

#include <string>

namespace basedeps {

struct RuntimeFolderChoice {
  std::string path;     // empty when no folder can be trusted
  std::string refusal;  // why, when `path` is empty
};
RuntimeFolderChoice RuntimeFolder();

// Accepts `path` only when it is a real folder (not a link) owned by `uid` with mode
// 0700; empty when accepted, else the reason. Makes nothing.
std::string CheckOwnedFolder(const std::string& path, uid_t uid);
// Makes `path` (mode 0700) when it is missing and accepts it only when it is a real
// folder (not a link) owned by `uid` with mode 0700. Empty when accepted, else the
// reason for refusing it: another user's folder in a shared temporary folder could
// hold a lock that sends every start away, or a socket that listens in our place.
std::string CheckPrivateFolder(const std::string& path, uid_t uid);

}  // namespace basedeps
