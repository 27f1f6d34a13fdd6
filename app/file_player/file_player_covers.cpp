/*
 * Makes and keeps one cover picture per video: it asks the player for a snapshot, swaps the file
 * into the cover folder and records it in the state's map, in the file's metadata and, as JSON, in
 * the settings store. Changes take the same route: the map first, then the records and refresh
 * ticks so that rows redraw, then persist(). Coroutines that go on using the controller after a
 * wait check first that it still exists. Snapshots also check again that the file is still wanted,
 * because the playlist can change meanwhile.
 */
#include "file_player/file_player_covers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <nlohmann/json.hpp>
#include <set>

#include "core/clock.h"
#include "core/coro.h"
#include "core/kv_store.h"
#include "file_player/file_player_app_logic.h"
#include "file_player/file_player_paths.h"
#include "file_player/file_player_picture_cache.h"
#include "file_player/file_player_playback.h"
#include "file_player/file_player_playlist.h"
#include "player_binding/app_player_desktop.h"

namespace file_player {
namespace {

const QString kTmpSuffix = QStringLiteral(".tmp.jpg");
const QString kBakSuffix = QStringLiteral(".bak.jpg");

// An absent file counts as success; false means that a file is there and could not be removed.
bool removeIfThere(const QString& file) { return !QFileInfo::exists(file) || QFile::remove(file); }

}  // namespace

// The folder is stored cleaned because isOwnCoverFile() compares it as text with another cleaned
// path.
FilePlayerCovers::FilePlayerCovers(FilePlayerAppLogic& logic)
    : logic_(logic), state_(logic.state()), folder_(QDir::cleanPath(logic.needs().coverFolder)) {}

// FNV-1a over UTF-16 units instead of bytes, written as a signed hex number. A hash of 0x1f gives
// "000000000000001f"; all bits set is -1, padded to "00000000000000-1". A negative value with 16
// hex digits gives 17 characters, as padding never shortens. Existing covers are found by this
// name, so any change to the result loses them.
QString FilePlayerCovers::stablePathHash(const QString& text) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (const QChar unit : text) {
    hash ^= unit.unicode();
    hash *= 0x100000001b3ULL;
  }
  const auto value = static_cast<int64_t>(hash);
  QString digits;
  if (value < 0) {
    // The magnitude of the most negative value does not fit a signed number.
    digits = QStringLiteral("-") + QString::number(uint64_t(0) - hash, 16);
  } else {
    digits = QString::number(uint64_t(value), 16);
  }
  return digits.rightJustified(16, QLatin1Char('0'));
}

// Creates the folder when needed. The name comes from the identity key, so spellings of a path
// that share a key share one cover file.
QString FilePlayerCovers::coverFileForPath(const QString& path) {
  QDir().mkpath(folder_);
  return QDir(folder_).filePath(QStringLiteral("cover_") + stablePathHash(logic_.playlist().identityKey(path)) +
                                QStringLiteral(".jpg"));
}

// Decides what deleteCoverFile() may remove. Cover paths can come from the settings store and name
// any file, so both the folder and the name must fit. "cover_000000000000001f.jpg.tmp.jpg" loses
// its suffix and passes; "holiday.jpg" does not.
bool FilePlayerCovers::isOwnCoverFile(const QString& file) const {
  if (file.isEmpty() || folder_.isEmpty()) return false;
  const QFileInfo info(file);
  if (QDir::cleanPath(info.absolutePath()) != folder_) return false;
  QString name = info.fileName();
  if (name.endsWith(kTmpSuffix)) name.chop(kTmpSuffix.size());
  if (name.endsWith(kBakSuffix)) name.chop(kBakSuffix.size());
  // What stablePathHash writes: 16 digits, "-" and 16 digits, or a shorter negative
  // value padded to 16 with its "-" inside ("0-d458ec61d24b3a").
  static const QRegularExpression form(
      QStringLiteral("^cover_(?=[-0-9a-f]{16,17}\\.jpg$)([0-9a-f]{16}|0*-[0-9a-f]+)\\.jpg$"));
  return form.match(name).hasMatch();
}

void FilePlayerCovers::deleteCoverFile(const QString& file) const {
  if (!isOwnCoverFile(file)) return;
  (void)removeIfThere(file);  // failures are ignored
}

// The file must still be in the playlist and the client still bound to it; otherwise the snapshot
// could show another file's picture.
bool FilePlayerCovers::stillWanted(int64_t client, const QString& path) {
  const auto& list = state_.playlist.value();
  FilePlayerPlaylist& playlist = logic_.playlist();
  const bool listed = std::any_of(list.begin(), list.end(), [&](const QString& entry) { return playlist.isSamePath(entry, path); });
  return listed && logic_.playback().isClientBoundToFile(client, path);
}

// Taking a cover.

QCoro::Task<void> FilePlayerCovers::updateFromPlayer(int64_t client, QString path, std::optional<int> channel,
                                                     std::chrono::milliseconds delay) {
  // Updates of one client run one after another in its own chain, since two runs for the same file
  // would write the same temporary file.
  if (client <= 0 || path.trimmed().isEmpty()) co_return;
  auto& chain = pendingUpdates_[client];
  if (!chain) chain = std::make_unique<pages::SerialChain>("file player cover");
  auto self = core::guard(&logic_);
  auto running = chain->run([this, self, client, path, channel, delay]() -> QCoro::Task<void> {
    if (!self) co_return;
    auto pending = perform(client, path, channel, delay);
    co_await std::move(pending);
  });
  co_await std::move(running);
  CORE_GUARD_OR_RETURN(self);
  // Looked up again after the wait, as another caller may have removed the entry. A chain that is
  // still busy has more runs to finish, and the last of them removes it.
  const auto entry = pendingUpdates_.find(client);
  if (entry != pendingUpdates_.end() && !entry->second->busy()) pendingUpdates_.erase(entry);
}

QCoro::Task<void> FilePlayerCovers::updateBeforeClientRelease(QString path, int64_t client) {
  // A client that has already ended is skipped, so its existing cover stays.
  if (client <= 0 || path.isEmpty() || logic_.playback().endedClientPtrs().count(client) != 0) co_return;
  auto pending = updateFromPlayer(client, path, std::nullopt);
  co_await std::move(pending);
}

// Works on a temporary file until the end, so a failure at any step leaves the old cover in place.
// Map, record and ticks change only after the new file has its final name.
QCoro::Task<void> FilePlayerCovers::perform(int64_t client, QString path, std::optional<int> channel,
                                            std::chrono::milliseconds delay) {
  const QString normalized = logic_.playlist().normalize(path);
  if (!stillWanted(client, normalized)) co_return;
  const auto texture = logic_.playback().snapshotTextureForClient(client);
  if (!texture || *texture <= 0) co_return;
  auto self = core::guard(&logic_);
  if (delay.count() > 0) {
    auto waiting = core::sleepFor(delay);
    co_await std::move(waiting);
    CORE_GUARD_OR_RETURN(self);
    // The delay gave time for the file to be removed or the client to be bound to another one.
    if (!stillWanted(client, normalized)) co_return;
  }
  // A channel given by the caller wins, then the one known for the texture, then 0.
  int shownChannel = 0;
  if (channel) {
    shownChannel = *channel;
  } else if (const int* known = state_.textureChannels.find(*texture)) {
    shownChannel = *known;
  }
  const QString cover = coverFileForPath(normalized);
  const QString fresh = cover + kTmpSuffix;
  bool taken = false;
  // A leftover temporary file is removed first, or the wait below could take the old picture for
  // the new one.
  try {
    (void)removeIfThere(fresh);
    auto asking = logic_.player().snapshot(client, kRecordMode, shownChannel, fresh.toStdString(), kCoverScale);
    const auto reply = co_await std::move(asking);
    CORE_GUARD_OR_RETURN(self);
    // A true reply is not enough: the cover counts as taken only once the file has been waited
    // for.
    if (player_binding::isTrue(reply)) {
      auto written = FilePlayerPlayback::waitForSnapshotFile(fresh);
      taken = co_await std::move(written);
      CORE_GUARD_OR_RETURN(self);
    }
  } catch (...) {
    // A throw while asking or waiting is treated like a refused snapshot.
    taken = false;
  }
  // The checks run from left to right, so the old cover is touched only when a new picture exists
  // and is still wanted.
  if (!taken || !stillWanted(client, normalized) || !replaceCoverFile(fresh, cover)) {
    (void)removeIfThere(fresh);
    co_return;
  }
  // A retaken cover has the same path, so the picture cached under it is dropped before rows are
  // told to redraw. The tick is what shows them that the content changed.
  FilePlayerPictureCache::instance().dropFile(cover);
  state_.coverMap.put(normalized, cover);
  const int* tick = state_.coverRefreshTicks.find(normalized);
  state_.coverRefreshTicks.put(normalized, (tick ? *tick : 0) + 1);
  coverChanged(normalized, cover);
  state_.coverListRefreshTick.set(state_.coverListRefreshTick.value() + 1);
  auto writing = persist();
  co_await std::move(writing);
}

// The fields are set before refresh(), so rows that react to it read the new values.
void FilePlayerCovers::coverChanged(const QString& normalized, const std::optional<QString>& cover) {
  FileRecordMetadata& record = logic_.playlist().recordMetadataForPath(normalized);
  record.coverPath = cover;
  record.coverTick += 1;
  record.refresh();
}

// QFile::rename does not overwrite, so the old cover is moved aside before the new one takes its
// name. An old backup has to go first for the same reason. If it cannot be removed or the cover
// cannot be moved, nothing has been replaced yet.
bool FilePlayerCovers::replaceCoverFile(const QString& fresh, const QString& cover) {
  const QString backup = cover + kBakSuffix;
  if (!removeIfThere(backup)) return false;
  const bool hadCover = QFileInfo::exists(cover);
  if (hadCover && !QFile::rename(cover, backup)) return false;
  if (QFile::rename(fresh, cover)) {
    (void)removeIfThere(backup);
    return true;
  }
  (void)removeIfThere(cover);
  // The new file did not get its place, so the old cover goes back under its own name and the map
  // stays right.
  if (hadCover) (void)QFile::rename(backup, cover);
  return false;
}

// Removing, pruning, clearing.

QCoro::Task<void> FilePlayerCovers::removeCoverForFile(QString path) {
  FilePlayerPlaylist& playlist = logic_.playlist();
  const QString key = playlist.identityKey(path);
  std::vector<QString> files;
  std::vector<QString> keys;
  // Entries are matched by identity key, so other spellings of the path go too. They are gathered
  // first because removing them would disturb the loop over the map.
  for (const auto& [entry, cover] : state_.coverMap.value()) {
    if (FilePlayerPaths::identityKeyOfNormalized(entry) != key) continue;
    keys.push_back(entry);
    if (!cover.isEmpty()) files.push_back(cover);
  }
  for (const QString& entry : keys) {
    state_.coverMap.remove(entry);
    state_.coverRefreshTicks.remove(entry);
  }
  if (playlist.recordOf(path) != nullptr) coverChanged(path, std::nullopt);
  // Files are deleted after the map has let go of them, so no row is pointed at a deleted picture.
  for (const QString& file : files) deleteCoverFile(file);
  state_.coverListRefreshTick.set(state_.coverListRefreshTick.value() + 1);
  auto writing = persist();
  co_await std::move(writing);
}

// Drops map entries whose file has left the playlist. The cover files themselves stay on disk;
// removeCoverForFile() and clearForPlaylist() are the ones that delete.
void FilePlayerCovers::pruneToPlaylist() {
  FilePlayerPlaylist& playlist = logic_.playlist();
  std::set<QString> keys;
  for (const QString& path : state_.playlist.value()) keys.insert(playlist.identityKey(path));
  bool droppedCover = false;
  std::vector<QString> dropped;
  for (const auto& [entry, cover] : state_.coverMap.value()) {
    if (keys.count(FilePlayerPaths::identityKeyOfNormalized(entry)) != 0) continue;
    dropped.push_back(entry);
    droppedCover = droppedCover || !cover.isEmpty();
  }
  for (const QString& entry : dropped) {
    state_.coverMap.remove(entry);
    FileRecordMetadata& record = playlist.recordMetadataForPath(entry);
    record.coverPath.reset();
    record.refresh();
  }
  // One tick covers all dropped entries, and none is sent if they had no cover.
  if (droppedCover) state_.coverListRefreshTick.set(state_.coverListRefreshTick.value() + 1);
  core::launch(persist(), "file player covers write");
}

QCoro::Task<void> FilePlayerCovers::clearForPlaylist() {
  // The file names are collected before the map is cleared, because they are read from it.
  std::vector<QString> files;
  for (const auto& [entry, cover] : state_.coverMap.value()) {
    if (!cover.isEmpty()) files.push_back(cover);
  }
  state_.coverMap.clear();
  state_.coverRefreshTicks.clear();
  logic_.playlist().forEachRecord([](FileRecordMetadata& record) {
    record.coverPath.reset();
    record.coverTick += 1;
    record.refresh();
  });
  state_.coverListRefreshTick.set(state_.coverListRefreshTick.value() + 1);
  for (const QString& file : files) deleteCoverFile(file);
  auto writing = persist();
  co_await std::move(writing);
}

// Keeping.

QCoro::Task<void> FilePlayerCovers::persist() {
  // Writes the whole map each time as one JSON object from path to cover, replacing the stored
  // one. Without a store, covers last only as long as the state.
  core::KvStore* box = logic_.needs().settingsBox;
  if (box == nullptr) co_return;
  nlohmann::json map = nlohmann::json::object();
  for (const auto& [path, cover] : state_.coverMap.value()) map[path.toStdString()] = cover.toStdString();
  (void)box->set(kCoversKey, core::KvValue(map.dump()));  // a failed write is not retried
}

void FilePlayerCovers::restore() {
  const core::KvStore* box = logic_.needs().settingsBox;
  if (box == nullptr) return;
  const auto stored = box->getString(kCoversKey);
  if (!stored) return;
  // With exceptions turned off, broken JSON gives a value that is not an object, so it is ignored
  // like any other wrong shape.
  const nlohmann::json map = nlohmann::json::parse(*stored, nullptr, false);
  if (!map.is_object()) return;
  FilePlayerPlaylist& playlist = logic_.playlist();
  std::vector<std::pair<QString, QString>> gathered;
  for (const auto& [key, value] : map.items()) {
    // One bad entry is skipped and the rest are kept; an empty cover path counts as bad.
    if (key.empty() || !value.is_string() || value.get<std::string>().empty()) continue;
    const QString normalized = playlist.normalize(QString::fromStdString(key));
    if (normalized.isEmpty()) continue;
    gathered.emplace_back(normalized, QFileInfo(QString::fromStdString(value.get<std::string>())).absoluteFilePath());
  }
  // Two stored keys can normalise to the same path; the map keeps one of them.
  std::map<QString, QString> covers(gathered.begin(), gathered.end());
  state_.coverMap.assign(covers);
  for (const auto& [path, cover] : covers) {
    FileRecordMetadata& record = playlist.recordMetadataForPath(path);
    record.coverPath = cover;
    record.refresh();
  }
  state_.coverListRefreshTick.set(state_.coverListRefreshTick.value() + 1);
  // Covers go into the state before their files are checked, so a long list does not hold up the
  // start; the check removes the missing ones afterwards.
  core::launch(validateRestored({covers.begin(), covers.end()}), "file player cover check");
}

// Takes the list by value so that it lives in the coroutine's frame across the waits. With a batch
// of 50, 120 covers would be checked as 0 to 49, 50 to 99 and 100 to 119, and the zero sleep
// between batches lets other work run.
QCoro::Task<void> FilePlayerCovers::validateRestored(std::vector<std::pair<QString, QString>> covers) {
  auto self = core::guard(&logic_);
  for (size_t start = 0; start < covers.size(); start += kValidationBatch) {
    if (start > 0) {
      auto yielding = core::sleepFor(std::chrono::milliseconds(0));
      co_await std::move(yielding);
      CORE_GUARD_OR_RETURN(self);
    }
    bool missing = false;
    const size_t end = std::min(covers.size(), start + kValidationBatch);
    for (size_t i = start; i < end; ++i) {
      const auto& [path, cover] = covers[i];
      if (QFileInfo(cover).isFile()) continue;
      missing = true;
      // The entry may have been removed since the restore; its record is then left alone.
      if (state_.coverMap.find(path) == nullptr) continue;
      state_.coverMap.remove(path);
      FileRecordMetadata& record = logic_.playlist().recordMetadataForPath(path);
      record.coverPath.reset();
      record.refresh();
    }
    if (!missing) continue;
    // One refresh and one write for the whole batch, however many files were missing.
    state_.coverListRefreshTick.set(state_.coverListRefreshTick.value() + 1);
    auto writing = persist();
    co_await std::move(writing);
    CORE_GUARD_OR_RETURN(self);
  }
}

// Rows.

std::optional<QString> FilePlayerCovers::coverPathForFile(const QString& path) {
  // The revision is read for its effect, not its value: a row that reads it here is rebuilt when
  // refresh() runs for this file.
  FileRecordMetadata& record = logic_.playlist().recordMetadataForPath(path);
  (void)record.revision.value();
  return record.coverPath;
}

// Tells two pictures under the same cover path apart, since a retake raises the number and leaves
// the path as it was.
int FilePlayerCovers::coverRefreshTickForFile(const QString& path) {
  FileRecordMetadata& record = logic_.playlist().recordMetadataForPath(path);
  (void)record.revision.value();
  return record.coverTick;
}

}  // namespace file_player
