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

QCoro::Task<void> FilePlayerLibrary::loadDurationsNow(QStringList paths) {
  FilePlayerPlaylist& playlist = logic_.playlist();
  QStringList noted;
  for (const QString& path : paths) {
    const QString normalized = playlist.normalize(path);
    if (normalized.isEmpty() || !hasVideoExtension(normalized)) continue;
    const FileRecordMetadata& record = playlist.recordMetadataForPath(normalized);
    if (record.durationSeconds) continue;
    if (!pendingDurationLoads_.insert(record.identityKey).second) continue;
    noted << normalized;
  }
  auto self = core::guard(&logic_);
  for (qsizetype start = 0; start < noted.size(); start += kDurationGroup) {
    if (start > 0) {
      auto pending83 = core::sleepFor(std::chrono::milliseconds(0));
      co_await std::move(pending83);
      CORE_GUARD_OR_RETURN(self);
    }
    const QStringList group = noted.mid(start, kDurationGroup);
    for (const QString& path : group) {
      auto pending84 = refreshDurationForFile(path);
      co_await std::move(pending84);
      CORE_GUARD_OR_RETURN(self);
    }
    for (const QString& path : group) pendingDurationLoads_.erase(playlist.identityKey(path));
  }
}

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
  if (seconds > 0) storeDuration(normalized, int(std::min<int64_t>(seconds, INT32_MAX)), true);
}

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

std::optional<int> FilePlayerLibrary::durationSecondsForFile(const QString& path) {
  const FileRecordMetadata& record = logic_.playlist().recordMetadataForPath(path);
  if (record.durationSeconds) return record.durationSeconds;
  if (const int* known = state_.durationSecondsMap.find(logic_.playlist().normalize(path))) return *known;
  return std::nullopt;
}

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
  const QString wantedName = fileNameOf(wanted);
  FilePlayerPlaylist& playlist = logic_.playlist();
  for (const QString& entry : state_.playlist.value()) {
    const QString path = FilePlayerEvents::normalizeMessageFileValue(playlist.normalize(entry));
    if (path == wanted || fileNameOf(path) == wantedName) return entry;
  }
  return std::nullopt;
}

void FilePlayerLibrary::restorePersistedDurations() {
  const core::KvStore* box = logic_.needs().settingsBox;
  if (box == nullptr) return;
  const auto stored = box->getString(kDurationsKey);
  if (!stored) return;
  const nlohmann::json map = nlohmann::json::parse(*stored, nullptr, false);
  if (!map.is_object()) return;
  FilePlayerPlaylist& playlist = logic_.playlist();
  std::set<QString> keys;
  for (const QString& path : state_.playlist.value()) keys.insert(playlist.identityKey(path));
  for (const auto& [key, value] : map.items()) {
    int64_t seconds = 0;
    if (value.is_number()) {
      seconds = value.is_number_float() ? int64_t(value.get<double>()) : value.get<int64_t>();
    } else if (value.is_string()) {
      seconds = QString::fromStdString(value.get<std::string>()).toLongLong();
    }
    if (seconds <= 0 || seconds > INT32_MAX) continue;
    const QString normalized = playlist.normalize(QString::fromStdString(key));
    if (!hasVideoExtension(normalized) || keys.count(FilePlayerPaths::identityKeyOfNormalized(normalized)) == 0) continue;
    storeDuration(normalized, int(seconds), false);
  }
}

void FilePlayerLibrary::scheduleDurationPersistence() {
  writeTimer_.cancel();
  writeTimer_ = core::Clock::instance().singleShot(kDurationWriteDelay, &logic_, [this] {
    core::launch(persistPlaylistDurations(), "file player durations write");
  });
}

QCoro::Task<void> FilePlayerLibrary::persistPlaylistDurations() {
  core::KvStore* box = logic_.needs().settingsBox;
  if (box == nullptr) co_return;
  nlohmann::json map = nlohmann::json::object();
  for (const auto& [path, seconds] : state_.durationSecondsMap.value()) map[path.toStdString()] = seconds;
  (void)box->set(kDurationsKey, core::KvValue(map.dump()));  // a failed write is not retried
  co_return;
}

void FilePlayerLibrary::correctKqDurationFromPlayback(const QString& file, int reachedSeconds) {
  (void)file;
  (void)reachedSeconds;  // kept with the recording's attributes by the durations work to come
}

std::vector<FilePlayerDeleteAction> FilePlayerLibrary::normalizeDeleteActionOrder(const std::vector<QString>& names) {
  std::vector<FilePlayerDeleteAction> order;
  for (const QString& name : names) {
    const auto action = deleteActionNamed(name);
    if (action && std::find(order.begin(), order.end(), *action) == order.end()) order.push_back(*action);
  }
  if (order.size() != 2) order = {FilePlayerDeleteAction::deleteRecord, FilePlayerDeleteAction::deleteFile};
  return order;
}

void FilePlayerLibrary::selectImage(const QString& path) {
  state_.selectedImagePath.set(logic_.playlist().normalize(path));
}

}  // namespace file_player

namespace file_player {

void FilePlayerLibrary::stepImage(int step) {
  const auto& list = state_.imagePlaylist.value();
  if (list.empty()) return;
  const int last = int(list.size()) - 1;
  int index = -1;
  for (int i = 0; i <= last && index < 0; ++i) {
    if (logic_.playlist().isSamePath(list[size_t(i)], state_.selectedImagePath.value())) index = i;
  }
  int next = 0;
  if (step > 0) next = index < 0 || index == last ? 0 : index + 1;
  if (step < 0) next = index <= 0 ? last : index - 1;
  selectImage(list[size_t(next)]);
}

}  // namespace file_player
