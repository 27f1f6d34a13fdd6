// The file player's one controller: a thin front over the parts it owns, each of which
// works on the one state object. The parts:
//   playback  - slots, layouts and pages, client handles, the play chain, textures
//   events    - the native player's record events, progress, speed, seek and sound
//   playlist  - path forms, records, the lists, persistence, pickers, open requests
//   window    - preferences, the native player's start, size, keys, full screen, closing
//   library   - durations and the matching of player messages to files
//   covers    - the files' cover pictures
//   history   - the file panel's searched, grouped and paged list
//   deletion  - removing records and files
//   images    - the picture viewer's list
// UI thread only. The process ends through the window part's closing road.
#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/super_put_controller.h"
#include "file_player/file_player_app_state.h"
#include "file_player/file_player_needs.h"

namespace video_grid {
class VideoLayoutManager;
struct VideoGridConfig;
}

namespace file_player {

class FilePlayerPlayback;
class FilePlayerEvents;
class FilePlayerPlaylist;
class FilePlayerWindow;
class FilePlayerLibrary;
class FilePlayerCovers;
class FilePlayerHistory;
class FilePlayerDeletion;
class FilePlayerImages;

class FilePlayerAppLogic final : public core::SuperPutController<FilePlayerAppState> {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "FilePlayerAppLogic";

  FilePlayerAppLogic(QString initialFile, QStringList initialPlaylist, FilePlayerNeeds needs = {});
  ~FilePlayerAppLogic() override;

  // Listeners, preferences, the grid's wiring, open requests, the lists.
  void onInit() override;
  // After the first frame: the native player's start and the entry file's play.
  QCoro::Task<void> onReady();
  void onClose() override;

  const QString initialFile;
  const QStringList initialPlaylist;

  FilePlayerPlayback& playback() { return *playback_; }
  FilePlayerEvents& events() { return *events_; }
  FilePlayerPlaylist& playlist() { return *playlist_; }
  FilePlayerWindow& window() { return *window_; }
  FilePlayerLibrary& library() { return *library_; }
  FilePlayerCovers& covers() { return *covers_; }
  FilePlayerHistory& history() { return *history_; }
  FilePlayerDeletion& deletion() { return *deletion_; }
  FilePlayerImages& images() { return *images_; }

  player_binding::AppPlayerDesktop& player() { return *needs_.player; }
  const FilePlayerNeeds& needs() const { return needs_; }
  // Shutdown has begun: nothing new starts.
  bool isClosing() const { return closing_; }
  void setClosing() { closing_ = true; }

  // A new grid view over the state (the page makes one whenever `layoutRefreshTick`
  // changes); its pages count as `getTotalPages`.
  video_grid::VideoLayoutManager* makeVideoLayoutManager(QWidget* parent);
  int totalPages() const;

 private:
  FilePlayerNeeds needs_;
  bool closing_ = false;
  bool initialized_ = false;
  std::unique_ptr<FilePlayerPlayback> playback_;
  std::unique_ptr<FilePlayerEvents> events_;
  std::unique_ptr<FilePlayerPlaylist> playlist_;
  std::unique_ptr<FilePlayerWindow> window_;
  std::unique_ptr<FilePlayerLibrary> library_;
  std::unique_ptr<FilePlayerCovers> covers_;
  std::unique_ptr<FilePlayerHistory> history_;
  std::unique_ptr<FilePlayerDeletion> deletion_;
  std::unique_ptr<FilePlayerImages> images_;
  core::RxList<int64_t> selectedVideoItems_;
  core::Rx<std::optional<bool>> showIndexNumber_{true};
};

}  // namespace file_player
