// The storage-folder mapping on temporary folders: the move with its progress, merge
// questions, backups, refused targets, the repairs of ensureDirectory, unusual names,
// and a copy across file systems that fails half-way.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <filesystem>
#include <fstream>
#include <map>

#include "await_task.h"
#include "file_text.h"
#include "services/files/file_moves.h"
#include "services/storage/app_storage_directory_mapper.h"
#include "services/storage/storage_migration.h"
#include "shell/startup/cross_platform_paths.h"
#include "store_fixture.h"

namespace services {
namespace {

namespace fs = std::filesystem;
using Mapper = AppStorageDirectoryMapper;
using Type = AppStorageDirectoryType;
using Decision = AppStorageDirectoryMergeDecision;

// The id the fixture signs in with, as text: it names the user's folder under the app data.
constexpr const char* kUser = "300001";

// The content is just filler, so the tests recognise a file by its size.
void writeFile(const fs::path& path, size_t bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

// Lists folders as well as files, relative to the folder and sorted, since directory order is
// unspecified. A missing folder gives an empty list instead of an exception. The iterator does not
// descend into linked folders, so a mapped folder shows up beside its siblings as a single name.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    names.push_back(it->path().lexically_relative(folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs the mapper against a temporary app-data folder and records what it asks and reports. The
// tests call plan() to see what a switch would involve and switchTo() to carry it out.
class StorageMapperTest : public stores::testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(signIn(300001));
    // The app-data path is asked for only after this, so that it lands under the temporary folder.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((dir_.path().toStdString() + "/data")));
    appData_ = shell::CrossPlatformPaths::getAppDataPath().toStdString();
    ASSERT_FALSE(appData_.empty());
  }
  void TearDown() override {
    qunsetenv("XDG_DATA_HOME");
    StoreTest::TearDown();
  }

  fs::path fixed(Type type = Type::snapshot) const { return Mapper::defaultPath(type, kUser); }
  // A path beside the "data" folder, outside the app data, and so free to be a target.
  fs::path place(const std::string& name) const { return fs::path(dir_.path().toStdString()) / name; }

  StorageOutcome<AppStorageDirectorySwitchPlan> plan(Type type, const fs::path& target) {
    return *testsupport::awaitTask(Mapper::buildSwitchPlan(type, kUser, target.string()));
  }
  // Answers merge questions by folder name alone, not by path; a folder without an answer cancels
  // the move. asked_ and progress_ gather across calls, so a test that switches more than once
  // must clear them before comparing.
  StorageOutcome<std::monostate> switchTo(Type type, const fs::path& target, bool migrate,
                                          std::map<std::string, Decision> answers = {}) {
    AppStorageMergeHandler merge = [this, answers](AppStorageDirectoryMergeRequest request) -> QCoro::Task<Decision> {
      asked_.push_back(request.directoryName);
      const auto answer = answers.find(request.directoryName);
      co_return answer == answers.end() ? Decision::cancel : answer->second;
    };
    AppStorageProgressHandler progress = [this](const AppStorageMigrationProgress& step) { progress_.push_back(step); };
    return *testsupport::awaitTask(Mapper::setCustomDirectory(type, kUser, target.string(), migrate, merge, progress),
                                   std::chrono::seconds(20));
  }
  // Marks the test as failed on another kind of failure, then returns a default value, so the
  // caller's checks go on instead of std::get throwing.
  static AppStorageDirectoryOperationException operationFailure(const std::optional<AppStorageFailure>& failure) {
    EXPECT_TRUE(failure && std::holds_alternative<AppStorageDirectoryOperationException>(*failure));
    return failure && std::holds_alternative<AppStorageDirectoryOperationException>(*failure)
               ? std::get<AppStorageDirectoryOperationException>(*failure)
               : AppStorageDirectoryOperationException{};
  }

  std::string appData_;
  std::vector<std::string> asked_;
  std::vector<AppStorageMigrationProgress> progress_;
};

// Follows one folder through its life: moved and linked, mapped elsewhere, then reset, with the
// files counted after each step.
TEST_F(StorageMapperTest, MovingThreeFilesReportsEachAndLeavesALinkToTheFolderHoldingThem) {
  EXPECT_EQ(fixed(), fs::path(appData_) / kUser / "Snapshots");
  EXPECT_EQ(fixed(Type::localVideoCache).filename(), "RecordPlayVideos");
  EXPECT_EQ(fixed(Type::cloudVideoCache).filename(), "RecordCloudPlayVideos");
  writeFile(fixed() / "a.jpg", 10);
  writeFile(fixed() / "b.jpg", 20);
  writeFile(fixed() / "c.jpg", 30);
  const fs::path target = place("moved");

  const auto checked = plan(Type::snapshot, target);
  ASSERT_TRUE(checked);
  EXPECT_TRUE(checked.value->needsMigrationChoice());
  // Three files of 10, 20 and 30 bytes.
  EXPECT_EQ(checked.value->defaultDirectoryStats, (AppStorageDirectoryStats{3, 60}));
  ASSERT_TRUE(switchTo(Type::snapshot, target, true));

  // Each step is cumulative: bytes done, bytes in all, files done, files in all. After b.jpg that
  // is 10 + 20 = 30 of 60 bytes and 2 of 3 files.
  EXPECT_EQ(progress_, (std::vector<AppStorageMigrationProgress>{{10, 60, 1, 3}, {30, 60, 2, 3}, {60, 60, 3, 3}}));
  ASSERT_TRUE(fs::is_symlink(fixed()));
  // read_symlink gives the link's own text, so this checks where it points, not merely that it
  // leads to the files.
  EXPECT_EQ(fs::read_symlink(fixed()), target);
  EXPECT_EQ(namesIn(target), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
  // With its files moved out, the old folder had nothing left to keep.
  EXPECT_EQ(namesIn(fixed().parent_path()), (std::vector<std::string>{"Snapshots"})) << "no backup was needed";
  EXPECT_EQ(Mapper::customTargetPath(Type::snapshot, kUser), target.string());
  EXPECT_EQ(*Mapper::displayPath(Type::snapshot, kUser).value, target.string());
  EXPECT_TRUE(*Mapper::isCustom(Type::snapshot, kUser).value);
  // The three files can still be reached through the link, yet they belong to the mapped folder
  // and raise no question.
  EXPECT_FALSE(plan(Type::snapshot, place("again")).value->needsMigrationChoice()) << "a mapping is active";

  // Mapping again moves nothing: the old folder keeps its files. Reset leaves them too.
  ASSERT_TRUE(switchTo(Type::snapshot, place("again"), true));
  EXPECT_EQ(fs::read_symlink(fixed()), place("again"));
  EXPECT_EQ(namesIn(target).size(), 3u);
  ASSERT_TRUE(*testsupport::awaitTask(Mapper::resetToDefault(Type::snapshot, kUser)));
  // symlink_status does not follow links, so this tells a real folder from a link to one.
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(fixed())));
  EXPECT_FALSE(Mapper::customTargetPath(Type::snapshot, kUser));
  EXPECT_EQ(namesIn(target).size(), 3u);
  ASSERT_TRUE(*testsupport::awaitTask(Mapper::resetToDefault(Type::snapshot, kUser))) << "an unmapped folder";
}

// Both sides hold 2024 and 2024/05, so the move meets a folder to merge at two depths. Each row
// answers the outer question with merge and varies the inner one.
TEST_F(StorageMapperTest, MergeSkipAndCancelAtEachLevel) {
  struct Row {
    const char* what;
    std::map<std::string, Decision> answers;
    bool switched;
    std::vector<std::string> inTarget;
    bool backup;
  };
  // Skipping 05 leaves b.jpg behind, and that remainder goes into a backup when the link takes the
  // folder's place. Cancelling also takes back a.jpg, so the target lists only what it held
  // before.
  const Row rows[] = {
      {"merge at both levels", {{"2024", Decision::merge}, {"05", Decision::merge}}, true,
       {"2024", "2024/05", "2024/05/b.jpg", "2024/05/old.jpg", "2024/a.jpg"}, false},
      {"skip the inner folder", {{"2024", Decision::merge}, {"05", Decision::skip}}, true,
       {"2024", "2024/05", "2024/05/old.jpg", "2024/a.jpg"}, true},
      {"cancel at the inner folder", {{"2024", Decision::merge}, {"05", Decision::cancel}}, false,
       {"2024", "2024/05", "2024/05/old.jpg"}, false},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const Type type = Type::localVideoCache;
    // If a mapping is left, this removes the link and not the folder behind it, as remove_all does
    // not follow links. The reset after it clears the stored target.
    fs::remove_all(fixed(type));
    (void)*testsupport::awaitTask(Mapper::resetToDefault(type, kUser));
    writeFile(fixed(type) / "2024/a.jpg", 4);
    writeFile(fixed(type) / "2024/05/b.jpg", 5);
    // A folder of its own for each row, so files merged earlier are not met again.
    const fs::path target = place("merge-" + std::to_string(n++));
    writeFile(target / "2024/05/old.jpg", 3);
    asked_.clear();

    const auto done = switchTo(type, target, true, row.answers);
    EXPECT_EQ(done.ok(), row.switched);
    EXPECT_EQ(asked_, (std::vector<std::string>{"2024", "05"})) << "one question per folder met, at each level";
    EXPECT_EQ(namesIn(target), row.inTarget);
    EXPECT_EQ(fs::is_symlink(fixed(type)), row.switched);
    bool backedUp = false;
    // The listing is recursive, so names with a slash are a backup's contents; only the backup
    // folder itself is counted.
    for (const auto& name : namesIn(fixed(type).parent_path()))
      backedUp |= name.find("RecordPlayVideos_backup_") == 0 && name.find('/') == std::string::npos;
    EXPECT_EQ(backedUp, row.backup);
    if (!row.switched) {
      ASSERT_TRUE(done.error && std::holds_alternative<AppStorageMigrationCancelledException>(*done.error));
      // The exception names the inner folder, the one whose question was cancelled, and not the
      // target as a whole.
      EXPECT_EQ(std::get<AppStorageMigrationCancelledException>(*done.error).targetPath, (target / "2024/05").string());
      EXPECT_FALSE(Mapper::customTargetPath(type, kUser)) << "nothing stored";
      EXPECT_EQ(readFileText(fixed(type) / "2024/05/b.jpg").size(), 5u) << "the rest stays in place";
    }
    // Takes the backups along, which would otherwise count for the next row.
    fs::remove_all(fixed(type).parent_path());
  }
}

// A move that ends early puts back what it moved: after any ending each file is where
// the client looks (the fixed path, unmapped), and the target holds what it held.
TEST_F(StorageMapperTest, AMoveCancelledOrFailingPartWayPutsEveryFileBack) {
  struct Row {
    const char* what;
    std::vector<std::pair<std::string, size_t>> fixedFiles;
    std::vector<std::pair<std::string, size_t>> targetFiles;
    std::map<std::string, Decision> answers;
    bool cancelled;  // else failed
  };
  // Both rows stop with files already moved. In the second, a.jpg and b.jpg go first and c.jpg
  // then meets a file of its name. The two c.jpg have 3 and 9 bytes, so a swap or an overwrite
  // would show in the size checks.
  const Row rows[] = {
      {"cancelled at a merge question after a file moved",
       {{"0early.jpg", 3}, {"2024/a.jpg", 4}, {"2024/05/b.jpg", 5}, {"2024/06/c.jpg", 6}},
       {{"2024/05/old.jpg", 7}},
       {{"2024", Decision::merge}, {"05", Decision::cancel}},
       true},
      {"failing at a file of the same name after two moved",
       {{"a.jpg", 1}, {"b.jpg", 2}, {"c.jpg", 3}, {"d/e.jpg", 4}},
       {{"c.jpg", 9}},
       {},
       false},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const Type type = Type::localVideoCache;
    fs::remove_all(fixed(type).parent_path());
    for (const auto& [name, bytes] : row.fixedFiles) writeFile(fixed(type) / name, bytes);
    const fs::path target = place("back-" + std::to_string(n++));
    for (const auto& [name, bytes] : row.targetFiles) writeFile(target / name, bytes);
    // The listings taken before the move are what the folders are compared with afterwards, empty
    // subfolders included.
    const std::vector<std::string> fixedBefore = namesIn(fixed(type));
    const std::vector<std::string> targetBefore = namesIn(target);

    const auto done = switchTo(type, target, true, row.answers);
    ASSERT_FALSE(done);
    if (row.cancelled) {
      EXPECT_TRUE(std::holds_alternative<AppStorageMigrationCancelledException>(*done.error));
    } else {
      EXPECT_EQ(operationFailure(done.error).reason, AppStorageDirectoryFailureReason::nameConflict);
    }
    // Without this the checks below would also pass for a move that stopped before touching
    // anything.
    EXPECT_FALSE(progress_.empty()) << "files had moved before the end";
    EXPECT_EQ(namesIn(fixed(type)), fixedBefore) << "every file back in the fixed path";
    for (const auto& [name, bytes] : row.fixedFiles) EXPECT_EQ(fs::file_size(fixed(type) / name), bytes) << name;
    EXPECT_EQ(namesIn(target), targetBefore) << "the target as it was";
    for (const auto& [name, bytes] : row.targetFiles) EXPECT_EQ(fs::file_size(target / name), bytes) << name;
    EXPECT_FALSE(fs::is_symlink(fixed(type)));
    const auto beside = namesIn(fixed(type).parent_path());
    EXPECT_TRUE(std::none_of(beside.begin(), beside.end(), [](const std::string& name) {
      return name.starts_with("RecordPlayVideos_backup");
    })) << "no backup";
    EXPECT_FALSE(Mapper::customTargetPath(type, kUser));
    EXPECT_EQ(*Mapper::ensureDirectory(type, kUser).value, fixed(type).string()) << "where the client looks";
    // Otherwise the next row's check for progress could pass on this row's steps.
    progress_.clear();
  }
}

// Covers the folder's content when it is not migrated: files go into a backup named by the second,
// and empty folders are simply removed.
TEST_F(StorageMapperTest, TwoBackupsInOneSecondAndFilesWrittenAfterThePlan) {
  writeFile(fixed() / "a.jpg", 1);
  // With migrate false the files stay on the fixed side, moved into a backup to make room for the
  // link.
  ASSERT_TRUE(switchTo(Type::snapshot, place("first"), false));
  ASSERT_TRUE(*testsupport::awaitTask(Mapper::resetToDefault(Type::snapshot, kUser)));
  writeFile(fixed() / "b.jpg", 1);
  ASSERT_TRUE(switchTo(Type::snapshot, place("second"), false));
  // Both switches fall on the same second, so the second backup needs the _1 suffix to avoid the
  // first.
  const std::string stamp = "Snapshots_backup_20240510_120000";
  // Five names: the link, and two backups with one file each.
  EXPECT_EQ(namesIn(fixed().parent_path()),
            (std::vector<std::string>{"Snapshots", stamp, stamp + "/a.jpg", stamp + "_1", stamp + "_1/b.jpg"}));

  // Empty folders only: deleted without a question or a backup.
  ASSERT_TRUE(*testsupport::awaitTask(Mapper::resetToDefault(Type::snapshot, kUser)));
  // Folders without a file hold nothing worth keeping, so the count of five below must not change.
  fs::create_directories(fixed() / "x/y");
  ASSERT_TRUE(switchTo(Type::snapshot, place("third"), false));
  EXPECT_EQ(namesIn(fixed().parent_path()).size(), 5u) << "no third backup";

  // A plan that saw no file, and a snapshot written since: the file is kept.
  ASSERT_TRUE(*testsupport::awaitTask(Mapper::resetToDefault(Type::snapshot, kUser)));
  fs::create_directories(fixed() / "x");
  // The plan is made while the folder holds no file, and its counts are used again below after
  // late.jpg has been written.
  const auto seen = plan(Type::snapshot, place("fourth"));
  ASSERT_TRUE(seen);
  EXPECT_FALSE(seen.value->needsMigrationChoice());
  writeFile(fixed() / "x/late.jpg", 7);
  std::function<void(const AppStorageMigrationProgress&)> none;
  StorageOutcome<std::monostate> result = StorageOutcome<std::monostate>::success();
  {
    // Runs the migration's own step with the outdated counts, which puts the late file between
    // plan and link without a race. The step must look at the folder again instead of relying on
    // those counts.
    std::function<Done<AppStorageFailure>(const core::AwaiterChannel&)> work = [&](const core::AwaiterChannel& ui) {
      StorageMigration migration(ui, nullptr, none, seen.value->defaultDirectoryStats, "20240510_120001");
      return migration.prepareDefaultDirectoryForLink(fixed(), place("fourth"), false);
    };
    auto done = testsupport::awaitTask(core::runOnPoolWithChannel<Done<AppStorageFailure>>("test", std::move(work)));
    ASSERT_TRUE(done && *done && (*done)->ok());
  }
  // The stamp handed in above, one second later than the others, tells this backup from the
  // earlier two.
  EXPECT_EQ(readFileText(fixed().parent_path() / "Snapshots_backup_20240510_120001/x/late.jpg").size(), 7u);
}

TEST_F(StorageMapperTest, OverlapsAndTheOtherVideoCachesFolderAreRefused) {
  fs::create_directories(fixed());
  fs::create_directories(place("inside-link-target"));
  fs::create_directory_symlink(fixed(), place("link-to-fixed"));
  // A folder inside the fixed path, the path itself, a folder above it, and one inside it reached
  // through a link. The last does not look like an overlap as text; it is found only once links
  // are resolved.
  for (const fs::path& target : {fixed() / "sub", fixed(), fs::path(appData_), place("link-to-fixed") / "sub"}) {
    const auto refused = plan(Type::snapshot, target);
    const auto failure = operationFailure(refused.error);
    EXPECT_EQ(failure.reason, AppStorageDirectoryFailureReason::unknown) << target;
    EXPECT_EQ(failure.cause.message, "target path must not overlap fixed path") << target;
    EXPECT_EQ(failure.path, target.string());
  }
  // The linked target would have created this same folder, so the check covers both.
  EXPECT_FALSE(fs::exists(fixed() / "sub")) << "refused before anything is changed";

  const fs::path shared = place("cloud cache");
  ASSERT_TRUE(switchTo(Type::cloudVideoCache, shared, false));
  fs::create_directory_symlink(shared, place("link-to-cloud"));
  // The same folder by its own path and through a link: the conflict goes by the folder, not by
  // the spelling.
  for (const fs::path& target : {shared, place("link-to-cloud")}) {
    const auto refused = plan(Type::localVideoCache, target);
    ASSERT_TRUE(refused.error && std::holds_alternative<AppStorageDirectoryConflictException>(*refused.error)) << target;
    const auto conflict = std::get<AppStorageDirectoryConflictException>(*refused.error);
    EXPECT_EQ(conflict.type, Type::localVideoCache);
    EXPECT_EQ(conflict.conflictType, Type::cloudVideoCache);
    EXPECT_EQ(textOf(*refused.error),
              "AppStorageDirectoryConflictException(type: AppStorageDirectoryType.localVideoCache, conflictType: "
              "AppStorageDirectoryType.cloudVideoCache, targetPath: " + target.string() + ")");
  }
  // The refusal holds between the two video caches, not for any folder already in use.
  EXPECT_TRUE(plan(Type::snapshot, shared)) << "snapshots may share it";
}

// Damages the mapping in a different way in each row, then expects ensureDirectory to leave a
// usable folder at the fixed path.
TEST_F(StorageMapperTest, EnsureDirectoryRepairs) {
  const fs::path target = place("mapped");
  struct Row {
    const char* what;
    std::function<void()> before;
    bool link;    // a link at the fixed path afterwards
    bool stored;  // the target still stored
  };
  // The link is put back only when the stored folder still exists and nothing has taken the fixed
  // path. If the stored folder is gone or a plain folder stands in the link's place, the mapping
  // is forgotten and the fixed path is a plain folder. A dangling link with nothing stored is
  // replaced by a folder.
  const Row rows[] = {
      {"nothing there yet", [] {}, false, false},
      {"the stored folder was deleted outside",
       [&] {
         ASSERT_TRUE(switchTo(Type::snapshot, target, false));
         fs::remove_all(target);
       },
       false, false},
      {"the link was deleted outside", [&] {
         ASSERT_TRUE(switchTo(Type::snapshot, target, false));
         // Removes the link itself; the folder it points to stays, which is what lets the repair
         // succeed.
         fs::remove(fixed());
       },
       true, true},
      {"a plain folder took the link's place", [&] {
         ASSERT_TRUE(switchTo(Type::snapshot, target, false));
         fs::remove(fixed());
         writeFile(fixed() / "kept.jpg", 2);
       },
       false, false},
      {"a link to nowhere without a stored folder", [&] {
         fs::remove_all(fixed().parent_path());
         fs::create_directories(fixed().parent_path());
         fs::create_directory_symlink(place("nowhere"), fixed());
       },
       false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    (void)*testsupport::awaitTask(Mapper::resetToDefault(Type::snapshot, kUser));
    // Made anew for each row, since one of them deletes it.
    fs::create_directories(target);
    row.before();
    const auto ensured = Mapper::ensureDirectory(Type::snapshot, kUser);
    ASSERT_TRUE(ensured);
    EXPECT_EQ(*ensured.value, fixed().string());
    // is_directory follows links, so a dangling link fails here while a link to an existing folder
    // passes. The next check looks at the link itself.
    EXPECT_TRUE(fs::is_directory(fixed())) << "usable";
    EXPECT_EQ(fs::is_symlink(fixed()), row.link);
    EXPECT_EQ(Mapper::customTargetPath(Type::snapshot, kUser).has_value(), row.stored);
    if (row.link) {
      EXPECT_EQ(fs::read_symlink(fixed()), target);
    }
  }
  // The key becomes a folder name, and "../x" would lead out of the app data.
  EXPECT_FALSE(Mapper::ensureDirectory(Type::snapshot, "../x")) << "no folder for a user key that is not an id";
}

// If a step handed the path to a shell, $(touch pwned) would run and leave a file. The test looks
// for it in the working directory and in the temporary folder.
TEST_F(StorageMapperTest, NamesWithBlanksAndShellCharactersAreJustNames) {
  const fs::path target = place("my videos & 100% $(touch pwned) `id` 录像 \"q\" 'a'");
  // Nested and with a blank in its name, so the moved files' own names are covered as well as the
  // target's.
  writeFile(fixed(Type::cloudVideoCache) / "DEV-1/20240510/clip one.kq", 9);
  ASSERT_TRUE(switchTo(Type::cloudVideoCache, target, true));
  EXPECT_EQ(fs::read_symlink(fixed(Type::cloudVideoCache)), target);
  EXPECT_EQ(readFileText(target / "DEV-1/20240510/clip one.kq").size(), 9u);
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(place("pwned")));
}

TEST_F(StorageMapperTest, ACopyAcrossFileSystemsThatFailsHalfWayLeavesNoPartialFile) {
  struct stat here {}, shm {};
  // A rename cannot cross file systems, so the move has to copy. Where both paths are on one
  // device that copy would not happen, and the test is skipped.
  if (::stat(dir_.path().toUtf8().constData(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
    GTEST_SKIP() << "/dev/shm is not another file system here";
  QTemporaryDir other(QStringLiteral("/dev/shm/corvane-storage-XXXXXX"));
  ASSERT_TRUE(other.isValid());
  const fs::path source = place("big.kq");
  // 3 MiB, well past the 1 MiB limit set below, so the copy breaks off with part of the file
  // written.
  writeFile(source, 3 << 20);
  const fs::path target = fs::path(other.path().toStdString()) / "big.kq";

  // The size limit holds for a whole process, and an unprivileged one cannot raise its hard limit
  // again. A child takes it on, so the retry below runs without it.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The copy may write 1 MiB: the write past it fails with EFBIG.
    ::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limit alike. SIGXFSZ is ignored above because by default it would end the
    // child before the write could return its error.
    const rlimit limit{1 << 20, 1 << 20};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The child reports through its exit code, 0 for the expected EFBIG. It leaves by _exit, which
    // runs no destructors, so the parent's temporary folders are not deleted from under it.
    const auto moved = moveFile(source, target, WhenTaken::fail);
    ::_exit(!moved && moved.error->osError && moved.error->osError->code == EFBIG ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // WIFEXITED comes first, as the exit status means nothing for a child ended by a signal.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the copy failed with EFBIG";
  EXPECT_EQ(namesIn(target.parent_path()), std::vector<std::string>{}) << "neither the file nor its temporary";
  // The source may go only after a complete copy, so a failed move loses nothing.
  EXPECT_EQ(fs::file_size(source), size_t(3) << 20) << "the source stays";

  ASSERT_TRUE(moveFile(source, target, WhenTaken::fail)) << "a retry finds the way clear";
  EXPECT_EQ(fs::file_size(target), size_t(3) << 20);
  EXPECT_FALSE(fs::exists(source));
  // The move took the source away, so a new one of 1 byte is written. The target still having 3
  // MiB afterwards shows that it was not overwritten.
  writeFile(source, 1);
  const auto refused = moveFile(source, target, WhenTaken::fail);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error->osError->code, EEXIST) << "an existing target is never replaced";
  EXPECT_EQ(fs::file_size(target), size_t(3) << 20);
}

}  // namespace
}  // namespace services
