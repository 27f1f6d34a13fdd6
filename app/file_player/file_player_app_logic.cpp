/*
 * Sets up the file player's controller and the parts it owns, and wires the video grid to them.
 * The constructor fills in missing services and creates the parts, onInit starts the listeners and
 * fills the slots, and onReady later starts the native player and plays the entry file. Grid
 * callbacks forward user actions to the playback and events parts, which work on the shared state.
 * Code that resumes after a wait or runs from a callback first checks that the controller still
 * exists.
 */
#include "file_player/file_player_app_logic.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/coro.h"
#include "file_player/file_player_covers.h"
#include "file_player/file_player_delete_dialogs.h"
#include "file_player/file_player_deletion.h"
#include "file_player/file_player_events.h"
#include "file_player/file_player_history.h"
#include "file_player/file_player_images.h"
#include "file_player/file_player_library.h"
#include "file_player/file_player_paths.h"
#include "file_player/file_player_playback.h"
#include "file_player/file_player_playlist.h"
#include "file_player/file_player_window.h"
#include "pages/chrome/fullscreen_controller.h"
#include "pages/services/texture_source.h"
#include "player_binding/app_player_desktop.h"
#include "shell/startup/app_startup.h"
#include "shell/startup/app_stores.h"
#include "shell/startup/cross_platform_paths.h"
#include "shell/startup/file_player_open_bridge.h"
#include "shell/startup/services/startup_services.h"
#include "translations/tr.h"
#include "video_grid/video_layout_manager.h"

namespace file_player {
namespace {

// The process's own services wherever the caller gave none.
FilePlayerNeeds completed(FilePlayerNeeds needs) {
  // Only unset members are filled, so a caller, such as a test, can replace any single service and
  // keep the rest.
  if (needs.player == nullptr) needs.player = &player_binding::AppPlayerDesktop::instance();
  if (needs.window == nullptr) needs.window = shell::AppStartup::window();
  if (needs.settingsBox == nullptr) needs.settingsBox = shell::AppStores::settingsBox();
  // The cast gives null when there is no bridge or it is of another type; openRequests and
  // stopOpenBridge then stay as the caller left them.
  auto* bridge = dynamic_cast<shell::FilePlayerOpenBridge*>(shell::StartupServices::instance().filePlayerBridge.get());
  if (needs.openRequests == nullptr && bridge != nullptr) needs.openRequests = &bridge->requests();
  // The lambda keeps the bare pointer, so the bridge must still exist when it is called.
  if (!needs.stopOpenBridge && bridge != nullptr) needs.stopOpenBridge = [bridge] { return bridge->stopServer(); };
  if (!needs.pickFiles) {
    needs.pickFiles = [](const QString& accept, const QStringList& extensions) {
      QFileDialog dialog(nullptr, shell::trKey("打开文件"));
      dialog.setFileMode(QFileDialog::ExistingFiles);
      dialog.setLabelText(QFileDialog::Accept, accept);
      QStringList patterns;
      for (const QString& extension : extensions) patterns << QStringLiteral("*.") + extension;
      // Only a list equal to imageExtensions() is labelled "image"; any other is "video".
      // Extensions mp4 and mkv give the filter "video (*.mp4 *.mkv)".
      const QString group = extensions == imageExtensions() ? QStringLiteral("image") : QStringLiteral("video");
      dialog.setNameFilter(QStringLiteral("%1 (%2)").arg(group, patterns.join(QLatin1Char(' '))));
      // Cancelling gives an empty list, the same as choosing nothing.
      return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    };
  }
  if (!needs.pickFolder) {
    needs.pickFolder = [](const QString& accept) {
      QFileDialog dialog(nullptr, shell::trKey("打开文件夹"));
      dialog.setFileMode(QFileDialog::Directory);
      dialog.setOption(QFileDialog::ShowDirsOnly);
      dialog.setLabelText(QFileDialog::Accept, accept);
      const QStringList chosen = dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
      // Cancelling gives an empty path, which callers have to take as no choice.
      return chosen.isEmpty() ? QString() : chosen.front();
    };
  }
  if (!needs.revealFile) needs.revealFile = [](QString path) { return shell::CrossPlatformPaths::revealFileInDirectory(path); };
  if (!needs.askDelete) needs.askDelete = askDeleteQuestion;
  if (needs.coverFolder.isEmpty()) {
    needs.coverFolder = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                            .filePath(QString::fromLatin1(FilePlayerCovers::kCoverFolderName));
  }
  if (needs.executableFolder.isEmpty()) needs.executableFolder = QCoreApplication::applicationDirPath();
  return needs;
}

}  // namespace

// Members are built in the order the class declares them. Each part receives *this while the parts
// after it do not exist yet, so a part's constructor may use the initial files and needs_, but not
// a later part or the grid's selection members.
FilePlayerAppLogic::FilePlayerAppLogic(QString file, QStringList playlist, FilePlayerNeeds needs)
    : initialFile(std::move(file)),
      initialPlaylist(std::move(playlist)),
      needs_(completed(std::move(needs))),
      playback_(std::make_unique<FilePlayerPlayback>(*this)),
      events_(std::make_unique<FilePlayerEvents>(*this)),
      playlist_(std::make_unique<FilePlayerPlaylist>(*this)),
      window_(std::make_unique<FilePlayerWindow>(*this)),
      library_(std::make_unique<FilePlayerLibrary>(*this)),
      covers_(std::make_unique<FilePlayerCovers>(*this)),
      history_(std::make_unique<FilePlayerHistory>(*this)),
      deletion_(std::make_unique<FilePlayerDeletion>(*this)),
      images_(std::make_unique<FilePlayerImages>(*this)) {
  (void)pages::FullscreenController::to();
}

// Runs while all parts still exist; members are destroyed only after this body. onClose calls
// disposeListeners too, so it has to tolerate a second call.
FilePlayerAppLogic::~FilePlayerAppLogic() { window_->disposeListeners(); }

void FilePlayerAppLogic::onInit() {
  // The flag is set before the work, so a repeated or nested call does not add the listeners or
  // fill the slots twice.
  if (initialized_) return;
  initialized_ = true;
  window_->listen();
  window_->restorePlayerPreferences();
  playlist_->initPlaylistAndSlots(initialFile, initialPlaylist);
  SuperPutController::onInit();
}

QCoro::Task<void> FilePlayerAppLogic::onReady() {
  // The controller can be deleted while the coroutine is suspended. Each wait that is followed by
  // further use of members is therefore followed by a check of self; the last one needs none.
  QPointer<FilePlayerAppLogic> self(this);
  auto pending60 = playlist_->restorePlaylistSecurityScopedAccess();
  co_await std::move(pending60);
  if (!self) co_return;
  QString entry = playlist_->normalize(initialFile);
  bool playable = false;
  // Without an entry file playable stays false and no support test is made.
  if (!initialFile.isEmpty()) {
    auto testing = playlist_->isSupportedFile(entry);
    playable = co_await std::move(testing);
    if (!self) co_return;
  }
  if (playable) {
    QStringList paths;
    paths << entry;
    auto pending61 = library_->loadDurationsNow(paths);
    co_await std::move(pending61);
    if (!self) co_return;
  }
  // The player starts for an empty launch or for a playable entry. An entry file that is not
  // supported skips both this step and playing.
  if (initialFile.isEmpty() || playable) {
    auto pending62 = window_->initializeLocalReplayPlayer();
    co_await std::move(pending62);
    if (!self) co_return;
  }
  // playerReady is read only now, after the start has been awaited, because a finished start does
  // not by itself mean the player is ready.
  if (playable && state().playerReady.value()) {
    auto pending63 = playback_->playInitialSlots();
    co_await std::move(pending63);
  }
}

void FilePlayerAppLogic::onClose() {
  window_->disposeListeners();
  SuperPutController::onClose();
}

// The config points into the state and into this object's own members, so the controller must
// outlive the grid's use of them. The callbacks hold a QPointer instead and do nothing, or return
// an empty value, once the controller is gone.
video_grid::VideoLayoutManager* FilePlayerAppLogic::makeVideoLayoutManager(QWidget* parent) {
  FilePlayerAppState& s = state();
  video_grid::VideoGridConfig config;
  config.currentPage = &s.currentPage;
  config.layoutMode = &s.currentLayoutMode;
  config.textureIds = &s.textureIds;
  config.videoControlStates = &s.videoControlStates;
  config.showTitle = &s.showTitle;
  config.showIndexNumber = &showIndexNumber_;
  config.selectedVideoItems = &selectedVideoItems_;
  config.playMode = player_binding::DesktopPlayMode::recordPlayMode;
  config.showRecordBtn = false;
  config.textures = pages::appTextureSource();
  QPointer<FilePlayerAppLogic> self = this;
  config.getVideoTitle = [self](int64_t texture) -> std::optional<QString> {
    if (!self) return QString();
    // A texture without a title is shown with an empty one, not treated as an error.
    const QString* title = self->state().textureTitles.find(texture);
    return title ? *title : QString();
  };
  config.getAudioVolume = [self](int64_t texture) -> std::optional<int> {
    return self ? std::optional<int>(self->events().getAudioVolume(texture)) : std::nullopt;
  };
  config.onAudioVolumeChange = [self](int64_t texture, int volume) {
    // The callback itself cannot wait, so the coroutine is launched and the grid goes on at once;
    // the state shows the outcome later. The other launching callbacks follow the same pattern.
    if (self) core::launch(self->events().handleAudioVolumeChange(texture, volume), "file player volume");
  };
  config.onListen = [self](int64_t texture, bool on) {
    if (self) core::launch(self->events().handleAudioListen(texture, on), "file player sound");
  };
  config.onPlayPause = [self](int64_t texture, bool play) {
    if (self) core::launch(self->playback().handlePlayPause(texture, play), "file player pause");
  };
  config.onSpeedChange = [self](int64_t texture, double speed) {
    if (self) core::launch(self->events().handleSpeedChange(texture, speed), "file player speed");
  };
  config.onSpeedListShowing = [](int64_t) { return FilePlayerEvents::getSpeedList(); };
  config.onVideoSwap = [self](int64_t from, int64_t to) {
    // The grid passes slots as 64-bit numbers, while the playback part counts them as int.
    if (self) core::launch(self->playback().handleVideoSwap(int(from), int(to)), "file player swap");
  };
  config.onVideoTap = [self](int64_t slot) {
    if (self) self->playback().selectSlot(int(slot));
  };
  auto* grid = new video_grid::VideoLayoutManager(std::move(config), parent);
  grid->unusedVideoCellPlaceholder.set(shell::trKey("选择一个文件播放"));
  return grid;
}

int FilePlayerAppLogic::totalPages() const {
  const int cells = FilePlayerPlayback::cellsOf(state().currentLayoutMode.value());
  // Rounds up so that a partly filled last page counts: with 16 slots and 9 cells, (16 + 8) / 9
  // gives 2 pages. The layout must have at least one cell, or this divides by zero.
  return (kSlotCount + cells - 1) / cells;
}

}  // namespace file_player
