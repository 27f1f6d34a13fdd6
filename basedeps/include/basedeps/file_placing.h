// Writing a user's file so that no one ever finds a part of it under its name, and so
// that it never takes the place of a file that is there: the file is written without a
// name in its folder (an O_TMPFILE inode, or where the file system has none a hidden
// temporary name), flushed to the disk, and only then linked under its name, or under
// the first free numbered name ("clip (1).mp4", "clip (2).mp4", ...) when that one is
// taken. A write that fails or a process that is killed leaves nothing under the
// name; the hidden temporary name (only without O_TMPFILE) goes with the object.
// Shared by the app's file moves and the player plugin's exports. Plain C++ (no Qt).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace basedeps {

// What placing does when a file of the target's name is there.
enum class WhenTaken { fail, nextFreeName };

// "clip.mp4" and 3 → "clip (3).mp4", "clip" → "clip (3)"; 0 gives the target itself.
std::filesystem::path numberedName(const std::filesystem::path& target, int number);
inline constexpr int kMaxNumberedNames = 9999;

// rename(2) that never replaces the target: renameat2's RENAME_NOREPLACE, else a hard
// link and the unlink of the old name where the file system lacks it, else a test and
// a rename (no hard links: FAT, some network file systems). Sets errno (EEXIST when
// the target is there) on failure.
bool renameNoReplace(const std::string& from, const std::string& to);

// The prefix of the hidden temporary names.
inline constexpr const char* kPartialFilePrefix = ".corvane-part-";

class PendingFile {
 public:
  // A new empty file in `folder` (which must exist) that has no name there yet;
  // `hint` (a file name) only makes a temporary name recognisable. None with `error`
  // set when the folder takes no file.
  static std::unique_ptr<PendingFile> create(const std::filesystem::path& folder, const std::string& hint,
                                             std::error_code& error);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Open for writing (and reading) from the start.
  int fd() const { return fd_; }
  // A path that opens this same file, for writers that take a path (it is no name of
  // the folder's own when the file has none).
  const std::string& writePath() const { return writePath_; }
  // Flushes the file to the disk and gives it `target` (in the same folder), or with
  // `nextFreeName` the first free numbered name. The name it got; none with `error`
  // set (EEXIST when the name is taken and `fail` was asked), the file staying unnamed.
  std::optional<std::filesystem::path> place(const std::filesystem::path& target, WhenTaken taken,
                                             std::error_code& error);

 private:
  PendingFile(int fd, std::string writePath, std::filesystem::path folder, bool named);

  int fd_;
  std::string writePath_;
  std::filesystem::path folder_;
  bool named_;   // written under a hidden temporary name (no O_TMPFILE here)
  bool placed_ = false;
};

// Copies `source` into a pending file in `target`'s folder and places it. The name it
// got; none with `error` set, nothing left in the folder.
std::optional<std::filesystem::path> copyToPlace(const std::filesystem::path& source,
                                                 const std::filesystem::path& target, WhenTaken taken,
                                                 std::error_code& error);

}  // namespace basedeps
