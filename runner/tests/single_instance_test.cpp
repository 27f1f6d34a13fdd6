/*
 * Covers the parts that keep the program to a single main window. SingleInstanceLock decides
 * whether a start owns the lock file, finds it held elsewhere, or has to go on unprotected.
 * CheckPrivateFolder and RuntimeFolder decide which folder may hold such files, and
 * ActivationServer with ActivateRunningInstance lets a later start raise the window that is
 * already up. Time, users and environment are controlled by the tests: waits go to a callback,
 * folders are made with chosen modes and owners, and XDG_RUNTIME_DIR is put back afterwards.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <QCoreApplication>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>
#include <thread>

#include "single_instance.h"

namespace runner {
namespace {

TEST(SingleInstanceLock, SecondHolderRetriesSixteenTimesThenGivesUp) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("instance.lock").toStdString();
  // Both locks belong to this process, so the lock has to exclude a second holder within one
  // process too.
  SingleInstanceLock first(path);
  ASSERT_EQ(first.Acquire(), SingleInstanceLock::Outcome::Owned);

  std::vector<int> waits;
  // The callback replaces the real sleep and records what was asked for, so the test does not
  // spend the time.
  SingleInstanceLock second(path, [&](int ms) { waits.push_back(ms); });
  EXPECT_EQ(second.Acquire(), SingleInstanceLock::Outcome::HeldElsewhere);
  EXPECT_EQ(second.attempts(), 16);
  // Sixteen attempts have 15 gaps of 100 ms between them, 1.5 s in all.
  EXPECT_EQ(waits, std::vector<int>(15, 100));
  EXPECT_FALSE(second.owned());
}

TEST(SingleInstanceLock, ReleasedDuringRetriesIsTakenOver) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("instance.lock").toStdString();
  auto first = std::make_unique<SingleInstanceLock>(path);
  ASSERT_EQ(first->Acquire(), SingleInstanceLock::Outcome::Owned);

  int waits = 0;
  SingleInstanceLock second(path, [&](int) {
    // Attempts 1 to 3 fail, each followed by a wait. The third wait releases the first lock, so
    // attempt 4 succeeds.
    if (++waits == 3) first.reset();
  });
  EXPECT_EQ(second.Acquire(), SingleInstanceLock::Outcome::Owned);
  EXPECT_EQ(second.attempts(), 4);
}

TEST(SingleInstanceLock, UnusableFolderRunsWithoutTheRule) {
  SingleInstanceLock lock("/nonexistent-folder-for-test/instance.lock", [](int) {});
  // A lock that cannot be made is kept apart from one held elsewhere, so that the caller can tell
  // a broken folder from a running instance.
  EXPECT_EQ(lock.Acquire(), SingleInstanceLock::Outcome::Unprotected);
}

// The lock folder used without XDG_RUNTIME_DIR lies in the shared temporary folder:
// only a real folder of this user with mode 0700 is trusted.
TEST(RuntimeFolder, OnlyThisUsersPrivateFolderIsAccepted) {
  QTemporaryDir dir;
  const auto path = [&](const char* name) { return dir.filePath(name).toStdString(); };
  const uid_t me = ::getuid();

  // An empty string means accepted, and other text is the reason for refusing. The folder does not
  // exist yet, so the check itself makes it.
  EXPECT_EQ(CheckPrivateFolder(path("new"), me), "");
  struct stat info {};
  ASSERT_EQ(::lstat(path("new").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  EXPECT_EQ(CheckPrivateFolder(path("new"), me), "") << "made earlier";

  ASSERT_EQ(::mkdir(path("open").c_str(), 0700), 0);
  // Set with chmod because the umask cuts the mode given to mkdir: with 022, 0775 would become
  // 0755.
  ASSERT_EQ(::chmod(path("open").c_str(), 0775), 0);
  // The target passes the check on its own, so a refusal can only be due to the link.
  ASSERT_EQ(::symlink(path("new").c_str(), path("link").c_str()), 0);
  QFile file(dir.filePath("file"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  struct Refused {
    std::string path;
    uid_t owner;
    std::string reason;
  };
  const std::vector<Refused> refused{
      {path("new"), me + 1, "belongs to user " + std::to_string(me)},  // another user's folder
      {path("open"), me, "open to other users"},
      {path("link"), me, "is not a folder"},
      {path("file"), me, "is not a folder"},
      {path("missing/deeper"), me, "cannot be made"},
  };
  for (const Refused& r : refused) {
    const std::string reason = CheckPrivateFolder(r.path, r.owner);
    EXPECT_NE(reason.find(r.reason), std::string::npos) << r.path << ": " << reason;
  }
}

// $XDG_RUNTIME_DIR is trusted only as the fallback folder is: one that is open to others,
// another user's (as root: handed to uid 65534), a link or missing is passed over for
// <tmp>/corvane-<uid>.
TEST(RuntimeFolder, AnXdgRuntimeFolderIsCheckedAsTheFallbackIs) {
  QTemporaryDir dir;
  const auto path = [&](const char* name) { return dir.filePath(name).toStdString(); };
  ASSERT_EQ(::mkdir(path("own").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(path("open").c_str(), 0700), 0);
  ASSERT_EQ(::chmod(path("open").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(path("other").c_str(), 0700), 0);
  // Only root can give a folder away; for other users this case is left out.
  const bool root = ::geteuid() == 0 && ::chown(path("other").c_str(), 65534, 65534) == 0;
  ASSERT_EQ(::symlink(path("own").c_str(), path("link").c_str()), 0);

  const char* before = std::getenv("XDG_RUNTIME_DIR");
  // Copied, because the pointer from getenv may no longer be valid once setenv has run.
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  // The destructor also runs when an ASSERT leaves the test early. It tells a variable that was
  // unset from one that was set, and unsets it again in the first case.
  struct Restore {
    const std::optional<std::string>& saved;
    ~Restore() { saved ? (void)::setenv("XDG_RUNTIME_DIR", saved->c_str(), 1) : (void)::unsetenv("XDG_RUNTIME_DIR"); }
  } restore{saved};

  ::setenv("XDG_RUNTIME_DIR", path("own").c_str(), 1);
  EXPECT_EQ(RuntimeFolder().path, path("own"));
  std::vector<std::string> untrusted{path("open"), path("link"), path("missing")};
  if (root) untrusted.push_back(path("other"));
  for (const std::string& folder : untrusted) {
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    const RuntimeFolderChoice chosen = RuntimeFolder();
    EXPECT_NE(chosen.path, folder);
    EXPECT_TRUE(chosen.path.ends_with("/corvane-" + std::to_string(::getuid()))) << folder << ": " << chosen.path;
  }
}

// A lock file in this user's own folder that cannot be opened is not a running main
// window: the start goes on without the rule instead of ending silently.
TEST(SingleInstanceLock, LockFileThatCannotBeOpenedIsNotHeld) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("instance.lock").toStdString();
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  auto acquire = [&] {
    SingleInstanceLock lock(path, [](int) {});
    // A single attempt is expected: retrying helps against a holder that may go away, not against
    // a file that cannot be opened.
    return lock.Acquire() == SingleInstanceLock::Outcome::Unprotected && lock.attempts() == 1 &&
           lock.error().find("Permission denied") != std::string::npos;
  };
  if (::geteuid() != 0) {
    EXPECT_TRUE(acquire());
    return;
  }
  // root opens any file: try as an ordinary user, who owns the folder.
  constexpr uid_t kNobody = 65534;
  // The temporary folder is private to its owner, so without this the child could not even reach
  // the file.
  ASSERT_EQ(::chown(dir.path().toLocal8Bit().constData(), kNobody, kNobody), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is changed first, since after setuid the process may no longer change it. The
    // child reports through its exit code, 0 only if every step worked.
    const bool ok = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 && acquire();
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(ActivationServer, RaisesOnlyAWindowWithTheExactTitle) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("activate").toStdString();
  QWidget window;
  window.setWindowTitle("Corvane Durud");
  window.showMinimized();
  ActivationServer server(path, &window);
  ASSERT_TRUE(server.listening());

  // The client blocks; run it on a thread while the event loop serves it.
  auto ask = [&](const std::string& title) {
    // -1 means that the client has not finished; the loop below serves the window until 0 or 1 is
    // stored.
    std::atomic<int> result{-1};
    std::thread client([&] { result = ActivateRunningInstance(path, title) ? 1 : 0; });
    while (result.load() < 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    client.join();
    return result.load() == 1;
  };
  // The beginning of the title is not enough, and the window stays minimized.
  EXPECT_FALSE(ask("Corvane"));
  EXPECT_TRUE(window.isMinimized());
  EXPECT_TRUE(ask("Corvane Durud"));
  EXPECT_FALSE(window.isMinimized());
  // Nothing listens at this path, so the call can run on this thread without the event loop being
  // served.
  EXPECT_FALSE(ActivateRunningInstance(dir.filePath("nobody").toStdString(), "Corvane Durud"));
}

}  // namespace
}  // namespace runner
