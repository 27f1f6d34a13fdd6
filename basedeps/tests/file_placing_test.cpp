// Files written to be placed: numbered free names, no replacing, and what a failed copy
// and a killed writer leave in the folder, on file systems with unnamed files and
// (a child whose O_TMPFILE is refused, as on FAT or SMB) without them.
#include "basedeps/file_placing.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using basedeps::WhenTaken;

// Each test gets its own folder, removed with all its contents when the object goes out of scope.
// A failed creation leaves path() empty, so tests assert on that before they use it.
class TempFolder {
 public:
  TempFolder() {
    const char* base = ::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/placing-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
    // buffer. `pattern` holds the real name only after success.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A file that is missing or cannot be opened reads as an empty string, so comparing with
// "evidence" also fails when the file has vanished.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Directory order is unspecified. Sorting makes whole listings comparable and puts a name starting
// with a dot before "clip.mp4".
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Refuses O_TMPFILE in this process (a child), as a file system without unnamed files
// does: EOPNOTSUPP.
bool refuseUnnamedFiles() {
  // O_TMPFILE also contains the O_DIRECTORY bit. Testing for this bit alone leaves ordinary folder
  // opens working.
  constexpr unsigned kTmpfileBit = 020000000;  // __O_TMPFILE
  // The two numbers ending each jump are the instructions to skip when the test holds and when it
  // does not. A foreign architecture is allowed at once, and a call other than openat skips 3 to
  // the final allow. For openat, args[2] holds the open flags: with the bit set the call returns
  // EOPNOTSUPP, otherwise it goes through.
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kTmpfileBit, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
  // Without no_new_privs an unprivileged process may not install a filter. An installed filter
  // cannot be taken off again, so calling this in the test process itself would affect the tests
  // that follow.
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
}

// Runs `work` in a child process and gives its exit status (or the signal that ended it
// as 128 + signal).
template <typename Work>
int inChild(Work work) {
  const pid_t child = ::fork();
  // _exit skips the exit handlers and stream buffers copied from the parent, which would otherwise
  // run or be flushed twice.
  if (child == 0) ::_exit(work());
  int status = 0;
  // -1 means that no child ran or that it could not be waited for, so it never equals an exit
  // status.
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(FilePlacingTest, NumberedNamesKeepTheExtension) {
  // The number goes before the last extension only: "a.b.mp4" becomes "a.b (3).mp4". The leading
  // dot of ".hidden" does not start an extension.
  const std::vector<std::pair<fs::path, fs::path>> rows{
      {"/v/clip.mp4", "/v/clip (3).mp4"}, {"/v/clip", "/v/clip (3)"},     {"/v/.hidden", "/v/.hidden (3)"},
      {"/v/a.b.mp4", "/v/a.b (3).mp4"},   {"clip.mp4", "clip (3).mp4"},
  };
  for (const auto& [target, numbered] : rows) EXPECT_EQ(basedeps::numberedName(target, 3), numbered) << target;
  // Number 0 stands for the name itself, unchanged.
  EXPECT_EQ(basedeps::numberedName("/v/clip.mp4", 0), "/v/clip.mp4");
}

TEST(FilePlacingTest, AFileThereIsNeverReplaced) {
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const fs::path target = folder.path() / "clip.mp4";
  const fs::path source = folder.path() / "source.bin";
  writeFile(source, "new");
  writeFile(target, "evidence");
  std::error_code error;
  const auto refused = basedeps::copyToPlace(source, target, WhenTaken::fail, error);
  EXPECT_FALSE(refused);
  EXPECT_EQ(error.value(), EEXIST);
  // The listing would also show a temporary file left behind by the refused copy.
  EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"clip.mp4", "source.bin"})) << "nothing left";
  // The first round finds "clip.mp4" taken and gets number 1. The second finds that copy there too
  // and gets number 2.
  for (const char* expected : {"clip (1).mp4", "clip (2).mp4"}) {
    const auto placed = basedeps::copyToPlace(source, target, WhenTaken::nextFreeName, error);
    ASSERT_TRUE(placed) << error.message();
    EXPECT_EQ(*placed, folder.path() / expected);
    EXPECT_EQ(readFile(*placed), "new");
  }
  EXPECT_EQ(readFile(target), "evidence");
  // This first rename leaves an existing "moved.bin" as the source of the next one, which can then
  // fail with EEXIST only because of its target.
  EXPECT_TRUE(basedeps::renameNoReplace(source.string(), (folder.path() / "moved.bin").string()));
  EXPECT_FALSE(basedeps::renameNoReplace((folder.path() / "moved.bin").string(), target.string()));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(readFile(target), "evidence");
}

class FilePlacingFailureTest : public ::testing::TestWithParam<bool> {
 protected:
  // Whether this run's child has unnamed files.
  bool unnamed() const { return GetParam(); }
  // With the parameter true nothing is installed and the file system is used as it is. Call this
  // in the child only, before any file is opened for writing.
  bool prepareChild() const { return unnamed() || refuseUnnamedFiles(); }
};

TEST_P(FilePlacingFailureTest, ACopyThatFailsHalfWayLeavesNothing) {
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const fs::path source = folder.path() / "source.bin";
  // 3 MiB is three times the child's size limit, so the copy breaks off with part of the data
  // already written.
  writeFile(source, std::string(3 << 20, 'x'));
  const fs::path target = folder.path() / "out" / "clip.mp4";
  fs::create_directories(target.parent_path());
  writeFile(target, "evidence");
  const int status = inChild([&] {
    if (!prepareChild()) return 2;
    // The copy may write 1 MiB: the write past it fails with EFBIG.
    ::signal(SIGXFSZ, SIG_IGN);
    // Exceeding the limit raises SIGXFSZ, which by default ends the process. Ignoring it turns the
    // event into a failed write that the copy has to clean up after. The limit holds for the child
    // alone.
    const rlimit limit{1 << 20, 1 << 20};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::error_code error;
    const auto placed = basedeps::copyToPlace(source, target, WhenTaken::nextFreeName, error);
    // Exit status 0 is the expected failure, 1 another outcome of the copy, and 2 a child that
    // could not be prepared.
    return !placed && error.value() == EFBIG ? 0 : 1;
  });
  ASSERT_EQ(status, 0) << "the copy failed with EFBIG";
  EXPECT_EQ(namesIn(target.parent_path()), std::vector<std::string>{"clip.mp4"}) << "neither a copy nor a temporary";
  EXPECT_EQ(readFile(target), "evidence");
}

TEST_P(FilePlacingFailureTest, AWriterKilledMidWayLeavesNothingUnderTheName) {
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const fs::path target = folder.path() / "clip.mp4";
  writeFile(target, "evidence");
  // The child sends one byte once half the file is written, so the parent kills it at a known
  // point and needs no sleep.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    // Statuses 2, 3 and 4 tell which step failed, and the parent prints them when the byte never
    // arrives.
    if (!prepareChild()) ::_exit(2);
    std::error_code error;
    auto pending = basedeps::PendingFile::create(folder.path(), "clip.mp4", error);
    if (!pending) ::_exit(3);
    const std::string half(1 << 20, 'y');
    if (::write(pending->fd(), half.data(), half.size()) != static_cast<ssize_t>(half.size())) ::_exit(4);
    (void)!::write(ready[1], "w", 1);
    for (;;) ::pause();  // killed here, in the middle of the file
  }
  ::close(ready[1]);
  char written = 0;
  // The parent has closed its own write end, so if the child dies early this read meets end of
  // file and returns 0 instead of blocking forever.
  const bool wrote = ::read(ready[0], &written, 1) == 1;
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  // Once the child is reaped its descriptors are closed, so an unnamed file is already gone when
  // the folder is listed.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(wrote) << "the child's exit status: " << WEXITSTATUS(status);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(readFile(target), "evidence");
  std::vector<std::string> left = namesIn(folder.path());
  if (unnamed()) {
    EXPECT_EQ(left, std::vector<std::string>{"clip.mp4"}) << "an unnamed file goes with its writer";
  } else {
    // Without unnamed files a hidden temporary name stays: never the file's name.
    ASSERT_EQ(left.size(), 2u);
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(left[0].rfind(basedeps::kPartialFilePrefix, 0), 0u) << left[0];
    EXPECT_EQ(left[1], "clip.mp4");
  }
}

INSTANTIATE_TEST_SUITE_P(UnnamedFiles, FilePlacingFailureTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Unnamed" : "NamedTemporary"; });

}  // namespace
