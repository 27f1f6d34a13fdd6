// The covers of the video list: a small JPEG per file, taken from the running player
// (0.35 of the frame, "cover_<hash>.jpg" in the cover folder), kept under
// "file_player_recent_playlist_covers" (a JSON map of normalised path to cover file).
// A cover is taken 850 ms after a picture of the file starts, at its end and when its
// client is released in the middle; the updates of one client run one after another.
// A new picture is written beside the cover (".tmp.jpg") and swapped in through a
// backup (".bak.jpg") that puts the previous cover back when the swap fails. Only
// files inside the cover folder with the cover form are ever deleted, whatever the
// stored map says. UI thread only.
#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "file_player/file_player_app_state.h"
#include "pages/app_video_preview/serial_chain.h"

namespace file_player {

class FilePlayerAppLogic;

class FilePlayerCovers {
 public:
  static constexpr const char* kCoversKey = "file_player_recent_playlist_covers";
  static constexpr const char* kCoverFolderName = "file_player_record_covers";
  static constexpr double kCoverScale = 0.35;
  static constexpr std::chrono::milliseconds kStartDelay{850};
  static constexpr int kValidationBatch = 32;

  explicit FilePlayerCovers(FilePlayerAppLogic& logic);

  // 64-bit FNV-1a over the UTF-16 units, as signed lower-case hex ("-" and the
  // magnitude when negative), "0"-padded on the left to 16.
  static QString stablePathHash(const QString& text);
  QString coverFolder() const { return folder_; }
  // "cover_<hash of the identity key>.jpg" in the cover folder.
  QString coverFileForPath(const QString& path);
  // A cover file, its ".tmp.jpg" or its ".bak.jpg", inside the cover folder.
  bool isOwnCoverFile(const QString& file) const;

  // Takes a cover of the client's picture (after `delay` when given).
  QCoro::Task<void> updateFromPlayer(int64_t client, QString path, std::optional<int> channel,
                                     std::chrono::milliseconds delay = std::chrono::milliseconds(0));
  // A cover before a client goes, unless its playback reached the end.
  QCoro::Task<void> updateBeforeClientRelease(QString path, int64_t client);
  // Swaps `fresh` in as `cover`; the previous cover stays on failure.
  static bool replaceCoverFile(const QString& fresh, const QString& cover);

  QCoro::Task<void> removeCoverForFile(QString path);
  void pruneToPlaylist();
  QCoro::Task<void> persist();
  void restore();
  QCoro::Task<void> validateRestored(std::vector<std::pair<QString, QString>> covers);
  QCoro::Task<void> clearForPlaylist();

  // Read the record's revision, so that a row asking is rebuilt when it changes.
  std::optional<QString> coverPathForFile(const QString& path);
  int coverRefreshTickForFile(const QString& path);

 private:
  QCoro::Task<void> perform(int64_t client, QString path, std::optional<int> channel, std::chrono::milliseconds delay);
  bool stillWanted(int64_t client, const QString& path);
  void deleteCoverFile(const QString& file) const;
  void coverChanged(const QString& normalized, const std::optional<QString>& cover);

  FilePlayerAppLogic& logic_;
  FilePlayerAppState& state_;
  QString folder_;
  std::map<int64_t, std::unique_ptr<pages::SerialChain>> pendingUpdates_;
};

}  // namespace file_player
