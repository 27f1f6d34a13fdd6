// The file player's durations, and the places where covers, the history, deletion and
// the picture viewer join the controller. Durations: a value the player reports
// replaces a known one; otherwise the file's "duration" attribute, the recording
// reader (".kq") and the media probe fill a missing one; they are kept under
// "file_player_recent_playlist_durations" (a JSON map of normalised path to seconds),
// written 350 ms after the last change. Covers, history, deletion and pictures are not
// built yet: their calls do nothing or give the default. UI thread only.
#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <vector>

#include "core/clock.h"
#include "file_player/file_player_app_state.h"

namespace file_player {

class FilePlayerAppLogic;

class FilePlayerLibrary {
 public:
  static constexpr const char* kDurationsKey = "file_player_recent_playlist_durations";
  static constexpr std::chrono::milliseconds kDurationWriteDelay{350};
  static constexpr int kDurationGroup = 4;

  explicit FilePlayerLibrary(FilePlayerAppLogic& logic);

  // Durations.
  void loadDurations(const QStringList& paths);
  QCoro::Task<void> loadDurationsNow(QStringList paths);
  QCoro::Task<void> refreshDurationForFile(QString path, std::optional<int> preferredSeconds = std::nullopt);
  std::optional<int> durationSecondsForFile(const QString& path);
  // "754" → "12:34", "3600" → "01:00:00"; text that is no number counts as 0.
  static QString formatSeconds(const QString& seconds);
  std::optional<QString> findPlaylistFileForMessage(const QString& value);
  void restorePersistedDurations();
  QCoro::Task<void> persistPlaylistDurations();
  void correctKqDurationFromPlayback(const QString& file, int reachedSeconds);

  // Covers (not built yet).
  void restorePersistedCovers() {}
  void pruneCoverMapToPlaylist() {}
  QCoro::Task<void> updatePlaylistCoverBeforeClientRelease(QString, int64_t) { co_return; }
  void updatePlaylistCoverFromPlayer(int64_t, const QString&, std::optional<int>) {}
  QCoro::Task<void> clearCoverCacheForPlaylist() { co_return; }

  // Deletion (not built yet): the stored order as it is when it names both actions once.
  static std::vector<FilePlayerDeleteAction> normalizeDeleteActionOrder(const std::vector<QString>& names);
  QCoro::Task<void> executePrimaryDeleteShortcut() { co_return; }

  // Pictures (not built yet).
  QCoro::Task<void> openImagesFromPicker() { co_return; }
  void selectImage(const QString& path);
  // The next or previous picture of the list, round the ends.
  void selectNextImage() { stepImage(1); }
  void selectPreviousImage() { stepImage(-1); }
  QCoro::Task<void> clearImageRecords() { co_return; }

  void dispose() { writeTimer_.cancel(); }

 private:
  void storeDuration(const QString& normalized, int seconds, bool scheduleWrite);
  void scheduleDurationPersistence();
  void stepImage(int step);

  FilePlayerAppLogic& logic_;
  FilePlayerAppState& state_;
  std::set<QString> pendingDurationLoads_;
  core::TimerHandle writeTimer_;
};

}  // namespace file_player
