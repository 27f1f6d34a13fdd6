/*
 * Keeps small named values for a file in two stores, extended attributes first and a sidecar
 * folder second. Each public operation checks the path (and key, if it has one) before touching
 * either store, and moves on to the sidecar on the errno values that mean the attribute is absent
 * or cannot be held. A write that lands in one store deletes the copy in the other, because reads
 * ask the extended attribute first and a leftover could be returned as the current value. Listing
 * merges the names of both.
 */
#include "plugin/file_attributes.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "media/path_component.h"

namespace player {

namespace {

namespace fs = std::filesystem;
using Code = FileAttributeCode;

constexpr const char* kNamespace = "user.";
// The limit itself is accepted, since both size checks use ">". A larger value gives unknown when
// written and bufferTooSmall when read from the sidecar.
constexpr uint64_t kMaxValueSize = 0xFFFFFFFFull;  // values are below 4 GiB

struct CodeName {
  Code code;
  const char* name;
};

constexpr std::array<CodeName, 7> kCodeNames{{
    {Code::fileNotFound, "FILE_NOT_FOUND"},
    {Code::permissionDenied, "PERMISSION_DENIED"},
    {Code::notSupported, "NOT_SUPPORTED"},
    {Code::bufferTooSmall, "BUFFER_TOO_SMALL"},
    {Code::invalidParameter, "INVALID_PARAMETER"},
    {Code::attributeNotFound, "ATTRIBUTE_NOT_FOUND"},
    {Code::unknown, "UNKNOWN"},
}};

// A key names an attribute and a sidecar file: it must be a plain name.
bool ValidKey(const std::string& key) { return media::IsSafePathComponent(key); }

// Common first checks: -5 for an empty path or key, -1 when the file is missing.
Code CheckTarget(const std::string& path, const std::string* key) {
  // A null key means the operation has none, as in listing. This test precedes stat, so a bad key
  // on a missing file gives invalidParameter, not fileNotFound.
  if (path.empty() || (key != nullptr && !ValidKey(*key))) return Code::invalidParameter;
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return Code::fileNotFound;
  return Code::ok;
}

// Errors without a case of their own become unknown. Reading and removing also turn fileNotFound
// into unknown, because CheckTarget has already found the file by then.
Code CodeOfErrno(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return Code::permissionDenied;
    case ENOENT:
    case ENOTDIR:
      return Code::fileNotFound;
    default:
      return Code::unknown;
  }
}

// The file system has no room for the value as an extended attribute.
bool NeedsSidecar(int error) { return error == ENOTSUP || error == E2BIG || error == ENOSPC || error == ERANGE; }

// "dir/a.kq" gives "dir/.a.kq.attrs". A bare "a.kq" has an empty parent path, so its folder is
// relative to the working directory.
fs::path SidecarFolder(const std::string& path) {
  const fs::path file(path);
  return file.parent_path() / ("." + file.filename().string() + ".attrs");
}

bool SidecarHas(const std::string& path, const std::string& key) {
  std::error_code ec;
  // The error_code overload does not throw on a file system error; a failed query counts as no
  // value.
  return fs::is_regular_file(SidecarFolder(path) / key, ec);
}

}  // namespace

const char* FileAttributeCodeName(FileAttributeCode code) {
  for (const CodeName& entry : kCodeNames) {
    if (entry.code == code) return entry.name;
  }
  // Code::ok has no row in the table, so it ends here too.
  return "UNKNOWN";
}

namespace sidecar {

std::string FolderOf(const std::string& path) { return SidecarFolder(path).string(); }

// The key is joined to the folder unchecked, so callers must have passed it through CheckTarget.
// The value is assigned only after a complete read.
FileAttributeCode Read(const std::string& path, const std::string& key, std::string& value) {
  const fs::path file = SidecarFolder(path) / key;
  std::error_code ec;
  const uintmax_t size = fs::file_size(file, ec);
  if (ec) return ec == std::errc::permission_denied ? Code::permissionDenied : Code::unknown;
  if (size > kMaxValueSize) return Code::bufferTooSmall;
  std::ifstream in(file, std::ios::binary);
  if (!in) return Code::unknown;
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Code::unknown;
  value = std::move(content);
  return Code::ok;
}

FileAttributeCode Write(const std::string& path, const std::string& key, const std::string& value) {
  const fs::path folder = SidecarFolder(path);
  std::error_code ec;
  // An existing folder is no error here, so the first and later writes take the same path.
  fs::create_directories(folder, ec);
  if (ec) return ec == std::errc::permission_denied ? Code::permissionDenied : Code::unknown;
  // Written beside and renamed over, so a reader sees the old or the new value.
  const fs::path target = folder / key;
  // Key "duration" is written as ".duration.tmp". The leading dot makes List skip it, and being in
  // the target's folder lets the rename replace the target in one step.
  const fs::path temporary = folder / ("." + key + ".tmp");
  {
    // The block ends the stream's life, so the file is closed before it is renamed.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return Code::unknown;
    out.write(value.data(), static_cast<std::streamsize>(value.size()));
    if (!out.flush()) return Code::unknown;
  }
  fs::rename(temporary, target, ec);
  if (ec) {
    fs::remove(temporary, ec);
    return Code::unknown;
  }
  return Code::ok;
}

FileAttributeCode Remove(const std::string& path, const std::string& key) {
  std::error_code ec;
  const fs::path folder = SidecarFolder(path);
  // remove returns false both for a missing file, with ec clear, and for an error; the missing
  // file therefore gives unknown.
  if (!fs::remove(folder / key, ec)) return ec == std::errc::permission_denied ? Code::permissionDenied : Code::unknown;
  // The folder goes with its last value, so a file without sidecar values keeps no empty folder
  // beside it.
  if (fs::is_empty(folder, ec)) fs::remove(folder, ec);
  return Code::ok;
}

FileAttributeCode List(const std::string& path, std::vector<std::string>& names) {
  std::error_code ec;
  const fs::path folder = SidecarFolder(path);
  // No folder means no sidecar values, which is a success. Names are appended, not cleared, so the
  // caller supplies an empty list.
  if (!fs::is_directory(folder, ec)) return Code::ok;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.front() != '.' && it->is_regular_file(ec)) names.push_back(name);
  }
  return ec ? Code::unknown : Code::ok;
}

}  // namespace sidecar

FileAttributeCode ReadFileAttribute(const std::string& path, const std::string& key, std::string& value) {
  value.clear();
  if (const Code checked = CheckTarget(path, &key); checked != Code::ok) return checked;
  const std::string name = kNamespace + key;
  // The size is asked first and the value read second, so it can grow in between; ERANGE then
  // starts over. After four such rounds the loop ends and the sidecar is tried.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = getxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) {
      if (errno == ENODATA || errno == ENOTSUP) break;  // perhaps in the sidecar
      return CodeOfErrno(errno) == Code::fileNotFound ? Code::unknown : CodeOfErrno(errno);
    }
    std::string buffer(static_cast<size_t>(size), '\0');
    const ssize_t got = getxattr(path.c_str(), name.c_str(), buffer.data(), buffer.size());
    if (got < 0 && errno == ERANGE) continue;  // it grew meanwhile
    if (got < 0) return CodeOfErrno(errno) == Code::fileNotFound ? Code::unknown : CodeOfErrno(errno);
    // The value may also have shrunk: if 10 bytes were announced and 6 read, the buffer is cut to
    // 6 and carries no padding.
    buffer.resize(static_cast<size_t>(got));
    value = std::move(buffer);
    return Code::ok;
  }
  if (!SidecarHas(path, key)) return Code::unknown;
  const Code result = sidecar::Read(path, key, value);
  if (result != Code::ok) value.clear();
  return result;
}

FileAttributeCode WriteFileAttribute(const std::string& path, const std::string& key, const std::string& value) {
  if (const Code checked = CheckTarget(path, &key); checked != Code::ok) return checked;
  if (value.size() > kMaxValueSize) return Code::unknown;
  const std::string name = kNamespace + key;
  // Flags 0 create the attribute or replace an existing one.
  if (setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0) {
    if (SidecarHas(path, key)) (void)sidecar::Remove(path, key);  // an older, larger value; the new one is set
    return Code::ok;
  }
  if (!NeedsSidecar(errno)) return CodeOfErrno(errno);
  // An earlier, smaller value may still be set, and ReadFileAttribute would find it before the
  // sidecar. errno has been examined above, as this call may overwrite it; a missing attribute is
  // fine, so the result is ignored.
  removexattr(path.c_str(), name.c_str());
  return sidecar::Write(path, key, value);
}

FileAttributeCode RemoveFileAttribute(const std::string& path, const std::string& key) {
  if (const Code checked = CheckTarget(path, &key); checked != Code::ok) return checked;
  const std::string name = kNamespace + key;
  if (removexattr(path.c_str(), name.c_str()) == 0) return Code::ok;
  if (errno != ENODATA && errno != ENOTSUP)
    return CodeOfErrno(errno) == Code::fileNotFound ? Code::unknown : CodeOfErrno(errno);
  if (!SidecarHas(path, key)) return Code::unknown;
  return sidecar::Remove(path, key);
}

FileAttributeCode ListFileAttributes(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  if (const Code checked = CheckTarget(path, nullptr); checked != Code::ok) return checked;
  std::set<std::string> found;
  const ssize_t size = listxattr(path.c_str(), nullptr, 0);
  // ENOTSUP is let through: size stays negative, the block below is skipped and the names come
  // from the sidecar alone.
  if (size < 0 && errno != ENOTSUP)
    return CodeOfErrno(errno) == Code::permissionDenied ? Code::permissionDenied : Code::unknown;
  if (size > 0) {
    std::string buffer(static_cast<size_t>(size), '\0');
    const ssize_t got = listxattr(path.c_str(), buffer.data(), buffer.size());
    if (got < 0) return Code::unknown;
    buffer.resize(static_cast<size_t>(got));
    const std::string prefix = kNamespace;
    // The buffer holds names ending in a zero byte. From "user.a", "security.b", "user.c" the loop
    // keeps "a" and "c".
    for (size_t at = 0; at < buffer.size();) {
      const size_t end = buffer.find('\0', at);
      const std::string entry = buffer.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (entry.size() > prefix.size() && entry.compare(0, prefix.size(), prefix) == 0) {
        found.insert(entry.substr(prefix.size()));
      }
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
  std::vector<std::string> side;
  if (sidecar::List(path, side) != Code::ok) return Code::unknown;
  // The set drops a name present in both stores and gives the result in sorted order.
  found.insert(side.begin(), side.end());
  names.assign(found.begin(), found.end());
  return Code::ok;
}

}  // namespace player
