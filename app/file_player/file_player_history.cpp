/*
 * Computes the entries the file panel shows and changes the state fields they depend on.
 * historyListEntries() filters the mode's paths by the search query, sorts them into groups by a
 * key made from the path, and cuts the result at the visible count. The other public operations
 * set the query, the grouping, the folded keys or the page size; listeners on that state then ask
 * for the entries again. Each new query or grouping starts at the first page.
 */
#include "file_player/file_player_history.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <map>

#include "core/coro.h"
#include "file_player/file_player_app_logic.h"
#include "file_player/file_player_paths.h"
#include "file_player/file_player_playlist.h"
#include "translations/tr.h"

namespace file_player {
namespace {

// The mount table is small; a few hundred lines at the most.
constexpr qint64 kMountInfoLimit = 1 << 20;

// Collects bytes first and decodes UTF-8 at the end, because one character may be written as
// several escapes. A backslash without three octal digits after it, or with a value above 255, is
// kept as it stands.
QString decodeOctal(const QByteArray& field) {
  QByteArray out;
  for (qsizetype i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      bool ok = false;
      const int value = field.mid(i + 1, 3).toInt(&ok, 8);
      if (ok && value < 256) {
        out.append(char(value));
        i += 3;
        continue;
      }
    }
    out.append(field[i]);
  }
  return QString::fromUtf8(out);
}

// Matches whole components: /mnt/a holds /mnt/a/x but not /mnt/ab. The index is in range, since a
// path that starts with the mount and differs from it is longer. The root needs its own case
// because its slash is already part of the mount.
bool holds(const QString& mount, const QString& path) {
  if (mount == QLatin1String("/")) return path.startsWith(QLatin1Char('/'));
  return path == mount || (path.startsWith(mount) && path.at(mount.size()) == QLatin1Char('/'));
}

}  // namespace

std::vector<QString> parseMountPoints(const QByteArray& mountInfo) {
  std::vector<QString> points;
  for (const QByteArray& line : mountInfo.split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    // The fifth field is the mount point. Shorter lines, such as the empty one after the last line
    // break, are skipped.
    if (fields.size() < 5 || fields[4].isEmpty()) continue;
    points.push_back(decodeOctal(fields[4]));
  }
  return points;
}

// With / and /media/usb mounted, /media/usb/a.mkv matches both and gets the longer /media/usb. An
// empty result means that no mount holds the path.
QString mountPointOf(const QString& path, const std::vector<QString>& mountPoints) {
  QString best;
  for (const QString& mount : mountPoints) {
    if (mount.size() > best.size() && holds(mount, path)) best = mount;
  }
  return best;
}

FilePlayerHistory::FilePlayerHistory(FilePlayerAppLogic& logic) : logic_(logic), state_(logic.state()) {}

void FilePlayerHistory::refreshMountPoints() {
  if (fixedMounts_) return;
  QFile table(QStringLiteral("/proc/self/mountinfo"));
  // Cleared before the open, so a table that cannot be read leaves no mounts and the disk grouping
  // puts all files into its fallback group.
  mountPoints_.clear();
  if (table.open(QIODevice::ReadOnly)) mountPoints_ = parseMountPoints(table.read(kMountInfoLimit));
}

// Derives the key part and the label together. The fallback groups keep a fixed word as key and
// translate just the label, so a folded group's key does not depend on the language.
FilePlayerHistory::GroupPart FilePlayerHistory::groupPartOf(const QString& path, FilePlayerHistoryGroupMode mode) {
  QString t = logic_.playlist().normalize(path);
  t.replace(QLatin1Char('\\'), QLatin1Char('/'));
  switch (mode) {
    case FilePlayerHistoryGroupMode::none:
      return {};
    case FilePlayerHistoryGroupMode::folder: {
      const QString folder = t.contains(QLatin1Char('/')) ? QFileInfo(t).path() : QString();
      if (folder.isEmpty() || folder == QLatin1String(".")) return {QStringLiteral("根目录"), shell::trKey("根目录")};
      return {folder, folder};
    }
    case FilePlayerHistoryGroupMode::disk: {
      const QString mount = mountPointOf(t, mountPoints_);
      if (mount.isEmpty()) return {QStringLiteral("本地文件"), shell::trKey("未知")};
      return {mount, mount};
    }
    case FilePlayerHistoryGroupMode::type: {
      const QString ext = fileExtOf(t);
      // A slash in the extension means that the dot belonged to a folder name, so the file itself
      // counts as having none.
      if (ext.isEmpty() || ext.contains(QLatin1Char('/'))) return {QStringLiteral("无扩展名"), shell::trKey("未知")};
      return {ext, ext.toUpper()};
    }
  }
  return {};
}

// The mode's name in front keeps groups of different modes apart, even when a folder and a mount
// point are the same path.
QString FilePlayerHistory::groupKeyForPath(const QString& path, FilePlayerHistoryGroupMode mode) {
  return nameOf(mode) + QLatin1Char(':') + groupPartOf(path, mode).key;
}

QString FilePlayerHistory::groupLabelForPath(const QString& path, FilePlayerHistoryGroupMode mode) {
  return groupPartOf(path, mode).label;
}

QString FilePlayerHistory::groupModeLabel(FilePlayerHistoryGroupMode mode) {
  switch (mode) {
    case FilePlayerHistoryGroupMode::none:
      return shell::trKey("全部");
    case FilePlayerHistoryGroupMode::folder:
      return shell::trKey("文件夹");
    case FilePlayerHistoryGroupMode::disk:
      return shell::trKey("磁盘");
    case FilePlayerHistoryGroupMode::type:
      return shell::trKey("类型");
  }
  return {};
}

std::vector<FilePlayerHistoryEntry> FilePlayerHistory::historyListEntries(FilePlayerContentMode mode) {
  const auto& source = mode == FilePlayerContentMode::image ? state_.imagePlaylist.value() : state_.playlist.value();
  const QString query = state_.historySearchQuery.value().toLower();
  FilePlayerPlaylist& playlist = logic_.playlist();
  std::vector<QString> filtered;
  for (const QString& path : source) {
    const FileRecordMetadata& record = playlist.recordMetadataForPath(path);
    if (query.isEmpty() || record.identityKeyLower.contains(query) || record.fileNameLower.contains(query)) {
      filtered.push_back(path);
    }
  }
  // The clamp shows at least one page of 100 files whatever the state holds.
  const int limit = std::clamp(state_.historyVisibleCount.value(), kPageSize, kMaxVisible);
  std::vector<FilePlayerHistoryEntry> entries;
  const FilePlayerHistoryGroupMode grouping = state_.historyGroupMode.value();
  if (grouping == FilePlayerHistoryGroupMode::none) {
    for (size_t i = 0; i < filtered.size() && i < size_t(limit); ++i) {
      entries.push_back({FilePlayerHistoryEntryKind::file, filtered[i], std::nullopt, std::nullopt, 0});
    }
    // With a limit of 100, exactly 100 matches end without a load-more entry and 101 get one.
    if (filtered.size() > size_t(limit)) entries.push_back(FilePlayerHistoryEntry::loadMore());
    return entries;
  }
  // Read again for each list, since disks come and go; it must precede the grouping below, which
  // uses mountPoints_.
  if (grouping == FilePlayerHistoryGroupMode::disk) refreshMountPoints();
  struct Group {
    QString key;
    std::vector<QString> paths;
  };
  std::vector<Group> groups;
  std::map<QString, size_t> byKey;
  for (const QString& path : filtered) {
    const QString key = groupKeyForPath(path, grouping);
    // The map only finds a group's index; the vector keeps groups in the order in which their
    // first file appears. If the key is new, groups.size() is the index the group gets on the next
    // line.
    const auto [at, added] = byKey.emplace(key, groups.size());
    if (added) groups.push_back({key, {}});
    groups[at->second].paths.push_back(path);
  }
  const std::set<QString>& folded = state_.collapsedHistoryGroupKeys.value();
  int shown = 0;
  for (size_t g = 0; g < groups.size(); ++g) {
    const Group& group = groups[g];
    // A group is created together with its first path, so front() exists. The count is that of the
    // whole group, even when the limit cuts its files.
    entries.push_back({FilePlayerHistoryEntryKind::group, std::nullopt, group.key,
                       groupLabelForPath(group.paths.front(), grouping), int(group.paths.size())});
    // Files of a folded group do not count towards the limit, and neither do headers.
    if (folded.count(group.key) != 0) continue;
    for (const QString& path : group.paths) {
      if (shown >= limit) {
        entries.push_back(FilePlayerHistoryEntry::loadMore());
        return entries;
      }
      entries.push_back({FilePlayerHistoryEntryKind::file, path, group.key, std::nullopt, 0});
      ++shown;
    }
    if (shown < limit) continue;
    // The limit fell exactly on the end of a group. If a later group is open, its files are still
    // waiting and load-more ends the list; if the rest are folded, there is nothing to load and
    // the loop goes on to add their headers. With limit 100, an open group of 100 followed by a
    // folded one gives both headers and no load-more.
    const bool laterOpen = std::any_of(groups.begin() + std::ptrdiff_t(g) + 1, groups.end(),
                                       [&](const Group& later) { return folded.count(later.key) == 0; });
    if (laterOpen) {
      entries.push_back(FilePlayerHistoryEntry::loadMore());
      return entries;
    }
  }
  return entries;
}

void FilePlayerHistory::setGroupMode(FilePlayerHistoryGroupMode mode) {
  if (state_.historyGroupMode.value() == mode) return;
  state_.historyGroupMode.set(mode);
  // Paging and folding start over, as the folded keys carry the old mode's name and match no group
  // of the new one.
  state_.historyVisibleCount.set(kPageSize);
  state_.collapsedHistoryGroupKeys.set({});
  core::launch(logic_.playlist().persistPlayerPreferences(), "file player preferences write");
}

void FilePlayerHistory::toggleGroup(const QString& key) {
  state_.collapsedHistoryGroupKeys.update([&](std::set<QString>& keys) {
    if (keys.erase(key) == 0) keys.insert(key);
  });
}

void FilePlayerHistory::setSearchQuery(const QString& text) {
  // Each keystroke replaces the waiting timer: typing ab and then abc within 220 ms applies only
  // abc.
  searchTimer_.cancel();
  searchTimer_ = core::Clock::instance().singleShot(kSearchDelay, &logic_, [this, text] {
    const QString query = text.trimmed();
    // An unchanged query, for example after adding a space at the end, keeps the pages already
    // loaded.
    if (query == state_.historySearchQuery.value()) return;
    state_.historySearchQuery.set(query);
    state_.historyVisibleCount.set(kPageSize);
  });
}

void FilePlayerHistory::clearSearch() {
  // Cancelled first, or a search still waiting would bring the old query back after the clearing.
  searchTimer_.cancel();
  state_.historySearchQuery.set(QString());
  state_.historyVisibleCount.set(kPageSize);
}

void FilePlayerHistory::loadMore() {
  state_.historyVisibleCount.set(std::min(kMaxVisible, state_.historyVisibleCount.value() + kPageSize));
}

QString FilePlayerHistory::fileNameForList(const QString& path) {
  return logic_.playlist().recordMetadataForPath(path).fileName;
}

}  // namespace file_player
