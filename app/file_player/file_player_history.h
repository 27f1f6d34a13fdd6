// The file panel's history list: the current mode's list as a flat run of entries
// (group headers, files, at most one load-more entry, always last), searched by the
// lower-cased path and file name 220 ms after typing stops, grouped by folder, disk
// (the mount point that holds the file) or type, with folded groups and pages of 100
// files. Only the grouping is stored (with the preferences). UI thread only.
#pragma once

#include <QString>
#include <chrono>
#include <vector>

#include "core/clock.h"
#include "file_player/file_player_app_state.h"

namespace file_player {

class FilePlayerAppLogic;

// The mount points of /proc/self/mountinfo's text, octal escapes ("\040") decoded.
std::vector<QString> parseMountPoints(const QByteArray& mountInfo);
// The longest mount point that holds `path` (whole components); empty when none.
QString mountPointOf(const QString& path, const std::vector<QString>& mountPoints);

class FilePlayerHistory {
 public:
  static constexpr int kPageSize = 100;
  static constexpr int kMaxVisible = 999999999;
  static constexpr std::chrono::milliseconds kSearchDelay{220};

  explicit FilePlayerHistory(FilePlayerAppLogic& logic);

  std::vector<FilePlayerHistoryEntry> historyListEntries(FilePlayerContentMode mode);
  QString groupKeyForPath(const QString& path, FilePlayerHistoryGroupMode mode);
  QString groupLabelForPath(const QString& path, FilePlayerHistoryGroupMode mode);
  static QString groupModeLabel(FilePlayerHistoryGroupMode mode);

  void setGroupMode(FilePlayerHistoryGroupMode mode);
  void toggleGroup(const QString& key);
  void setSearchQuery(const QString& text);
  void clearSearch();
  void loadMore();
  QString fileNameForList(const QString& path);

  // Tests give their own mount table; otherwise it is read from the system.
  void setMountPoints(std::vector<QString> mountPoints) { mountPoints_ = std::move(mountPoints); fixedMounts_ = true; }
  void dispose() { searchTimer_.cancel(); }

 private:
  struct GroupPart {
    QString key;    // the key part, the path's case kept
    QString label;  // untranslated words are translated by the caller
  };
  GroupPart groupPartOf(const QString& path, FilePlayerHistoryGroupMode mode);
  void refreshMountPoints();

  FilePlayerAppLogic& logic_;
  FilePlayerAppState& state_;
  core::TimerHandle searchTimer_;
  std::vector<QString> mountPoints_;
  bool fixedMounts_ = false;
};

}  // namespace file_player
