/*
 * Lets a user's storage folder live anywhere while other code keeps using one fixed path, by
 * placing a symbolic link there and storing the link's target in a preference. Link and preference
 * can drift apart, so ensureDirectory reconciles them, and isCustom, displayPath and the video
 * cache resolver go through it first. A switch reads the preferences, has planOnPool check the
 * chosen folder and switchOnPool replace the fixed path on the thread pool, and stores the new
 * target last. Failures travel as values: file errors become operation exceptions, while conflicts
 * and cancelled merges keep their own types.
 */
#include "services/storage/app_storage_directory_mapper.h"

#include <QDir>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/clock.h"
#include "platform/user_manager.h"
#include "services/files/link_status.h"
#include "services/files/write_test.h"
#include "core/pool_task.h"
#include "services/storage/storage_migration.h"
#include "shell/brand/app_global.h"
#include "shell/startup/cross_platform_paths.h"
#include "stores/key_parts.h"
#include "stores/preferences.h"

namespace services {

namespace app_storage_directory_mapper {

namespace fs = std::filesystem;

constexpr const char* kOverlap = "target path must not overlap fixed path";
constexpr const char* kNotALink = "fixed path is not a directory link";

// The key becomes a path component and part of a preference name, so it must be 1 to 20 decimal
// digits: "42" passes, while "", "..", "4/2" and "-1" do not. The lambda takes unsigned char
// because std::isdigit is undefined for negative values.
bool isUserKey(const std::string& key) {
  return !key.empty() && key.size() <= 20 && std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isdigit(c); });
}

// User and type together name the entry, so each pair has its own stored folder: user "42" gives
// "42_" followed by the type's key word.
std::string preferencePart(AppStorageDirectoryType type, const std::string& userKey) {
  return userKey + "_" + rowOf(type).keyWord;
}

// No target means the mapping is dropped. A switch and a reset report a false result;
// ensureDirectory ignores it, because its next call reaches the same repair again.
bool storeTarget(AppStorageDirectoryType type, const std::string& userKey, const std::optional<std::string>& target) {
  return stores::Preferences::instance().set(stores::keys::appStorageDirectoryLink, preferencePart(type, userKey), target);
}

FileSystemError errorOf(const char* message, const fs::path& path, const std::error_code& error) {
  return FileSystemError{message, path.string(), OsError{error.value(), error.message()}};
}

// The path with its links resolved as far as it exists; the path itself when that fails.
fs::path resolved(const fs::path& path) {
  // With "/a/link" leading to "/b", the path "/a/link/new" becomes "/b/new" even when "new" does
  // not exist yet. A chosen folder can therefore be compared before it is created.
  std::error_code error;
  fs::path result = fs::weakly_canonical(fs::absolute(path, error), error);
  return error ? fs::absolute(path, error).lexically_normal() : result;
}

// `a` is `b` or lies inside it (both normalised, components compared exactly).
bool isSameOrChild(const fs::path& a, const fs::path& b) {
  // Whole components are compared, not characters, so "/data/ab" does not count as inside
  // "/data/a".
  const fs::path child = a.lexically_normal();
  const fs::path parent = b.lexically_normal();
  auto c = child.begin();
  for (auto p = parent.begin(); p != parent.end(); ++p, ++c) {
    // "/data/a/" ends in an empty component that "/data/a" lacks; without this exit the two would
    // count as different folders.
    if (p->empty() && std::next(p) == parent.end()) break;  // a trailing "/"
    // The child ran out of components first, so it is an ancestor of the parent or lies elsewhere.
    if (c == child.end() || *c != *p) return false;
  }
  return true;
}

// Both directions count: a target inside the fixed path would lie behind its own link, and a
// target above it would contain that link.
bool overlaps(const fs::path& target, const fs::path& fixed) {
  std::error_code error;
  const fs::path lexicalTarget = fs::absolute(target, error);
  const fs::path lexicalFixed = fs::absolute(fixed, error);
  if (isSameOrChild(lexicalTarget, lexicalFixed) || isSameOrChild(lexicalFixed, lexicalTarget)) return true;
  // Through links: a link that leads into the fixed path's folder, or the fixed path's
  // own link.
  const fs::path realTarget = resolved(target);
  // For a fixed path that already links to "/mnt/s", this is "/mnt/s". Choosing "/mnt/s",
  // "/mnt/s/new" or "/mnt" is then an overlap, though the spelled paths have nothing in common.
  const fs::path realFixed = resolved(fixed);
  return isSameOrChild(realTarget, realFixed) || isSameOrChild(realFixed, realTarget);
}

// Removes the link at the fixed path (a plain folder is "not a link" unless `silent`,
// when it is left alone).
std::optional<FileSystemError> removeMappedLink(const fs::path& fixed, bool silent) {
  const fs::file_status status = linkStatusOf(fixed);
  std::error_code error;
  if (fs::is_symlink(status)) {
    // fs::remove deletes the link itself; the folder it leads to and the files there stay.
    fs::remove(fixed, error);
    if (error) return errorOf("cannot remove the folder link", fixed, error);
    return std::nullopt;
  }
  // Nothing at the path is a success too, since the caller just needs the link gone.
  if (!fs::exists(status) || silent) return std::nullopt;
  return FileSystemError{kNotALink, fixed.string(), {}};
}

// The system call refuses a path that is taken or has no parent folder, so callers clear the fixed
// path and create its parent first.
std::optional<FileSystemError> createLink(const fs::path& fixed, const fs::path& target) {
  std::error_code error;
  fs::create_directory_symlink(target, fixed, error);
  if (error) return errorOf("create directory link failed", fixed, error);
  return std::nullopt;
}

// Just the two video caches are partners. For any other type the result is empty, which switches
// off the conflict check in planOnPool.
std::optional<AppStorageDirectoryType> otherVideoCache(AppStorageDirectoryType type) {
  if (type == AppStorageDirectoryType::localVideoCache) return AppStorageDirectoryType::cloudVideoCache;
  if (type == AppStorageDirectoryType::cloudVideoCache) return AppStorageDirectoryType::localVideoCache;
  return std::nullopt;
}

// What the UI thread reads before the folder work starts.
struct PlanInput {
  AppStorageDirectoryType type;
  std::string fixedPath;
  std::string chosen;
  std::optional<AppStorageDirectoryType> otherType;
  std::string otherDisplayPath;  // empty: no other cache, or none shown
};

// The folder work of a plan (pool thread).
StorageOutcome<AppStorageDirectorySwitchPlan> planOnPool(const PlanInput& input) {
  using Result = StorageOutcome<AppStorageDirectorySwitchPlan>;
  const auto operationFailure = [](FileSystemError error) { return Result::failure(toDirectoryOperationException(error)); };
  std::error_code error;
  const fs::path fixed = input.fixedPath;
  const fs::path target = fs::absolute(input.chosen, error);
  // An empty choice is tested on its own, so its refusal does not hinge on what fs::absolute makes
  // of an empty path.
  if (error || input.chosen.empty()) return operationFailure(errorOf("cannot make the folder absolute", input.chosen, error));
  // Tested before anything is created, so an overlapping choice leaves no new folder on the disk.
  if (overlaps(target, fixed))
    return Result::failure(AppStorageDirectoryOperationException{AppStorageDirectoryFailureReason::unknown, target.string(),
                                                                 FileSystemError{kOverlap, target.string(), {}}});
  if (!fs::is_directory(target)) {
    fs::create_directories(target, error);
    if (error) return operationFailure(errorOf("cannot create the folder", target, error));
  }
  // Comes after the creation above, because the test needs an existing folder to write into.
  if (auto written = writeTestFile(target); !written) return operationFailure(*written.error);
  // Resolved paths are compared, so the other cache's folder is recognised through a link as well.
  // Just the same folder is a conflict; a subfolder of it passes this test.
  if (input.otherType && !input.otherDisplayPath.empty() && resolved(input.otherDisplayPath) == resolved(target))
    return Result::failure(AppStorageDirectoryConflictException{input.type, *input.otherType, target.string()});

  // An active mapping is read from the disk, as a link at the fixed path, and not from the
  // preference.
  AppStorageDirectorySwitchPlan plan{fixed.string(), target.string(), fs::is_symlink(linkStatusOf(fixed)), {}};
  // Behind a link there is nothing at the fixed path to move, so the counts stay at their
  // defaults. A plain folder is counted for the free space check and the progress totals.
  if (!plan.hasActiveMapping) {
    auto stats = StorageMigration::directoryStats(fixed);
    if (!stats) return operationFailure(*stats.error);
    plan.defaultDirectoryStats = *stats.value;
  }
  return Result::success(plan);
}

// The pool jobs are made outside the coroutines (GCC 12 destroys the captures of
// lambda temporaries in coroutines twice).
std::function<StorageOutcome<AppStorageDirectorySwitchPlan>()> planJob(PlanInput input) {
  // The job owns its input, so it does not depend on the coroutine's variables while it runs on
  // the pool.
  return [input = std::move(input)] { return planOnPool(input); };
}

// Two results are nested here: the outer one tells whether the job ran at all, the inner one holds
// the plan or its refusal. The job gets a copy of `input`, because `input.chosen` is still needed
// for the message when the job did not run.
QCoro::Task<StorageOutcome<AppStorageDirectorySwitchPlan>> buildPlan(PlanInput input) {
  using Result = StorageOutcome<AppStorageDirectorySwitchPlan>;
  // Tasks are made before their await: GCC 12 destroys the temporaries of a co_await
  // expression twice.
  auto work = core::runOnPool<Result>("storage switch plan", planJob(input));
  auto done = co_await std::move(work);
  if (!done)
    co_return Result::failure(toDirectoryOperationException(FileSystemError{"the folder work could not run", input.chosen, {}}));
  co_return std::move(*done);
}

struct SwitchInput {
  AppStorageDirectorySwitchPlan plan;
  // Matters just for a plain folder at the fixed path; an active mapping is relinked without
  // moving the files of its former folder.
  bool migrate = false;
  AppStorageMergeHandler onMerge;
  AppStorageProgressHandler onProgress;
  std::string backupStamp;
};

// The folder work of a switch (pool thread): the old link or the old folder goes, the
// new link comes.
Done<AppStorageFailure> switchOnPool(const SwitchInput& input, const core::AwaiterChannel& ui) {
  using Result = Done<AppStorageFailure>;
  const fs::path fixed = input.plan.fixedPath;
  std::error_code error;
  // A link cannot be made in a missing folder, and the user's own folder may not exist yet.
  fs::create_directories(fixed.parent_path(), error);
  if (error) return Result::failure(toDirectoryOperationException(errorOf("cannot create the folder", fixed.parent_path(), error)));
  // Stays empty when a link is replaced, as there are then no moves to roll back.
  std::optional<StorageMigration> migration;
  if (input.plan.hasActiveMapping) {
    // The plan may be out of date: if a plain folder has replaced the link since, this reports it
    // and leaves the folder alone.
    if (auto removed = removeMappedLink(fixed, false)) return Result::failure(toDirectoryOperationException(*removed));
  } else {
    migration.emplace(ui, input.onMerge, input.onProgress, input.plan.defaultDirectoryStats, input.backupStamp);
    // The migration has already called its own rollback for a failed move or rename, so the
    // failure is just passed on.
    if (Result prepared = migration->prepareDefaultDirectoryForLink(fixed, input.plan.targetPath, input.migrate); !prepared)
      return prepared;
  }
  // If an old link was removed above, it is not remade here. The preference still names its
  // folder, so the next ensureDirectory makes that link again.
  if (auto failed = createLink(fixed, input.plan.targetPath)) {
    // Without the link the client looks in the fixed path again: what was moved goes back.
    if (migration) (void)migration->rollBack();
    return Result::failure(toDirectoryOperationException(*failed));
  }
  return Result::success();
}

std::function<Done<AppStorageFailure>(const core::AwaiterChannel&)> switchJob(SwitchInput input) {
  return [input = std::move(input)](const core::AwaiterChannel& ui) { return switchOnPool(input, ui); };
}

}  // namespace app_storage_directory_mapper

using namespace app_storage_directory_mapper;

// An empty string is the refusal sign. Callers that touch the disk must test for it, since an
// empty path names no folder.
std::string AppStorageDirectoryMapper::defaultPath(AppStorageDirectoryType type, const std::string& userKey) {
  const QString appData = shell::CrossPlatformPaths::getAppDataPath();
  if (appData.isEmpty() || !isUserKey(userKey)) return {};
  return (fs::path(appData.toStdString()) / userKey / rowOf(type).folderName).string();
}

// Reads the preference alone and does not look at the disk, so the folder may be gone;
// ensureDirectory settles that. An empty stored string counts as no mapping.
std::optional<std::string> AppStorageDirectoryMapper::customTargetPath(AppStorageDirectoryType type,
                                                                       const std::string& userKey) {
  if (!isUserKey(userKey)) return std::nullopt;
  auto stored = stores::Preferences::instance().get(stores::keys::appStorageDirectoryLink, preferencePart(type, userKey));
  if (!stored || stored->empty()) return std::nullopt;
  return stored;
}

// Success gives the fixed path, also when it is a link; displayPath gives the real folder. A
// stored folder is handled first, and what is left falls through to the plain folder case below.
Outcome<std::string, FileSystemError> AppStorageDirectoryMapper::ensureDirectory(AppStorageDirectoryType type,
                                                                                 const std::string& userKey) {
  using Result = Outcome<std::string, FileSystemError>;
  const fs::path fixed = defaultPath(type, userKey);
  if (fixed.empty()) return Result::failure(FileSystemError{"no storage folder for this user", userKey, {}});
  std::error_code error;
  if (const auto stored = customTargetPath(type, userKey)) {
    const fs::file_status status = linkStatusOf(fixed);
    // A drive that is not mounted ends up here too, as does a folder that cannot be examined. The
    // link has to go before the folder is created, because create_directories fails on a link that
    // leads nowhere.
    if (!fs::is_directory(fs::path(*stored), error)) {
      (void)removeMappedLink(fixed, true);
      (void)storeTarget(type, userKey, std::nullopt);
      fs::create_directories(fixed, error);
      if (error) return Result::failure(errorOf("cannot create the folder", fixed, error));
      return Result::success(fixed.string());
    }
    // Any link will do here; where it leads is not compared with the stored folder.
    if (fs::is_symlink(status)) return Result::success(fixed.string());
    if (!fs::exists(status)) {
      fs::create_directories(fixed.parent_path(), error);
      if (error) return Result::failure(errorOf("cannot create the folder", fixed.parent_path(), error));
      if (auto failed = createLink(fixed, *stored)) return Result::failure(*failed);
      return Result::success(fixed.string());
    }
    (void)storeTarget(type, userKey, std::nullopt);  // a plain folder took the link's place
  }
  // Reached without a stored folder or after it was dropped. A link that still leads to a folder
  // is kept and used; a dangling one is removed to make room for a plain folder.
  if (fs::is_symlink(linkStatusOf(fixed))) {
    if (fs::is_directory(fixed, error)) return Result::success(fixed.string());
    fs::remove(fixed, error);
    if (error) return Result::failure(errorOf("cannot remove the folder link", fixed, error));
  }
  if (!fs::is_directory(linkStatusOf(fixed))) {
    fs::create_directories(fixed, error);
    if (error) return Result::failure(errorOf("cannot create the folder", fixed, error));
  }
  return Result::success(fixed.string());
}

// ensureDirectory has to run first, since it may drop the stored folder; asked the other way
// round, the answer could describe a mapping that has just ended.
Outcome<bool, FileSystemError> AppStorageDirectoryMapper::isCustom(AppStorageDirectoryType type,
                                                                   const std::string& userKey) {
  auto ensured = ensureDirectory(type, userKey);
  if (!ensured) return Outcome<bool, FileSystemError>::failure(*ensured.error);
  return Outcome<bool, FileSystemError>::success(customTargetPath(type, userKey).has_value());
}

// The preference is read after the repair for the same reason as in isCustom. Without a mapping
// the fixed path is shown.
Outcome<std::string, FileSystemError> AppStorageDirectoryMapper::displayPath(AppStorageDirectoryType type,
                                                                             const std::string& userKey) {
  auto ensured = ensureDirectory(type, userKey);
  if (!ensured) return ensured;
  return Outcome<std::string, FileSystemError>::success(customTargetPath(type, userKey).value_or(*ensured.value));
}

QCoro::Task<StorageOutcome<AppStorageDirectorySwitchPlan>> AppStorageDirectoryMapper::buildSwitchPlan(
    AppStorageDirectoryType type, std::string userKey, std::string chosenDirectory) {
  using Result = StorageOutcome<AppStorageDirectorySwitchPlan>;
  PlanInput input{type, defaultPath(type, userKey), std::move(chosenDirectory), otherVideoCache(type), {}};
  if (input.fixedPath.empty())
    co_return Result::failure(toDirectoryOperationException(FileSystemError{"no storage folder for this user", userKey, {}}));
  if (input.otherType) {
    // This also repairs or creates the other cache's folder, as ensureDirectory runs inside it. It
    // is done here because the pool job must not read preferences.
    auto other = displayPath(*input.otherType, userKey);
    if (!other) co_return Result::failure(toDirectoryOperationException(*other.error));
    input.otherDisplayPath = *other.value;
  }
  auto planned = buildPlan(std::move(input));
  co_return co_await std::move(planned);
}

QCoro::Task<StorageOutcome<std::monostate>> AppStorageDirectoryMapper::setCustomDirectory(
    AppStorageDirectoryType type, std::string userKey, std::string chosenDirectory, bool migrate,
    AppStorageMergeHandler onMerge, AppStorageProgressHandler onProgress) {
  using Result = StorageOutcome<std::monostate>;
  auto planning = buildSwitchPlan(type, userKey, std::move(chosenDirectory));
  auto plan = co_await std::move(planning);
  // Passed on unchanged, so the caller can tell a conflict from a file error.
  if (!plan) co_return Result::failure(std::move(*plan.error));
  // The plan is copied, as its target path is needed again after the job has taken the input.
  SwitchInput input{*plan.value, migrate, std::move(onMerge), std::move(onProgress),
                    StorageMigration::backupStampOf(core::Clock::instance().now())};
  auto work = core::runOnPoolWithChannel<Result>("storage folder switch", switchJob(std::move(input)));
  auto switched = co_await std::move(work);
  if (!switched)
    co_return Result::failure(
        toDirectoryOperationException(FileSystemError{"the folder work could not run", plan.value->targetPath, {}}));
  if (!*switched) co_return std::move(*switched);
  // Stored only once the link is in place, so a refused plan or a failed switch leaves the former
  // mapping in the preference.
  if (!storeTarget(type, userKey, plan.value->targetPath))
    co_return Result::failure(toDirectoryOperationException(
        FileSystemError{"cannot store the chosen folder", plan.value->targetPath, {}}));
  co_return Result::success();
}

QCoro::Task<StorageOutcome<std::monostate>> AppStorageDirectoryMapper::resetToDefault(AppStorageDirectoryType type,
                                                                                     std::string userKey) {
  using Result = StorageOutcome<std::monostate>;
  const fs::path fixed = defaultPath(type, userKey);
  if (fixed.empty())
    co_return Result::failure(toDirectoryOperationException(FileSystemError{"no storage folder for this user", userKey, {}}));
  // The test comes first because removeMappedLink reports a plain folder as an error, while here
  // that is the wanted end state.
  if (fs::is_symlink(linkStatusOf(fixed))) {
    if (auto removed = removeMappedLink(fixed, false)) co_return Result::failure(toDirectoryOperationException(*removed));
  }
  std::error_code error;
  if (!fs::is_directory(linkStatusOf(fixed))) {
    fs::create_directories(fixed, error);
    if (error) co_return Result::failure(toDirectoryOperationException(errorOf("cannot create the folder", fixed, error)));
  }
  // Comes after the plain folder exists. If storing fails, the next ensureDirectory finds that
  // folder in the link's place and drops the stored target itself; with nothing there it would
  // make the link again.
  if (!storeTarget(type, userKey, std::nullopt))
    co_return Result::failure(toDirectoryOperationException(FileSystemError{"cannot store the default folder", fixed.string(), {}}));
  co_return Result::success();
}

void AppStorageDirectoryMapper::installVideoCacheFolderResolver() {
  // Captures nothing, so it can stay installed without keeping any object alive. Each call runs
  // ensureDirectory anew, and an empty string tells the caller that no folder is available.
  shell::AppGlobal::setVideoCacheFolderResolver([](shell::VideoCacheKind kind, const QString& userId) -> QString {
    const auto folder = ensureDirectory(
        kind == shell::VideoCacheKind::cloud ? AppStorageDirectoryType::cloudVideoCache : AppStorageDirectoryType::localVideoCache,
        userId.toStdString());
    return folder ? QString::fromStdString(*folder.value) : QString();
  });
}

}  // namespace services
