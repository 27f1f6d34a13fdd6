// The storage folders of the system settings on temporary folders with the real storage
// mapper: moves with and without their files, the merge question, refusals while a
// playback controller caches, the mapper's failures as toasts, reset, opening, and
// sizes (a link loop inside a folder included).
#include <filesystem>
#include <fstream>

#include "core/service_locator.h"
#include "pages/app_system_settings/directory_size.h"
#include "pages/app_system_settings/storage_texts.h"
#include "pages/services/page_controls.h"
#include "services/storage/app_storage_directory_mapper.h"
#include "system_settings_world.h"

namespace pages::testing {
namespace {

namespace fs = std::filesystem;
using core::LoadingIndicator;
using services::AppStorageDirectoryFailureReason;
using services::AppStorageDirectoryMapper;
using services::AppStorageDirectoryType;
using Decision = services::AppStorageDirectoryMergeDecision;

constexpr int64_t kUser = 300001;

void writeFile(const fs::path& path, size_t bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

class CachingCloudPlay final : public ICloudPlayControl {
 public:
  VideoCacheTasks tasks;
  int refreshes = 0;
  QCoro::Task<void> updateAllCloudSearchDate() override { co_return; }
  VideoCacheTasks cloudCacheTasks() const override { return tasks; }
  QCoro::Task<void> refreshCloudStorageDirectory() override {
    ++refreshes;
    co_return;
  }
};

class StorageSettingsTest : public SystemSettingsWorld {
 protected:
  void SetUp() override {
    SystemSettingsWorld::SetUp();
    ASSERT_NO_FATAL_FAILURE(signIn(kUser));
  }
  fs::path fixed(AppStorageDirectoryType type) const {
    return AppStorageDirectoryMapper::defaultPath(type, std::to_string(kUser));
  }
  fs::path place(const std::string& name) const { return path("choices") / name; }
  void run(QCoro::Task<void>&& task) {
    bool done = false;
    std::move(task).then([&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
  }
};

TEST(StorageTextsTest, SizeAndByteRows) {
  const struct {
    int64_t bytes;
    const char* size;
    const char* text;
  } rows[] = {
      {0, "0.00 B", "0 B"},
      {500, "500.00 B", "500 B"},
      {1023, "1023.00 B", "1023 B"},
      {1536, "1.50 KB", "1.50 KB"},
      {1048576, "1.00 MB", "1.00 MB"},
      {int64_t(3) << 30, "3.00 GB", "3.00 GB"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(system_settings::sizeText(row.bytes), row.size) << row.bytes;
    EXPECT_EQ(system_settings::byteText(row.bytes), row.text) << row.bytes;
  }
  EXPECT_DOUBLE_EQ(system_settings::progressFraction({50, 200, 1, 9}), 0.25);
  EXPECT_DOUBLE_EQ(system_settings::progressFraction({0, 0, 3, 4}), 0.75);
  EXPECT_DOUBLE_EQ(system_settings::progressFraction({0, 0, 0, 0}), 0);
  EXPECT_DOUBLE_EQ(system_settings::progressFraction({300, 200, 0, 0}), 1);
  EXPECT_EQ(system_settings::progressText({50, 200, 1, 9}), "正在移动文件 25% (1/9)");
}

TEST(StorageTextsTest, FailureReasonRows) {
  const std::pair<AppStorageDirectoryFailureReason, const char*> rows[] = {
      {AppStorageDirectoryFailureReason::notFound, "设置失败，目录不存在"},
      {AppStorageDirectoryFailureReason::permissionDenied, "设置失败，目录没有读写权限"},
      {AppStorageDirectoryFailureReason::inUse, "设置失败，目录或文件正在使用中"},
      {AppStorageDirectoryFailureReason::nameConflict, "设置失败，目标目录已存在同名文件或目录，请清理后重试"},
      {AppStorageDirectoryFailureReason::unknown, "设置失败，请检查目录状态"},
  };
  for (const auto& [reason, text] : rows) EXPECT_EQ(system_settings::failureReasonText(reason), text);
}

TEST_F(StorageSettingsTest, MigrationMovesTheFilesAndLinksTheFixedPath) {
  const auto type = AppStorageDirectoryType::snapshot;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) writeFile(fixed(type) / name, 20);
  const fs::path target = place("pictures");
  fs::create_directories(target);
  AppSystemSettingsLogic& logic = open();
  run(logic.refreshDirectories());
  EXPECT_EQ(logic.state().snapshotDirSize.value(), "60.00 B");
  EXPECT_FALSE(logic.state().snapshotDirIsCustom.value());

  dialogs_->folder = QString::fromStdString(target.string());
  dialogs_->migration = true;
  run(logic.onClickSetSnapshotDir());
  ASSERT_EQ(dialogs_->migrationQuestions.size(), 1u);
  EXPECT_EQ(dialogs_->migrationQuestions[0], (services::AppStorageDirectoryStats{3, 60}));
  EXPECT_EQ(system_settings::byteText(dialogs_->migrationQuestions[0].totalBytes), "60 B");
  EXPECT_EQ(dialogs_->chooserStarts, std::vector<QString>{QString::fromStdString(fixed(type).string())});
  EXPECT_TRUE(fs::is_symlink(fixed(type)));
  EXPECT_EQ(fs::canonical(fixed(type)), fs::canonical(target));
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) EXPECT_TRUE(fs::exists(target / name)) << name;
  const AppSystemSettingsState& state = logic.state();
  EXPECT_EQ(state.snapshotDirPath.value().toStdString(), target.string());
  EXPECT_TRUE(state.snapshotDirIsCustom.value());
  EXPECT_EQ(state.snapshotDirSize.value(), "60.00 B");
  EXPECT_FALSE(state.directorySettingBusy.value());
  ASSERT_FALSE(statuses_.empty());
  EXPECT_EQ(statuses_.front().first, "设置中...");
  EXPECT_TRUE(std::any_of(statuses_.begin(), statuses_.end(),
                          [](const auto& s) { return s.first.startsWith("正在移动文件") && s.second; }))
      << "the progress reaches the loading indicator";
  EXPECT_EQ(toasts_.back(), (Toast{LoadingIndicator::Mark::success, "设置成功"}));

  run(logic.onClickResetSnapshotDir());
  EXPECT_FALSE(fs::is_symlink(fixed(type)));
  EXPECT_TRUE(fs::is_directory(fixed(type)));
  EXPECT_TRUE(fs::exists(target / "a.jpg")) << "the chosen folder keeps what lies there";
  EXPECT_FALSE(state.snapshotDirIsCustom.value());
  EXPECT_EQ(state.snapshotDirSize.value(), "0.00 B");
  EXPECT_EQ(toasts_.back(), (Toast{LoadingIndicator::Mark::success, "设置成功"}));
}

TEST_F(StorageSettingsTest, CancelledQuestionsChangeNothing) {
  const auto type = AppStorageDirectoryType::localVideoCache;
  writeFile(fixed(type) / "0first.kq", 2);  // moved before the merge question comes
  writeFile(fixed(type) / "2024/a.kq", 4);
  writeFile(fixed(type) / "2024/05/b.kq", 5);
  const fs::path target = place("videos");
  writeFile(target / "2024/old.kq", 3);
  AppSystemSettingsLogic& logic = open();

  dialogs_->folder = std::nullopt;  // nothing chosen
  run(logic.onClickSetLocalVideoDir());
  EXPECT_TRUE(dialogs_->migrationQuestions.empty());
  EXPECT_TRUE(toasts_.empty());

  dialogs_->folder = QString::fromStdString(target.string());
  dialogs_->migration = std::nullopt;  // "取消" at the migration question
  run(logic.onClickSetLocalVideoDir());
  EXPECT_EQ(dialogs_->migrationQuestions.size(), 1u);
  EXPECT_FALSE(fs::is_symlink(fixed(type)));
  EXPECT_TRUE(fs::exists(fixed(type) / "2024/a.kq"));
  EXPECT_TRUE(statuses_.empty());
  EXPECT_TRUE(toasts_.empty());

  dialogs_->migration = true;
  dialogs_->merge = Decision::cancel;
  run(logic.onClickSetLocalVideoDir());
  ASSERT_EQ(dialogs_->mergeQuestions.size(), 1u);
  EXPECT_EQ(dialogs_->mergeQuestions[0].directoryName, "2024");
  EXPECT_EQ(toasts_.back(), (Toast{LoadingIndicator::Mark::none, "已取消目录设置"}));
  EXPECT_FALSE(fs::is_symlink(fixed(type)));
  EXPECT_TRUE(fs::exists(target / "2024/old.kq")) << "what the target held stays";
  EXPECT_TRUE(fs::exists(fixed(type) / "0first.kq")) << "a file moved before the cancel is back where the client looks";
  EXPECT_FALSE(fs::exists(target / "0first.kq"));
  EXPECT_FALSE(AppStorageDirectoryMapper::customTargetPath(type, std::to_string(kUser)));
  EXPECT_GE(dismissals_, 2) << "dismissed for the question and after the failure";
  EXPECT_FALSE(logic.state().directorySettingBusy.value());
}

TEST_F(StorageSettingsTest, RunningCloudCacheRefusesOnlyItsOwnFolder) {
  CachingCloudPlay cloud;
  cloud.tasks.deviceCaching = true;
  core::Locator::global().putRef<ICloudPlayControl>(cloud);
  AppSystemSettingsLogic& logic = open();
  dialogs_->folder = QString::fromStdString(place("cloud").string());
  fs::create_directories(place("cloud"));
  run(logic.onClickSetCloudVideoDir());
  EXPECT_TRUE(dialogs_->chooserStarts.empty()) << "refused before the chooser";
  EXPECT_EQ(toasts_.back(),
            (Toast{LoadingIndicator::Mark::none, "云回放缓存或导出任务正在进行，请完成或取消后再修改目录"}));
  run(logic.onClickResetCloudVideoDir());
  EXPECT_EQ(toasts_.size(), 2u);

  dialogs_->folder = QString::fromStdString(place("snaps").string());
  fs::create_directories(place("snaps"));
  run(logic.onClickSetSnapshotDir());
  EXPECT_TRUE(fs::is_symlink(fixed(AppStorageDirectoryType::snapshot))) << "snapshots move while the cloud caches";

  cloud.tasks = {};
  run(logic.onClickSetCloudVideoDir());
  EXPECT_TRUE(fs::is_symlink(fixed(AppStorageDirectoryType::cloudVideoCache)));
  EXPECT_EQ(cloud.refreshes, 1) << "the cloud playback resolves its folder again";
}

TEST_F(StorageSettingsTest, ACacheStartedWhileTheQuestionIsOpenStopsTheMove) {
  CachingCloudPlay cloud;
  core::Locator::global().putRef<ICloudPlayControl>(cloud);
  const auto type = AppStorageDirectoryType::cloudVideoCache;
  writeFile(fixed(type) / "DEV-1/20240510/clip.mp4", 8);
  AppSystemSettingsLogic& logic = open();
  fs::create_directories(place("cloud"));
  dialogs_->folder = QString::fromStdString(place("cloud").string());
  dialogs_->migration = true;
  dialogs_->whileAskingMigration = [&] { cloud.tasks.deviceCaching = true; };
  run(logic.onClickSetCloudVideoDir());
  ASSERT_EQ(dialogs_->migrationQuestions.size(), 1u);
  EXPECT_EQ(toasts_.back(),
            (Toast{LoadingIndicator::Mark::none, "云回放缓存或导出任务正在进行，请完成或取消后再修改目录"}));
  EXPECT_FALSE(fs::is_symlink(fixed(type)));
  EXPECT_TRUE(fs::exists(fixed(type) / "DEV-1/20240510/clip.mp4")) << "nothing moved under the writer";
  EXPECT_TRUE(statuses_.empty());
  EXPECT_FALSE(logic.state().directorySettingBusy.value());
}

TEST_F(StorageSettingsTest, MapperFailuresBecomeTheirToasts) {
  AppSystemSettingsLogic& logic = open();
  const fs::path shared = place("shared");
  fs::create_directories(shared);
  dialogs_->folder = QString::fromStdString(shared.string());
  run(logic.onClickSetLocalVideoDir());
  ASSERT_TRUE(fs::is_symlink(fixed(AppStorageDirectoryType::localVideoCache)));
  run(logic.onClickSetCloudVideoDir());
  EXPECT_EQ(toasts_.back(), (Toast{LoadingIndicator::Mark::error, "本地视频和云回放视频不能设置为同一个目录"}));
  EXPECT_FALSE(fs::is_symlink(fixed(AppStorageDirectoryType::cloudVideoCache)));

  dialogs_->folder = QString::fromStdString(fixed(AppStorageDirectoryType::snapshot).string() + "/inner");
  run(logic.onClickSetSnapshotDir());  // inside its own fixed path
  EXPECT_EQ(toasts_.back().mark, LoadingIndicator::Mark::error);
  EXPECT_FALSE(fs::is_symlink(fixed(AppStorageDirectoryType::snapshot)));
  EXPECT_FALSE(logic.state().directorySettingBusy.value());
}

TEST_F(StorageSettingsTest, OpeningFolders) {
  AppSystemSettingsLogic& logic = open();
  logic.onClickOpenSnapshotDir();
  EXPECT_EQ(dialogs_->openedFolders, std::vector<QString>{QString::fromStdString(fixed(AppStorageDirectoryType::snapshot).string())});
  logic.onClickOpenKqlogDir();
  EXPECT_EQ(dialogs_->openedFolders.back().toStdString(), path("data/KQLog").string());
  dialogs_->opens = false;
  logic.onClickOpenCloudVideoDir();
  EXPECT_EQ(toasts_.back(), (Toast{LoadingIndicator::Mark::error, "打开目录失败"}));
}

TEST_F(StorageSettingsTest, WithoutUserEveryFolderIsEmpty) {
  signOut();
  AppSystemSettingsLogic& logic = open();
  run(logic.refreshDirectories());
  const AppSystemSettingsState& state = logic.state();
  EXPECT_EQ(state.snapshotDirPath.value(), "");
  EXPECT_EQ(state.snapshotDirSize.value(), "0 MB");
  EXPECT_EQ(state.localVideoDirSize.value(), "0 MB");
  EXPECT_EQ(state.cloudVideoDirSize.value(), "0 MB");
  run(logic.onClickSetSnapshotDir());
  EXPECT_TRUE(dialogs_->chooserStarts.empty());
  EXPECT_EQ(toasts_.back(), (Toast{LoadingIndicator::Mark::error, "设置失败"}));
  logic.onClickOpenSnapshotDir();
  EXPECT_EQ(toasts_.back(), (Toast{LoadingIndicator::Mark::error, "目录不存在"}));
}

TEST_F(StorageSettingsTest, LinksBelowTheFolderAreCountedNotEntered) {
  const fs::path folder = place("looped");
  writeFile(folder / "a.bin", 100);
  writeFile(folder / "day/b.bin", 28);
  fs::create_directory_symlink(folder, folder / "day/loop");  // a loop back to the top
  writeFile(place("elsewhere/huge.bin"), 4096);
  fs::create_directory_symlink(place("elsewhere"), folder / "far");
  const fs::path linked = place("linked");
  fs::create_directory_symlink(folder, linked);  // the folder itself reached by a link

  EXPECT_EQ(system_settings::directoryBytes(folder.string()), std::optional<int64_t>(128));
  EXPECT_EQ(system_settings::directoryBytes(linked.string()), std::optional<int64_t>(128));
  EXPECT_EQ(system_settings::directoryBytes(place("missing").string()), std::optional<int64_t>(0));
  std::optional<QString> text;
  system_settings::directorySizeText(linked.string()).then([&](QString t) { text = t; });
  ASSERT_TRUE(waitUntil([&] { return text.has_value(); }));
  EXPECT_EQ(*text, "128.00 B");
}

}  // namespace
}  // namespace pages::testing
