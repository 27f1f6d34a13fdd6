/*
 * Carries out the storage actions of the settings page and writes paths, custom flags and sizes
 * into the shared state. A directory change passes a refusal check, the dialogs and a second task
 * check; then the mapper does the work, the running services are told, the sizes are listed again
 * and success is shown. Each await in the member coroutines is followed by a guard check, because
 * the object may be gone by the time a dialog, move or listing ends.
 */
#include "pages/app_system_settings/storage_settings.h"

#include <QDir>
#include <QFileInfo>
#include <variant>

#include "core/coro.h"
#include "logging/kq_log.h"
#include "pages/app_system_settings/busy_scope.h"
#include "pages/app_system_settings/directory_size.h"
#include "pages/app_system_settings/storage_task_rules.h"
#include "pages/app_system_settings/storage_texts.h"
#include "platform/user_manager.h"
#include "services/storage/app_storage_directory_mapper.h"
#include "translations/tr.h"

namespace pages {

using services::AppStorageDirectoryFailureReason;
using services::AppStorageDirectoryMergeDecision;
using services::AppStorageDirectoryMergeRequest;
using services::AppStorageDirectoryType;
using services::AppStorageMigrationProgress;
using Mapper = services::AppStorageDirectoryMapper;
using Mark = core::LoadingIndicator::Mark;

namespace {

// The current user's id in decimal; none without a signed-in user.
std::optional<std::string> currentUserKey() {
  const auto user = platform::UserManager::getInstance().currentUser();
  // An id of 0 counts as nobody signed in, so "0" is never used as a key.
  if (!user || user->id == 0) return std::nullopt;
  return std::to_string(user->id);
}

// The members are pointers to members, so one static row per folder type serves every state
// object; they are applied as `(*state).*fieldsOf(type).path`.
struct TypeFields {
  core::Rx<QString> AppSystemSettingsState::*path;
  core::Rx<bool> AppSystemSettingsState::*custom;
  core::Rx<QString> AppSystemSettingsState::*size;
  const char* folderFailure;  // the log line of a folder that cannot be had
};

// The rows are function statics, so the returned reference stays valid. The cloud row is also the
// fallback for a value outside the switch.
const TypeFields& fieldsOf(AppStorageDirectoryType type) {
  static const TypeFields kSnapshot{&AppSystemSettingsState::snapshotDirPath, &AppSystemSettingsState::snapshotDirIsCustom,
                                    &AppSystemSettingsState::snapshotDirSize, "获取快照目录失败: "};
  static const TypeFields kLocal{&AppSystemSettingsState::localVideoDirPath,
                                 &AppSystemSettingsState::localVideoDirIsCustom,
                                 &AppSystemSettingsState::localVideoDirSize, "获取本地视频目录失败: "};
  static const TypeFields kCloud{&AppSystemSettingsState::cloudVideoDirPath,
                                 &AppSystemSettingsState::cloudVideoDirIsCustom,
                                 &AppSystemSettingsState::cloudVideoDirSize, "获取云回放视频目录失败: "};
  switch (type) {
    case AppStorageDirectoryType::snapshot:
      return kSnapshot;
    case AppStorageDirectoryType::localVideoCache:
      return kLocal;
    case AppStorageDirectoryType::cloudVideoCache:
      break;
  }
  return kCloud;
}

// Gives "" without logging when there is no user or the mapper fails. The folder chooser then
// opens without a start folder, and openPath answers with its "目录不存在" toast.
std::string displayPath(AppStorageDirectoryType type) {
  const auto user = currentUserKey();
  if (!user) return {};
  auto shown = Mapper::displayPath(type, *user);
  return shown.ok() ? *shown.value : std::string();
}

// A missing user and a mapper failure both read as not custom.
bool isCustom(AppStorageDirectoryType type) {
  const auto user = currentUserKey();
  if (!user) return false;
  auto custom = Mapper::isCustom(type, *user);
  return custom.ok() && *custom.value;
}

// The positions matter: initDirectorySizes collects the folders in this order and later pairs
// folders[i] with kInitOrder[i]; the log folder comes after them.
constexpr AppStorageDirectoryType kInitOrder[] = {AppStorageDirectoryType::localVideoCache,
                                                  AppStorageDirectoryType::cloudVideoCache,
                                                  AppStorageDirectoryType::snapshot};

}  // namespace

// The environment is held by reference and must outlive this object; the state is shared.
StorageSettings::StorageSettings(std::shared_ptr<AppSystemSettingsState> state, SystemSettingsEnvironment& environment)
    : state_(std::move(state)), environment_(environment) {}

// An empty result needs no special handling in initDirectorySizes: directorySizeText turns an
// empty path into "0 MB".
std::string StorageSettings::workingDirectory(Type type) {
  const auto user = currentUserKey();
  if (!user) {
    KQLog::error(std::string(fieldsOf(type).folderFailure) + "current user is empty\n");
    return {};
  }
  auto folder = Mapper::ensureDirectory(type, *user);
  if (!folder.ok()) {
    KQLog::error(std::string(fieldsOf(type).folderFailure) + folder.error->text() + "\n");
    return {};
  }
  return *folder.value;
}

std::string StorageSettings::kqlogDirectory() {
  const QString folder = environment_.logFolder();
  // mkpath also succeeds for a folder that already exists, so this fails only when the folder
  // cannot be had.
  if (folder.isEmpty() || !QDir().mkpath(folder)) {
    KQLog::error("获取日志目录失败: cannot create " + folder.toStdString() + "\n");
    return {};
  }
  return folder.toStdString();
}

// Everything up to the first await runs in one go: the folders are made usable, then paths and
// custom flags are published. The sizes follow one at a time, each set as soon as its listing is
// done, so a large folder delays only itself and those after it.
QCoro::Task<void> StorageSettings::initDirectorySizes() {
  auto self = core::guard(this);
  // A copy in the coroutine frame, which keeps the state alive across the awaits whatever happens
  // to this object.
  const std::shared_ptr<AppSystemSettingsState> state = state_;
  std::vector<std::string> folders;
  for (const Type type : kInitOrder) folders.push_back(workingDirectory(type));
  folders.push_back(kqlogDirectory());
  for (const Type type : kInitOrder) ((*state).*fieldsOf(type).path).set(QString::fromStdString(displayPath(type)));
  for (const Type type : kInitOrder) ((*state).*fieldsOf(type).custom).set(isCustom(type));
  for (size_t i = 0; i < std::size(kInitOrder); ++i) {
    const QString size = co_await system_settings::directorySizeText(folders[i]);
    CORE_GUARD_OR_RETURN(self);
    ((*state).*fieldsOf(kInitOrder[i]).size).set(size);
  }
  const QString logSize = co_await system_settings::directorySizeText(folders.back());
  CORE_GUARD_OR_RETURN(self);
  state->kqlogDirSize.set(logSize);
}

void StorageSettings::reportMoveFailure(const services::AppStorageFailure& failure) {
  const std::string text = services::textOf(failure);
  // The branch is chosen at compile time for each alternative of the failure. The last one reads
  // `error.reason`, so a new alternative without that member does not compile until it gets its
  // own branch.
  std::visit(
      [&](const auto& error) {
        using E = std::decay_t<decltype(error)>;
        if constexpr (std::is_same_v<E, services::AppStorageInsufficientSpaceException>) {
          KQLog::error("设置目录失败,目标磁盘空间不足: " + text + "\n");
          environment_.toast(Mark::error, shell::trKey("目标磁盘剩余空间不足"));
        } else if constexpr (std::is_same_v<E, services::AppStorageDirectoryConflictException>) {
          KQLog::error("设置目录失败,本地视频和云回放视频目录冲突: " + text + "\n");
          environment_.toast(Mark::error, shell::trKey("本地视频和云回放视频不能设置为同一个目录"));
        } else if constexpr (std::is_same_v<E, services::AppStorageMigrationCancelledException>) {
          // A cancel is the user's own choice: it is logged as a warning and shown without the
          // error mark.
          KQLog::warn("设置目录已取消: " + text + "\n");
          environment_.toast(Mark::none, shell::trKey("已取消目录设置"));
        } else {
          KQLog::error("设置目录失败,目录操作异常: " + text + "\n");
          environment_.toast(Mark::error, system_settings::failureReasonText(error.reason));
        }
      },
      failure);
}

// The first check that fails decides what is shown. The busy flag is only read here; the callers
// pass it to a BusyScope themselves.
std::optional<std::string> StorageSettings::userForDirectoryChange(Type type, const char* failureLog) {
  if (state_->directorySettingBusy.value()) return std::nullopt;
  if (system_settings::isStorageTaskRunning(type)) {
    environment_.toast(Mark::none, system_settings::storageTaskRefusalText(type));
    return std::nullopt;
  }
  auto user = currentUserKey();
  if (!user) {
    KQLog::error(std::string(failureLog) + ": current user is empty\n");
    environment_.toast(Mark::error, shell::trKey("设置失败"));
  }
  return user;
}

// Up to the BusyScope no status is shown, so an early return has nothing to take down. Afterwards
// the failure branch has to dismiss the status before it reports.
QCoro::Task<void> StorageSettings::setMappedDirectory(Type type) {
  const std::shared_ptr<AppSystemSettingsState> state = state_;
  const auto user = userForDirectoryChange(type, "设置目录失败");
  if (!user) co_return;
  auto self = core::guard(this);
  // Held by the coroutine and captured by the merge handler, so the dialogs stay alive while
  // either still needs them.
  const std::shared_ptr<IStorageDialogs> dialogs = environment_.storageDialogs;
  const std::optional<QString> chosen = co_await dialogs->chooseFolder(QString::fromStdString(displayPath(type)));
  CORE_GUARD_OR_RETURN(self);
  // Trimming serves this test only; the path goes to the mapper as it was chosen.
  if (!chosen || chosen->trimmed().isEmpty()) co_return;

  auto plan = co_await Mapper::buildSwitchPlan(type, *user, chosen->toStdString());
  CORE_GUARD_OR_RETURN(self);
  if (!plan.ok()) {
    reportMoveFailure(*plan.error);
    co_return;
  }
  // Stays false when the plan needs no choice. From the question, none abandons the whole change,
  // while false goes on and leaves the existing files where they are.
  bool migrate = false;
  if (plan.value->needsMigrationChoice()) {
    const std::optional<bool> answer = co_await dialogs->askMigration(plan.value->defaultDirectoryStats);
    CORE_GUARD_OR_RETURN(self);
    if (!answer) co_return;
    migrate = *answer;
  }
  // A cache or export may have started writing into the folder while the dialogs were
  // open: the folder never moves under it.
  if (system_settings::isStorageTaskRunning(type)) {
    environment_.toast(Mark::none, system_settings::storageTaskRefusalText(type));
    co_return;
  }

  // Declared after the local `state`, so it is destroyed before it: the flag still exists when the
  // scope ends, even if this object has gone.
  BusyScope busy(state->directorySettingBusy);
  environment_.showStatus(shell::trKey("设置中..."), std::nullopt);
  // The two handlers capture copies of these callbacks and not `this`, because the mapper may call
  // them while this coroutine is suspended and the object already destroyed.
  const auto showStatus = environment_.showStatus;
  const auto dismissStatus = environment_.dismissStatus;
  services::AppStorageMergeHandler onMerge =
      [dialogs, showStatus, dismissStatus](AppStorageDirectoryMergeRequest request)
      -> QCoro::Task<AppStorageDirectoryMergeDecision> {
    // The status makes way for the question and returns after merge or skip. After cancel it stays
    // down.
    dismissStatus();
    const AppStorageDirectoryMergeDecision decision = co_await dialogs->askMerge(std::move(request));
    if (decision != AppStorageDirectoryMergeDecision::cancel) showStatus(shell::trKey("设置中..."), std::nullopt);
    co_return decision;
  };
  services::AppStorageProgressHandler onProgress = [showStatus](const AppStorageMigrationProgress& progress) {
    showStatus(system_settings::progressText(progress), system_settings::progressFraction(progress));
  };
  auto mapped = co_await Mapper::setCustomDirectory(type, *user, chosen->toStdString(), migrate, onMerge, onProgress);
  CORE_GUARD_OR_RETURN(self);
  if (!mapped.ok()) {
    environment_.dismissStatus();
    reportMoveFailure(*mapped.error);
    co_return;
  }
  // The services are told before the sizes are listed, and the status stays up through both, so
  // the success toast appears when the state already holds the new paths and sizes.
  co_await system_settings::syncStorageDirectoryChange(type);
  CORE_GUARD_OR_RETURN(self);
  co_await initDirectorySizes();
  CORE_GUARD_OR_RETURN(self);
  environment_.dismissStatus();
  environment_.toast(Mark::success, shell::trKey("设置成功"));
}

// Asks nothing, so the busy flag is taken directly after the check with no suspension between
// them. The rest follows the order of setMappedDirectory.
QCoro::Task<void> StorageSettings::resetMappedDirectory(Type type) {
  const std::shared_ptr<AppSystemSettingsState> state = state_;
  const auto user = userForDirectoryChange(type, "恢复默认目录失败");
  if (!user) co_return;
  auto self = core::guard(this);
  BusyScope busy(state->directorySettingBusy);
  environment_.showStatus(shell::trKey("设置中..."), std::nullopt);
  auto reset = co_await Mapper::resetToDefault(type, *user);
  CORE_GUARD_OR_RETURN(self);
  if (!reset.ok()) {
    environment_.dismissStatus();
    // The cause goes to the log only; the user gets one general text, unlike reportMoveFailure,
    // which tells the causes apart.
    KQLog::error("恢复默认目录失败: " + services::textOf(*reset.error) + "\n");
    environment_.toast(Mark::error, shell::trKey("设置失败"));
    co_return;
  }
  co_await system_settings::syncStorageDirectoryChange(type);
  CORE_GUARD_OR_RETURN(self);
  co_await initDirectorySizes();
  CORE_GUARD_OR_RETURN(self);
  environment_.dismissStatus();
  environment_.toast(Mark::success, shell::trKey("设置成功"));
}

// workingDirectory is called for its effect, and its result is dropped because the path to open is
// the display path. If it failed, the error is logged and openPath decides by whether the shown
// folder exists.
void StorageSettings::openDirectory(Type type) {
  (void)workingDirectory(type);
  openPath(QString::fromStdString(displayPath(type)));
}

void StorageSettings::openKqlogDirectory() { openPath(QString::fromStdString(kqlogDirectory())); }

// Both open methods end here. Their earlier failures arrive as an empty path and become the first
// toast.
void StorageSettings::openPath(const QString& path) {
  if (path.isEmpty() || !QFileInfo(path).isDir()) {
    environment_.toast(Mark::error, shell::trKey("目录不存在"));
    return;
  }
  if (!environment_.storageDialogs->openFolder(path)) environment_.toast(Mark::error, shell::trKey("打开目录失败"));
}

}  // namespace pages
