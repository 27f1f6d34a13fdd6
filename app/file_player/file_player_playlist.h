// The file player's lists and what it keeps: path forms (through FilePlayerPaths), the
// record of every listed file, existence tests (32 at a time with a yield between; every
// question to the file system, links and existence, is asked off the UI thread), the
// start-up assembly of the video and picture lists, appending (sorted, free slots
// filled), the file and folder pickers, the open requests of later launches, revealing a
// file, clearing, the video/picture switch and the settings box keys:
//   "file_player_recent_playlist"        list of normalised paths, in list order
//   "file_player_recent_image_playlist"  the same for pictures
//   "file_player_preferences"            the preferences record (JSON text of a map)
// UI thread only.
#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "file_player/file_player_app_state.h"
#include "file_player/file_player_paths.h"
#include "shell/startup/services/file_player_open_bridge.h"

namespace file_player {

class FilePlayerAppLogic;

class FilePlayerPlaylist {
 public:
  static constexpr const char* kPlaylistKey = "file_player_recent_playlist";
  static constexpr const char* kImagePlaylistKey = "file_player_recent_image_playlist";
  static constexpr const char* kPreferencesKey = "file_player_preferences";
  static constexpr int kAvailabilityBatch = 32;

  explicit FilePlayerPlaylist(FilePlayerAppLogic& logic);

  // Path forms.
  QString normalize(const QString& path) { return paths_.normalize(path); }
  QString identityKey(const QString& path) { return paths_.identityKey(path); }
  bool isSamePath(const QString& a, const QString& b) { return paths_.isSamePath(a, b); }
  // Resolves the links of paths that come in (normalize then gives their resolved form).
  QCoro::Task<void> resolvePaths(QStringList paths);
  // Whether each normalised path is a file now; false for all when the pool is gone.
  QCoro::Task<std::vector<bool>> filesExist(QStringList normalized);
  // The file exists now and has a video extension (the outcome goes into its record).
  QCoro::Task<bool> isSupportedFile(QString path);
  // The file exists now and has a picture extension.
  QCoro::Task<bool> isSupportedImageFile(QString path);
  QCoro::Task<bool> isPathMissing(QString path);
  // Only what the record says: a file never tested counts as present.
  bool isPathMissingForList(const QString& path);

  // Records.
  FileRecordMetadata& recordMetadataForPath(const QString& path);
  const FileRecordMetadata* recordOf(const QString& path);
  void setCachedRecordAvailability(const QString& path, bool exists);
  QCoro::Task<void> refreshRecordAvailability(QStringList paths);
  size_t recordCount() const { return records_.size(); }
  // Drops a file's record and its pending existence test.
  void removeRecord(const QString& path);
  void forEachRecord(const std::function<void(FileRecordMetadata&)>& visit);

  // Start-up assembly (after the preferences were restored).
  void initPlaylistAndSlots(const QString& initialFile, const QStringList& initialPlaylist);
  QStringList loadPersistedPlaylist(const char* key);

  // The newly added paths, in candidate order.
  QCoro::Task<QStringList> appendPlaylist(QStringList candidates, bool candidatesVerified = false,
                                          bool showNoNewMessage = true);
  QCoro::Task<QStringList> appendImagePlaylist(QStringList candidates, bool candidatesVerified = false,
                                               bool showNoNewMessage = true);

  QCoro::Task<void> persistPlaylist();
  QCoro::Task<void> persistImagePlaylist();
  QCoro::Task<void> persistPlayerPreferences();
  // No scoped access to keep on this platform; kept for the order of the steps.
  QCoro::Task<void> persistSecurityScopedFiles() { co_return; }
  QCoro::Task<void> restorePlaylistSecurityScopedAccess() { co_return; }

  QCoro::Task<void> openFilesFromPicker();
  QCoro::Task<void> openFolderFromPicker();
  QCoro::Task<void> openFileLocation(QString path);
  QCoro::Task<void> handleExternalOpenRequest(shell::FilePlayerOpenRequest request);
  void selectFileListRecord(const QString& path, FilePlayerContentMode mode);
  QCoro::Task<void> clearPlaylistRecords();
  QCoro::Task<void> clearCurrentModeRecords();
  QCoro::Task<void> switchContentMode(FilePlayerContentMode mode);

 private:
  QCoro::Task<bool> isSupported(QString path, bool (*typed)(const QString&));
  QStringList normalizedAll(const QStringList& paths);
  // Resolves the candidates' links; then, unless verified, whether each is a file.
  QCoro::Task<std::vector<bool>> prepareCandidates(QStringList candidates, bool verified);
  QCoro::Task<void> openVideoFilesFromPicker();
  QCoro::Task<void> playFirstNew(const QStringList& added);
  void writeList(const char* key, const std::vector<QString>& list);

  FilePlayerAppLogic& logic_;
  FilePlayerAppState& state_;
  FilePlayerPaths paths_;
  std::map<QString, std::unique_ptr<FileRecordMetadata>> records_;
  std::set<QString> pendingAvailabilityChecks_;
};

}  // namespace file_player
