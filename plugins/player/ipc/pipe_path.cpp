/*
 * Turns the pipe name an app gives into a Unix socket path, with an empty string when a step
 * refuses.
 */
#include "ipc/pipe_path.h"

#include <sys/un.h>

#include <algorithm>
#include <string_view>

#include "basedeps/runtime_folder.h"

namespace ipc {

namespace {

constexpr std::string_view kPipePrefix = "pipe:";
constexpr std::string_view kNamedPipeFolder = "\\\\.\\pipe\\";

}  // namespace

std::string PipeFileName(const std::string& name) {
  std::string_view rest(name);
  if (rest.starts_with(kPipePrefix)) rest.remove_prefix(kPipePrefix.size());
  // Each prefix goes once, in this order: "pipe:\\.\pipe\a" gives "a", but "pipe:pipe:a" keeps
  // "pipe:a".
  if (rest.starts_with(kNamedPipeFolder)) rest.remove_prefix(kNamedPipeFolder.size());
  if (rest.empty() || rest == "." || rest == "..") return {};
  const bool plain = std::all_of(rest.begin(), rest.end(), [](char c) {
    // Unsigned, so that UTF-8 bytes above 0x7F pass where char is signed.
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte != 0x7F && c != '/' && c != '\\';
  });
  return plain ? std::string(rest) : std::string();
}

std::string MakePipePath(const std::string& name) {
  const std::string file = PipeFileName(name);
  if (file.empty()) return {};
  const basedeps::RuntimeFolderChoice folder = basedeps::RuntimeFolder();
  if (folder.path.empty()) return {};
  std::string path = folder.path + "/" + file;
  // sun_path also needs room for the ending NUL.
  if (path.size() >= sizeof(sockaddr_un{}.sun_path)) return {};
  return path;
}

}  // namespace ipc
