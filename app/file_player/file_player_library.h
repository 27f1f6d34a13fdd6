// The file player's durations: a value the player reports replaces a known one;
// otherwise the file's "duration" attribute, the recording reader (".kq") and the media
// probe fill a missing one, four files at a time with a yield between groups. They are
// kept under "file_player_recent_playlist_durations" (a JSON map of normalised path to
// seconds), written 350 ms after the last change. A ".kq" recording's length becomes
// its real playing length when its playback ends. Also matches the player's messages
// to playlist entries, by the exact path the player names. UI thread only.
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
  // The playlist entry the player's message names: its path exactly (after "\" became
  // "/"); a file of the same name in another folder is another file.
  std::optional<QString> findPlaylistFileForMessage(const QString& value);
  void restorePersistedDurations();
  QCoro::Task<void> persistPlaylistDurations();
  // A ".kq" recording's real length, from where its playback ended: kept like a
  // reported one and written to the file's "duration" attribute.
  QCoro::Task<void> correctKqDurationFromPlayback(QString file, int reachedSeconds);
  void removeDurationForFile(const QString& path);
  // The record's duration text (reads its revision, so that a row asking is rebuilt).
  std::optional<QString> durationTextForFile(const QString& path);
  size_t pendingDurationCount() const { return pendingDurationLoads_.size(); }

  void dispose() { writeTimer_.cancel(); }

 private:
  void storeDuration(const QString& normalized, int seconds, bool scheduleWrite);
  void scheduleDurationPersistence();

  FilePlayerAppLogic& logic_;
  FilePlayerAppState& state_;
  std::set<QString> pendingDurationLoads_;
  core::TimerHandle writeTimer_;
};

}  // namespace file_player
