/*
 * Collects video durations from the player, the files and the settings store, and spreads each to
 * the places that read it. Bulk loading hands its files to refreshDurationForFile; that method,
 * the restore and the playback correction all end in storeDuration, which keeps both state maps,
 * the file's record and the length of the file now playing in step. New values and removals
 * restart one write timer, and when it fires the whole map is saved. Without a settings store
 * nothing is restored or saved, but durations still work in memory.
 */
#include "file_player/file_player_library.h"

#include <nlohmann/json.hpp>

#include "core/coro.h"
#include "core/kv_store.h"
#include "file_player/file_player_app_logic.h"
#include "file_player/file_player_events.h"
#include "file_player/file_player_playlist.h"
#include "player_binding/app_player_desktop.h"

namespace file_player {

FilePlayerLibrary::FilePlayerLibrary(FilePlayerAppLogic& logic) : logic_(logic), state_(logic.state()) {}

void FilePlayerLibrary::loadDurations(const QStringList& paths) {
  core::launch(loadDurationsNow(paths), "file player durations");
}

// Filters the paths first, then probes them in groups: ten files run as 0 to 3, 4 to 7 and 8 to 9.
// An exception from one probe does not stop the others of its group, but it ends the run before
// the next group and is rethrown to the caller.
QCoro::Task<void> FilePlayerLibrary::loadDurationsNow(QStringList paths) {
  FilePlayerPlaylist& playlist = logic_.playlist();
  QStringList noted;
  for (const QString& path : paths) {
    const QString normalized = playlist.normalize(path);
    if (normalized.isEmpty() || !hasVideoExtension(normalized)) continue;
    const FileRecordMetadata& record = playlist.recordMetadataForPath(normalized);
    if (record.durationSeconds) continue;
    // The set is shared by all running loads, so a path listed twice, or one another load is
    // already probing, is skipped here. A key entered must be erased again by forget, or bulk
    // loading would pass over that file from then on.
    if (!pendingDurationLoads_.insert(record.identityKey).second) continue;
    noted << normalized;
  }
  auto self = core::guard(&logic_);
  auto forget = [&](qsizetype from, qsizetype to) {
    for (qsizetype i = from; i < to && i < noted.size(); ++i) pendingDurationLoads_.erase(playlist.identityKey(noted[i]));
  };
  for (qsizetype start = 0; start < noted.size(); start += kDurationGroup) {
    if (start > 0) {
      auto yielding = core::sleepFor(std::chrono::milliseconds(0));
      co_await std::move(yielding);
      // Leaves without calling forget, which needs the playlist that belongs to the vanished
      // logic.
      if (!self) co_return;
    }
    const qsizetype end = std::min(noted.size(), start + kDurationGroup);
    // The probes of a group run at once (a task runs until its first wait when made).
    std::vector<QCoro::Task<void>> probes;
    for (qsizetype i = start; i < end; ++i) probes.push_back(refreshDurationForFile(noted[i]));
    // Held back until the whole group has been awaited; only the first exception is kept.
    std::exception_ptr failure;
    for (auto& probe : probes) {
      try {
        co_await std::move(probe);
      } catch (...) {
        if (!failure) failure = std::current_exception();
      }
      if (!self) co_return;
    }
    if (failure) {
      // The files of later groups were noted too; none of them may stay marked.
      forget(start, noted.size());
      std::rethrow_exception(failure);
    }
    forget(start, end);
  }
}

// Tries the sources in order until one gives at least 1 second: the preferred value, the file's
// attribute, the recording reader for "kq", the media probe. A preferred value also bypasses the
// check for a known duration, so 90 replaces a stored 80, while a preferred 0 sends the file
// through the probes again. If all of them fail, nothing is stored and a later call can try anew.
QCoro::Task<void> FilePlayerLibrary::refreshDurationForFile(QString path, std::optional<int> preferredSeconds) {
  FilePlayerPlaylist& playlist = logic_.playlist();
  const QString normalized = playlist.normalize(path);
  if (normalized.isEmpty()) co_return;
  if (!preferredSeconds && playlist.recordMetadataForPath(normalized).durationSeconds) co_return;
  int64_t seconds = preferredSeconds.value_or(0);
  auto self = core::guard(&logic_);
  auto& player = logic_.player();
  if (seconds < 1) {
    auto pending85 = player.getFileAttribute(normalized.toStdString());
    const auto attribute = co_await std::move(pending85);
    CORE_GUARD_OR_RETURN(self);
    // Text that is not a whole number, such as "12.5", converts to 0 and so falls through to the
    // next source.
    if (attribute.ok() && attribute.value && *attribute.value) seconds = QString::fromStdString(**attribute.value).trimmed().toLongLong();
  }
  if (seconds < 1 && fileExtOf(normalized) == QLatin1String("kq")) {
    auto pending86 = player.computeKqFileDurationSeconds(normalized.toStdString());
    const auto read = co_await std::move(pending86);
    CORE_GUARD_OR_RETURN(self);
    if (read.ok() && read.value && *read.value) seconds = **read.value;
  }
  if (seconds < 1) {
    auto pending87 = player.getMediaDurationSeconds(normalized.toStdString());
    const auto probed = co_await std::move(pending87);
    CORE_GUARD_OR_RETURN(self);
    if (probed.ok() && probed.value && *probed.value) seconds = **probed.value;
  }
  // Capped before the cast, since the probes work in 64 bits and the maps hold int.
  if (seconds > 0) storeDuration(normalized, int(std::min<int64_t>(seconds, INT32_MAX)), true);
}

// Expects a normalised path, which is the key of both maps. scheduleWrite is false for restored
// values, which came from the store and need no writing back.
void FilePlayerLibrary::storeDuration(const QString& normalized, int seconds, bool scheduleWrite) {
  state_.durationSecondsMap.put(normalized, seconds);
  const QString text = formatSeconds(QString::number(seconds));
  state_.durationMap.put(normalized, text);
  FileRecordMetadata& record = logic_.playlist().recordMetadataForPath(normalized);
  record.durationSeconds = seconds;
  record.durationText = text;
  record.refresh();
  if (scheduleWrite) scheduleDurationPersistence();
  const QString& current = state_.currentPlayingFile.value();
  if (!current.isEmpty() && logic_.playlist().isSamePath(current, normalized)) state_.currentDurationSeconds.set(seconds);
}

// The record wins; the map answers only when the record has no duration. An empty result means the
// length is unknown, not zero.
std::optional<int> FilePlayerLibrary::durationSecondsForFile(const QString& path) {
  const FileRecordMetadata& record = logic_.playlist().recordMetadataForPath(path);
  if (record.durationSeconds) return record.durationSeconds;
  if (const int* known = state_.durationSecondsMap.find(logic_.playlist().normalize(path))) return *known;
  return std::nullopt;
}

// Negative numbers count as 0 too and give "00:00". The hours appear only from 3600 on: 3599 gives
// "59:59", 3661 gives "01:01:01". Two digits are a minimum, so 360000 gives "100:00:00".
QString FilePlayerLibrary::formatSeconds(const QString& text) {
  bool ok = false;
  const qlonglong value = text.trimmed().toLongLong(&ok);
  const qlonglong seconds = ok && value > 0 ? value : 0;
  const qlonglong h = seconds / 3600;
  const qlonglong m = (seconds % 3600) / 60;
  const qlonglong s = seconds % 60;
  auto two = [](qlonglong part) { return QStringLiteral("%1").arg(part, 2, 10, QLatin1Char('0')); };
  if (h >= 1) return two(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
  return two(m) + QLatin1Char(':') + two(s);
}

std::optional<QString> FilePlayerLibrary::findPlaylistFileForMessage(const QString& value) {
  const QString wanted = FilePlayerEvents::normalizeMessageFileValue(value);
  if (wanted.isEmpty()) return std::nullopt;
  // The player names the file by the path it was given. Only that path decides: a bare
  // name matched "/b/clip.kq" to an earlier "/a/clip.kq", which then took /b's seek,
  // length and deletion.
  FilePlayerPlaylist& playlist = logic_.playlist();
  for (const QString& entry : state_.playlist.value()) {
    // Either form of the entry may match, normalised or as listed; what is returned is the entry
    // in the list's own spelling.
    if (FilePlayerEvents::normalizeMessageFileValue(playlist.normalize(entry)) == wanted ||
        FilePlayerEvents::normalizeMessageFileValue(entry) == wanted)
      return entry;
  }
  return std::nullopt;
}

// The playlist must be filled before this runs, because stored durations whose file is not in it
// are skipped. Skipped ones are not put in the map, so the next write leaves them out of the
// store.
void FilePlayerLibrary::restorePersistedDurations() {
  const core::KvStore* box = logic_.needs().settingsBox;
  if (box == nullptr) return;
  const auto stored = box->getString(kDurationsKey);
  if (!stored) return;
  // With exceptions turned off, broken JSON gives a discarded value, which the object check below
  // turns away.
  const nlohmann::json map = nlohmann::json::parse(*stored, nullptr, false);
  if (!map.is_object()) return;
  FilePlayerPlaylist& playlist = logic_.playlist();
  std::set<QString> keys;
  for (const QString& path : state_.playlist.value()) keys.insert(playlist.identityKey(path));
  for (const auto& [key, value] : map.items()) {
    int64_t seconds = 0;
    if (value.is_number()) {
      // A fraction is cut off, so 12.9 becomes 12.
      seconds = value.is_number_float() ? int64_t(value.get<double>()) : value.get<int64_t>();
    } else if (value.is_string()) {
      seconds = QString::fromStdString(value.get<std::string>()).toLongLong();
    }
    // Also drops text that did not convert, which arrives as 0, and keeps the later cast to int
    // within range.
    if (seconds <= 0 || seconds > INT32_MAX) continue;
    const QString normalized = playlist.normalize(QString::fromStdString(key));
    if (!hasVideoExtension(normalized) || keys.count(FilePlayerPaths::identityKeyOfNormalized(normalized)) == 0) continue;
    storeDuration(normalized, int(seconds), false);
  }
}

// Each change cancels the waiting write and starts the delay afresh: changes at 0 and 200 ms lead
// to one write at about 550 ms.
void FilePlayerLibrary::scheduleDurationPersistence() {
  writeTimer_.cancel();
  writeTimer_ = core::Clock::instance().singleShot(kDurationWriteDelay, &logic_, [this] {
    core::launch(persistPlaylistDurations(), "file player durations write");
  });
}

// Replaces the stored value as a whole, so a removed duration disappears from the store simply by
// being absent from the map.
QCoro::Task<void> FilePlayerLibrary::persistPlaylistDurations() {
  core::KvStore* box = logic_.needs().settingsBox;
  if (box == nullptr) co_return;
  nlohmann::json map = nlohmann::json::object();
  for (const auto& [path, seconds] : state_.durationSecondsMap.value()) map[path.toStdString()] = seconds;
  (void)box->set(kDurationsKey, core::KvValue(map.dump()));  // a failed write is not retried
  co_return;
}

QCoro::Task<void> FilePlayerLibrary::correctKqDurationFromPlayback(QString file, int reachedSeconds) {
  const QString normalized = logic_.playlist().normalize(file);
  if (normalized.isEmpty() || fileExtOf(normalized) != QLatin1String("kq") || reachedSeconds <= 0) co_return;
  const int* stored = state_.durationSecondsMap.find(normalized);
  // A missing entry counts as 0, which never equals the positive length, so a first value is
  // always stored. An unchanged length returns here and spares both the settings write and the
  // file's attribute.
  if ((stored ? *stored : 0) == reachedSeconds) co_return;
  storeDuration(normalized, reachedSeconds, true);
  auto writing = logic_.player().setFileAttribute(normalized.toStdString(), std::to_string(reachedSeconds));
  (void)co_await std::move(writing);  // a file that takes no attribute keeps the stored value only
}

void FilePlayerLibrary::removeDurationForFile(const QString& path) {
  FilePlayerPlaylist& playlist = logic_.playlist();
  const QString key = playlist.identityKey(path);
  // Matching keys are gathered first and removed afterwards, because removing while looping would
  // change the maps being walked. Comparing identity keys also finds entries stored under another
  // spelling of the path.
  std::vector<QString> known;
  for (const auto& [entry, seconds] : state_.durationSecondsMap.value()) {
    if (FilePlayerPaths::identityKeyOfNormalized(entry) == key) known.push_back(entry);
  }
  for (const auto& [entry, text] : state_.durationMap.value()) {
    if (FilePlayerPaths::identityKeyOfNormalized(entry) == key) known.push_back(entry);
  }
  for (const QString& entry : known) {
    state_.durationSecondsMap.remove(entry);
    state_.durationMap.remove(entry);
  }
  // Asks for an existing record first, so the duration is reset only where there is one.
  if (playlist.recordOf(path) != nullptr) {
    FileRecordMetadata& record = playlist.recordMetadataForPath(path);
    record.durationSeconds.reset();
    record.durationText.reset();
    record.refresh();
  }
  scheduleDurationPersistence();
}

std::optional<QString> FilePlayerLibrary::durationTextForFile(const QString& path) {
  FileRecordMetadata& record = logic_.playlist().recordMetadataForPath(path);
  (void)record.revision.value();
  return record.durationText;
}

}  // namespace file_player
