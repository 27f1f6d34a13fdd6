/*
 * Keeps the file player's video and picture lists, together with one metadata record per file that
 * holds whether the file was last seen to exist. At start-up both lists are built from the launch
 * files and the stored ones. Later, files from the pickers and from open requests pass through
 * appendPlaylist or appendImagePlaylist, which normalize, drop duplicates by identity key, sort
 * and persist. Paths are resolved on a pool thread before a merge, because normalize runs on the
 * UI thread and works with the remembered forms. A guard on the logic is taken before a wait and
 * tested after it, so a coroutine stops when the logic has gone meanwhile.
 */
#include "file_player/file_player_playlist.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "core/coro.h"
#include "core/kv_store.h"
#include "core/overlay_messages.h"
#include "core/pool_task.h"
#include "file_player/file_player_app_logic.h"
#include "file_player/file_player_covers.h"
#include "file_player/file_player_images.h"
#include "file_player/file_player_library.h"
#include "file_player/file_player_notice.h"
#include "file_player/file_player_playback.h"
#include "file_player/file_player_window.h"
#include "logging/kq_log.h"
#include "pages/chrome/fullscreen_controller.h"
#include "translations/tr.h"

namespace file_player {
namespace {

// Whether each path is a file (pool thread: the file system may hang).
std::function<std::vector<bool>()> existenceJob(QStringList paths) {
  return [paths = std::move(paths)] {
    std::vector<bool> present;
    // An empty path gives false but keeps its place, so result i always belongs to path i.
    for (const QString& path : paths) present.push_back(!path.isEmpty() && QFileInfo(path).isFile());
    return present;
  };
}

// The folder's files of the mode's types (pool thread); none when it is no folder.
std::function<std::optional<QStringList>()> folderJob(QString folder, bool images) {
  return [folder = std::move(folder), images]() -> std::optional<QStringList> {
    // No folder (nullopt) and a folder without matching files (empty list) stay distinct:
    // openFolderFromPicker ends silently on the first and shows a notice on the second.
    if (!QFileInfo(folder).isDir()) return std::nullopt;
    QStringList collected;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
      // QDir::Files also lists links that point to files, so links are dropped here by hand.
      // Subfolders are not entered.
      if (entry.isSymLink() || !entry.isFile()) continue;
      const QString path = entry.absoluteFilePath();
      if (images ? hasImageExtension(path) : hasVideoExtension(path)) collected << path;
    }
    return collected;
  };
}

std::function<bool()> folderExistsJob(QString folder) {
  return [folder = std::move(folder)] { return QFileInfo(folder).isDir(); };
}

// The forms must come back in the order of the texts, since resolvePaths pairs the two lists by
// index.
std::function<QStringList()> resolveJob(QStringList texts) {
  return [texts = std::move(texts)] { return FilePlayerPaths::resolvedForms(texts); };
}

// The lower-cased paths compared code unit by code unit; equal ones keep their order.
void sortCaseBlind(std::vector<QString>& list) {
  // The whole path is compared, so files group by folder before their names count. In one folder
  // "b.mp4", "A.mp4", "a.mp4" becomes "A.mp4", "a.mp4", "b.mp4", and "10.mp4" comes before "2.mp4"
  // because digits are compared as characters.
  std::stable_sort(list.begin(), list.end(),
                   [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
}

// A slot can be empty in two ways, without a value or with an empty string, and both count as
// free.
bool isFree(const std::optional<QString>& slot) { return !slot || slot->isEmpty(); }

}  // namespace

FilePlayerPlaylist::FilePlayerPlaylist(FilePlayerAppLogic& logic) : logic_(logic), state_(logic.state()) {}

// Path forms and records.

QCoro::Task<void> FilePlayerPlaylist::resolvePaths(QStringList paths) {
  // When no path is new, the coroutine ends without a trip to the pool, so callers may ask for the
  // same paths again at little cost.
  const QStringList fresh = paths_.unseen(paths);
  if (fresh.isEmpty()) co_return;
  auto self = core::guard(&logic_);
  auto resolving = core::runOnPool<QStringList>("file player paths", resolveJob(fresh));
  const std::optional<QStringList> forms = co_await std::move(resolving);
  CORE_GUARD_OR_RETURN(self);
  if (!forms) co_return;  // normalize gives the plain absolute forms
  // Both lengths bound the loop, so a shorter answer leaves the remaining paths unremembered
  // instead of reading past its end.
  for (qsizetype i = 0; i < fresh.size() && i < forms->size(); ++i) paths_.remember(fresh[i], (*forms)[i]);
}

QCoro::Task<std::vector<bool>> FilePlayerPlaylist::filesExist(QStringList normalized) {
  // The count is taken before the list is moved into the job, because the answer is checked
  // against it afterwards.
  const size_t count = size_t(normalized.size());
  auto testing = core::runOnPool<std::vector<bool>>("file player existence", existenceJob(std::move(normalized)));
  std::optional<std::vector<bool>> present = co_await std::move(testing);
  // A job that failed or answered with another length counts as "none exist". The result therefore
  // has exactly one entry per path, and callers may index it or take front() without a test.
  co_return present && present->size() == count ? std::move(*present) : std::vector<bool>(count, false);
}

// Resolves the path first so that the record is found under its final key, then tests the file and
// stores the answer in the record. The answer is stored even when the type does not match, so a
// call with the wrong type still refreshes what the list rows show.
QCoro::Task<bool> FilePlayerPlaylist::isSupported(QString path, bool (*typed)(const QString&)) {
  auto self = core::guard(&logic_);
  auto resolving = resolvePaths({path});
  co_await std::move(resolving);
  CORE_GUARD_OR_RETURN(self, false);
  const QString normalized = normalize(path);
  if (normalized.isEmpty()) co_return false;
  auto testing = filesExist({normalized});
  const std::vector<bool> present = co_await std::move(testing);
  CORE_GUARD_OR_RETURN(self, false);
  setCachedRecordAvailability(normalized, present.front());
  co_return present.front() && typed(normalized);
}

QCoro::Task<bool> FilePlayerPlaylist::isSupportedFile(QString path) {
  return isSupported(std::move(path), hasVideoExtension);
}

QCoro::Task<bool> FilePlayerPlaylist::isSupportedImageFile(QString path) {
  return isSupported(std::move(path), hasImageExtension);
}

// Asks the file system anew and leaves the cached record alone. An empty path counts as missing
// here, while isPathMissingForList says false for a blank one. Nothing of the object is read after
// the wait, so no guard is needed.
QCoro::Task<bool> FilePlayerPlaylist::isPathMissing(QString path) {
  const QString normalized = normalize(path);
  if (normalized.isEmpty()) co_return true;
  auto testing = filesExist({normalized});
  const std::vector<bool> present = co_await std::move(testing);
  co_return !present.front();
}

// Answers from the cached record without touching the file system, so a list row can call it while
// drawing. A file counts as missing once a test has stored false for it.
bool FilePlayerPlaylist::isPathMissingForList(const QString& path) {
  if (path.trimmed().isEmpty()) return false;
  FileRecordMetadata& record = recordMetadataForPath(path);
  (void)record.revision.value();
  return record.exists == false;
}

// Finds the record or makes it, so even a mere question adds an entry. Spellings with the same
// identity key share one record, which keeps the file name of the first one seen. The record sits
// behind a unique_ptr, so its address stays the same while others come and go; a reference ends
// when removeRecord or clearPlaylistRecords erases it.
FileRecordMetadata& FilePlayerPlaylist::recordMetadataForPath(const QString& path) {
  const QString normalized = normalize(path);
  const QString key = FilePlayerPaths::identityKeyOfNormalized(normalized);
  auto& slot = records_[key];
  if (!slot) slot = std::make_unique<FileRecordMetadata>(fileNameOf(normalized), key);
  return *slot;
}

// Looks up without making a record and gives null for an unknown path. The pointer must not be
// kept across a removal.
const FileRecordMetadata* FilePlayerPlaylist::recordOf(const QString& path) {
  const auto found = records_.find(identityKey(path));
  return found == records_.end() ? nullptr : found->second.get();
}

void FilePlayerPlaylist::removeRecord(const QString& path) {
  const QString key = identityKey(path);
  records_.erase(key);
  // Erasing the pending mark as well tells a running refreshRecordAvailability to skip this file,
  // which would otherwise bring the record back.
  pendingAvailabilityChecks_.erase(key);
}

void FilePlayerPlaylist::forEachRecord(const std::function<void(FileRecordMetadata&)>& visit) {
  // The visitor must not remove records, since that would invalidate the loop's iterator.
  for (auto& [key, record] : records_) visit(*record);
}

void FilePlayerPlaylist::setCachedRecordAvailability(const QString& path, bool exists) {
  FileRecordMetadata& record = recordMetadataForPath(path);
  // An unchanged answer ends here, so refresh runs for real changes and not for each repeated
  // test.
  if (record.exists == exists) return;
  record.exists = exists;
  record.refresh();
}

// Tests many files in batches and stores the answers in their records. The pending set carries the
// state across the waits: a key is put in when its test is noted and taken out when the answer
// arrives, or earlier if the record is removed.
QCoro::Task<void> FilePlayerPlaylist::refreshRecordAvailability(QStringList paths) {
  std::vector<std::pair<QString, QString>> noted;  // key, normalised path
  for (const QString& path : paths) {
    const QString normalized = normalize(path);
    if (normalized.isEmpty()) continue;
    const FileRecordMetadata& record = recordMetadataForPath(normalized);
    // A failed insert means that a test of this file is already under way, or that the path occurs
    // twice in this call. Either way one test is enough.
    if (!pendingAvailabilityChecks_.insert(record.identityKey).second) continue;
    // Key and path are copied, because a reference to the record could dangle if it were removed
    // during a wait.
    noted.emplace_back(record.identityKey, normalized);
  }
  auto self = core::guard(&logic_);
  for (size_t start = 0; start < noted.size(); start += kAvailabilityBatch) {
    // A sleep of zero between batches lets the event loop handle other work. The first batch
    // starts at once, so three batches have two such pauses.
    if (start > 0) {
      auto pending31 = core::sleepFor(std::chrono::milliseconds(0));
      co_await std::move(pending31);
      CORE_GUARD_OR_RETURN(self);
    }
    const size_t end = std::min(noted.size(), start + kAvailabilityBatch);
    QStringList batch;
    for (size_t i = start; i < end; ++i) batch << noted[i].second;
    auto testing = filesExist(batch);
    const std::vector<bool> present = co_await std::move(testing);
    CORE_GUARD_OR_RETURN(self);
    for (size_t i = start; i < end; ++i) {
      const auto& [key, normalized] = noted[i];
      // A record removed while the batch waited is not made again.
      if (pendingAvailabilityChecks_.erase(key) == 0) continue;
      // The answers count from the start of the batch while noted counts from the start of the
      // whole list, hence i - start: the first file of the second batch reads present[0].
      setCachedRecordAvailability(normalized, present[i - start]);
    }
  }
}

// Gives one existence answer per candidate, in the same order. For verified candidates the vector
// is empty, so callers must check that flag before they index it.
QCoro::Task<std::vector<bool>> FilePlayerPlaylist::prepareCandidates(QStringList candidates, bool verified) {
  auto self = core::guard(&logic_);
  auto resolving = resolvePaths(candidates);
  co_await std::move(resolving);
  CORE_GUARD_OR_RETURN(self, std::vector<bool>());
  if (verified) co_return std::vector<bool>();
  auto testing = filesExist(normalizedAll(candidates));
  co_return co_await std::move(testing);
}

QStringList FilePlayerPlaylist::normalizedAll(const QStringList& paths) {
  QStringList normalized;
  // Paths that normalize to nothing stay in the list as empty strings; dropping them would shift
  // the answers against the candidates.
  for (const QString& path : paths) normalized << normalize(path);
  return normalized;
}

// Start-up assembly.

QStringList FilePlayerPlaylist::loadPersistedPlaylist(const char* key) {
  QStringList list;
  const core::KvStore* box = logic_.needs().settingsBox;
  if (box == nullptr) return list;
  const auto stored = box->getStringList(key);
  if (!stored) return list;
  for (const std::string& item : *stored) {
    // Stored paths are normalized again on each load, and those that come out empty are dropped.
    // Duplicates and wrong types are left for the offer step in initPlaylistAndSlots.
    const QString normalized = normalize(QString::fromStdString(item));
    if (!normalized.isEmpty()) list << normalized;
  }
  return list;
}

// Builds the lists in one go without waiting for the file system. Launch files come before stored
// ones and nothing is sorted here, so the launch file gets the selection and the first slot. With
// c.mp4 launched and a.mp4, c.mp4 stored, the list is c, a, with c in slot 0 and a in slot 1. The
// next append that adds or repairs an entry sorts the list.
void FilePlayerPlaylist::initPlaylistAndSlots(const QString& initialFile, const QStringList& initialPlaylist) {
  const QStringList persistedVideos = loadPersistedPlaylist(kPlaylistKey);
  const QStringList persistedImages = loadPersistedPlaylist(kImagePlaylistKey);
  std::vector<QString> videos;
  std::vector<QString> images;
  std::set<QString> videoKeys;
  std::set<QString> imageKeys;
  auto offer = [this](const QString& path, bool (*typed)(const QString&), std::vector<QString>& list,
                      std::set<QString>& keys) {
    const QString normalized = normalize(path);
    if (normalized.isEmpty() || !typed(normalized)) return;
    // The first offer of a file wins and later ones are ignored, which is why the order of the
    // calls below decides the order of the list.
    if (!keys.insert(FilePlayerPaths::identityKeyOfNormalized(normalized)).second) return;
    list.push_back(normalized);
  };
  QStringList launch{initialFile};
  launch << initialPlaylist;
  // Each launch path is offered to both lists, and its extension decides which one takes it.
  for (const QString& path : launch) {
    offer(path, hasVideoExtension, videos, videoKeys);
    offer(path, hasImageExtension, images, imageKeys);
  }
  for (const QString& path : persistedVideos) offer(path, hasVideoExtension, videos, videoKeys);
  for (const QString& path : persistedImages) offer(path, hasImageExtension, images, imageKeys);
  state_.playlist.assign(videos);
  state_.imagePlaylist.assign(images);
  for (const QString& path : videos) (void)recordMetadataForPath(path);
  for (const QString& path : images) (void)recordMetadataForPath(path);
  FilePlayerLibrary& library = logic_.library();
  library.restorePersistedDurations();
  logic_.covers().restore();
  logic_.covers().pruneToPlaylist();
  if (!videos.empty()) state_.selectedFilePath.set(videos.front());
  if (!images.empty()) state_.selectedImagePath.set(images.front());
  // By its name only: whether it exists is asked off the UI thread with the others below.
  if (!initialFile.trimmed().isEmpty() && hasImageExtension(normalize(initialFile))) {
    state_.contentMode.set(FilePlayerContentMode::image);
  }
  // Fills as many slots as there are videos; with three videos, slots 0 to 2 are set and the rest
  // keep their value.
  state_.fileSlots.update([&](auto& cells) {
    for (size_t j = 0; j < cells.size() && j < videos.size(); ++j) cells[j] = videos[j];
  });
  QStringList all(videos.begin(), videos.end());
  all << QStringList(images.begin(), images.end());
  // The tests run in the background and write to the records. A file found missing stays in its
  // list and is merely known as missing.
  core::launch(refreshRecordAvailability(all), "file player existence tests");
  // Writes the merged lists back, so launch files, dropped duplicates and new path forms are kept
  // for the next start.
  writeList(kPlaylistKey, videos);
  writeList(kImagePlaylistKey, images);
}

// Appending.

QCoro::Task<QStringList> FilePlayerPlaylist::appendPlaylist(QStringList candidates, bool candidatesVerified,
                                                            bool showNoNewMessage) {
  // With no candidates the call ends without the notice, even when showNoNewMessage is set.
  if (candidates.isEmpty()) co_return QStringList();
  auto self = core::guard(&logic_);
  auto preparing = prepareCandidates(candidates, candidatesVerified);
  const std::vector<bool> present = co_await std::move(preparing);
  CORE_GUARD_OR_RETURN(self, QStringList());
  bool changed = false;
  std::vector<QString> rebuilt;
  std::set<QString> keys;
  // The stored list is read after the wait, so changes made meanwhile count. Its entries are
  // normalized again because resolving may have taught a new form since they were stored; a
  // changed form or a duplicate sets changed, which forces a rewrite even when nothing is added.
  for (const QString& stored : state_.playlist.value()) {
    const QString normalized = normalize(stored);
    const QString key = FilePlayerPaths::identityKeyOfNormalized(normalized);
    if (normalized != stored || keys.count(key) != 0) changed = true;
    if (!keys.insert(key).second) continue;
    rebuilt.push_back(normalized);
  }
  QStringList added;
  QStringList tested;
  for (qsizetype i = 0; i < candidates.size(); ++i) {
    const QString normalized = normalize(candidates[i]);
    if (normalized.isEmpty()) continue;
    // The short-circuit on candidatesVerified matters here and in the next condition, since
    // present is empty for verified candidates.
    if (!candidatesVerified) setCachedRecordAvailability(normalized, present[size_t(i)]);
    const bool qualifies = hasVideoExtension(normalized) && (candidatesVerified || present[size_t(i)]);
    if (!qualifies) continue;
    // Files already in the list are noted too, before the duplicate check, so adding a known file
    // again renews its existence record.
    tested << normalized;
    if (!keys.insert(FilePlayerPaths::identityKeyOfNormalized(normalized)).second) continue;
    rebuilt.push_back(normalized);
    added << normalized;
  }
  core::launch(refreshRecordAvailability(tested), "file player existence tests");
  FilePlayerLibrary& library = logic_.library();
  if (!added.isEmpty()) {
    auto pending32 = persistSecurityScopedFiles();
    co_await std::move(pending32);
    CORE_GUARD_OR_RETURN(self, added);
    // The list is sorted but added keeps the order of the candidates, so playFirstNew starts the
    // file that was offered first and not the one that sorts first.
    sortCaseBlind(rebuilt);
    state_.playlist.assign(rebuilt);
    for (const QString& path : added) {
      // The slots are read anew for each path, because the previous pass may have filled one. With
      // a in slot 0, c in slot 2 and the others free, adding b and d puts b in slot 1 and d in
      // slot 3. When no slot is free, the file is in the list alone.
      const auto& cells = state_.fileSlots.value();
      const bool shown = std::any_of(cells.begin(), cells.end(), [&](const std::optional<QString>& slot) {
        return slot && !slot->isEmpty() && isSamePath(*slot, path);
      });
      if (shown) continue;
      const auto free = std::find_if(cells.begin(), cells.end(), isFree);
      if (free != cells.end()) state_.setSlot(int(free - cells.begin()), path);
    }
    library.loadDurations(added);
    logic_.covers().pruneToPlaylist();
    auto pending33 = persistPlaylist();
    co_await std::move(pending33);
    co_return added;
  }
  // Reached when nothing was added: the list is rewritten because forms or duplicates were
  // repaired, and the notice below may still follow.
  if (changed) {
    sortCaseBlind(rebuilt);
    state_.playlist.assign(rebuilt);
    logic_.covers().pruneToPlaylist();
    auto pending34 = persistPlaylist();
    co_await std::move(pending34);
    CORE_GUARD_OR_RETURN(self, added);
  }
  if (showNoNewMessage) snack(shell::trKey("没有新增可播放文件"));
  co_return added;
}

// Merges pictures in the way appendPlaylist merges videos, but without slots, durations or covers.
// Resolving comes first here too, since the keys are built from normalized forms.
QCoro::Task<QStringList> FilePlayerPlaylist::appendImagePlaylist(QStringList candidates, bool candidatesVerified,
                                                                 bool showNoNewMessage) {
  if (candidates.isEmpty()) co_return QStringList();
  auto self = core::guard(&logic_);
  auto preparing = prepareCandidates(candidates, candidatesVerified);
  const std::vector<bool> present = co_await std::move(preparing);
  CORE_GUARD_OR_RETURN(self, QStringList());
  std::vector<QString> list;
  std::set<QString> keys;
  bool changed = false;
  for (const QString& stored : state_.imagePlaylist.value()) {
    const QString normalized = normalize(stored);
    if (normalized != stored) changed = true;
    if (!keys.insert(FilePlayerPaths::identityKeyOfNormalized(normalized)).second) {
      changed = true;
      continue;
    }
    list.push_back(normalized);
  }
  QStringList added;
  for (qsizetype i = 0; i < candidates.size(); ++i) {
    const QString normalized = normalize(candidates[i]);
    if (normalized.isEmpty()) continue;
    if (!candidatesVerified) setCachedRecordAvailability(normalized, present[size_t(i)]);
    const bool qualifies = hasImageExtension(normalized) && (candidatesVerified || present[size_t(i)]);
    if (!qualifies || !keys.insert(FilePlayerPaths::identityKeyOfNormalized(normalized)).second) continue;
    list.push_back(normalized);
    added << normalized;
  }
  if (!added.isEmpty()) {
    auto scoping = persistSecurityScopedFiles();
    co_await std::move(scoping);
    CORE_GUARD_OR_RETURN(self, added);
  }
  if (!added.isEmpty() || changed) {
    sortCaseBlind(list);
    state_.imagePlaylist.assign(list);
    // Verified candidates got no record in the loop above, so each added picture gets one here;
    // its existence is not tested.
    for (const QString& path : added) (void)recordMetadataForPath(path);
    auto pending35 = persistImagePlaylist();
    co_await std::move(pending35);
    CORE_GUARD_OR_RETURN(self, added);
  }
  if (added.isEmpty() && showNoNewMessage) snack(shell::trKey("没有新增可播放文件"));
  co_return added;
}

// Persisting.

void FilePlayerPlaylist::writeList(const char* key, const std::vector<QString>& list) {
  core::KvStore* box = logic_.needs().settingsBox;
  // Without a settings box the lists live in memory only, and every persist call becomes a no-op.
  if (box == nullptr) return;
  std::vector<std::string> texts;
  texts.reserve(list.size());
  for (const QString& path : list) texts.push_back(path.toStdString());
  (void)box->set(key, core::KvValue(std::move(texts)));  // a failed write is not retried
}

// Writes at once and never suspends, so awaiting it does not hand control back to the event loop.
// clearPlaylistRecords relies on this when it goes on without another guard test.
QCoro::Task<void> FilePlayerPlaylist::persistPlaylist() {
  writeList(kPlaylistKey, state_.playlist.value());
  co_return;
}

QCoro::Task<void> FilePlayerPlaylist::persistImagePlaylist() {
  writeList(kImagePlaylistKey, state_.imagePlaylist.value());
  co_return;
}

// All preferences are written as one JSON record, so changing a single one, as switchContentMode
// does, saves the current value of the others too. The enumerations are stored by name, not by
// number.
QCoro::Task<void> FilePlayerPlaylist::persistPlayerPreferences() {
  core::KvStore* box = logic_.needs().settingsBox;
  if (box == nullptr) co_return;
  nlohmann::json order = nlohmann::json::array();
  for (const FilePlayerDeleteAction action : state_.deleteActionOrder.value())
    order.push_back(nameOf(action).toStdString());
  const nlohmann::json record{
      {"layoutCells", state_.layoutCells.value()},
      {"audioVolume", state_.audioVolume.value()},
      {"panelPinned", state_.panelPinned.value()},
      {"showPanel", state_.showPanel.value()},
      {"contentMode", nameOf(state_.contentMode.value()).toStdString()},
      {"historyGroupMode", nameOf(state_.historyGroupMode.value()).toStdString()},
      {"deleteActionOrder", order},
  };
  (void)box->set(kPreferencesKey, core::KvValue(record.dump()));  // a failed write is not retried
  co_return;
}

// Pickers.

QCoro::Task<void> FilePlayerPlaylist::openFilesFromPicker() {
  if (state_.contentMode.value() == FilePlayerContentMode::image) {
    auto pending36 = logic_.images().openImagesFromPicker();
    co_await std::move(pending36);
    co_return;
  }
  auto pending37 = openVideoFilesFromPicker();
  co_await std::move(pending37);
}

QCoro::Task<void> FilePlayerPlaylist::playFirstNew(const QStringList& added) {
  if (added.isEmpty()) co_return;
  auto pending38 = logic_.playback().assignFileToCurrentSlot(added.front());
  co_await std::move(pending38);
}

QCoro::Task<void> FilePlayerPlaylist::openVideoFilesFromPicker() {
  const auto& pick = logic_.needs().pickFiles;
  if (!pick) co_return;
  const QStringList chosen = pick(shell::trKey("打开"), videoExtensions());
  if (chosen.isEmpty()) co_return;
  auto self = core::guard(&logic_);
  // The chosen files are passed as verified, which skips the existence test; the extension is
  // still checked in the merge.
  auto pending39 = appendPlaylist(chosen, true);
  const QStringList added = co_await std::move(pending39);
  CORE_GUARD_OR_RETURN(self);
  auto pending40 = playFirstNew(added);
  co_await std::move(pending40);
}

QCoro::Task<void> FilePlayerPlaylist::openFolderFromPicker() {
  const auto& pick = logic_.needs().pickFolder;
  if (!pick) co_return;
  const QString folder = pick(shell::trKey("选择"));
  if (folder.isEmpty()) co_return;
  // The mode is read once, before the listing starts, so a switch during the wait cannot send
  // video files to the picture list or the reverse.
  const bool images = state_.contentMode.value() == FilePlayerContentMode::image;
  auto self = core::guard(&logic_);
  auto listing = core::runOnPool<std::optional<QStringList>>("file player folder", folderJob(folder, images));
  // The outer optional is empty when the pool job gave no answer, the inner one when the path is
  // no folder.
  const std::optional<std::optional<QStringList>> listed = co_await std::move(listing);
  CORE_GUARD_OR_RETURN(self);
  if (!listed || !*listed) co_return;  // no folder there
  // Points into listed, which lives in the coroutine's frame, so the pointer stays valid across
  // the waits below.
  const QStringList* collected = &**listed;
  if (collected->isEmpty()) {
    snack(shell::trKey("所选文件夹没有可播放文件"));
    co_return;
  }
  if (images) {
    auto pending41 = appendImagePlaylist(*collected, true);
    const QStringList added = co_await std::move(pending41);
    CORE_GUARD_OR_RETURN(self);
    if (!added.isEmpty()) {
      auto selecting = logic_.images().selectImage(added.front());
      co_await std::move(selecting);
    }
    co_return;
  }
  auto pending42 = appendPlaylist(*collected, true);
  const QStringList added = co_await std::move(pending42);
  CORE_GUARD_OR_RETURN(self);
  auto pending43 = playFirstNew(added);
  co_await std::move(pending43);
}

QCoro::Task<void> FilePlayerPlaylist::openFileLocation(QString path) {
  if (path.trimmed().isEmpty()) co_return;
  const QString absolute = QFileInfo(normalize(path)).absoluteFilePath();
  auto self = core::guard(&logic_);
  // The folder is tested and not the file: for /v/a.mp4 the question is whether /v exists. A
  // deleted file whose folder remains is still passed on to be revealed.
  auto testing = core::runOnPool<bool>("file player folder", folderExistsJob(QFileInfo(absolute).absolutePath()));
  const std::optional<bool> folderThere = co_await std::move(testing);
  CORE_GUARD_OR_RETURN(self);
  if (!folderThere.value_or(false)) {
    snack(shell::trKey("文件夹不存在"));
    co_return;
  }
  const auto& reveal = logic_.needs().revealFile;
  // Stays false when no reveal function is set, so that case ends in the failure notice as well.
  bool shown = false;
  if (reveal) {
    auto revealing = reveal(absolute);
    shown = co_await std::move(revealing);
  }
  CORE_GUARD_OR_RETURN(self);
  if (!shown) snack(shell::trKey("打开文件位置失败"));
}

// The entry file decides which way the request goes. A picture that exists sends the request to
// the picture list and gets selected; anything else goes to the video list, and the entry is
// played if it is a video that exists. The merge filters by extension, so files of the other kind
// in the request are left out.
QCoro::Task<void> FilePlayerPlaylist::handleExternalOpenRequest(shell::FilePlayerOpenRequest request) {
  if (request.focusOnly) co_return;
  QStringList candidates{request.entryFile};
  candidates << request.playlist;
  auto self = core::guard(&logic_);
  // Resolving comes before the entry is normalized, so that entry has the same form as the list
  // and slot paths it is matched with later.
  auto resolving = resolvePaths(candidates);
  co_await std::move(resolving);
  CORE_GUARD_OR_RETURN(self);
  const QString entry = normalize(request.entryFile);
  bool entryIsPicture = false;
  if (!entry.isEmpty()) {
    auto picture = isSupportedImageFile(entry);
    // This also asks whether the file exists. A missing picture therefore takes the video branch,
    // where its extension keeps it out of the list and it is then found not playable.
    entryIsPicture = co_await std::move(picture);
    CORE_GUARD_OR_RETURN(self);
  }
  if (entryIsPicture) {
    auto pending44 = appendImagePlaylist(candidates, false, false);
    (void)co_await std::move(pending44);
    CORE_GUARD_OR_RETURN(self);
    auto pending45 = switchContentMode(FilePlayerContentMode::image);
    co_await std::move(pending45);
    CORE_GUARD_OR_RETURN(self);
    auto selecting = logic_.images().selectImage(entry);
    co_await std::move(selecting);
    co_return;
  }
  auto pending46 = appendPlaylist(candidates, false, false);
  (void)co_await std::move(pending46);
  CORE_GUARD_OR_RETURN(self);
  // Without an entry the files are just added; neither the mode nor the playback changes.
  if (entry.isEmpty()) co_return;
  auto video = isSupportedFile(entry);
  const bool playable = co_await std::move(video);
  CORE_GUARD_OR_RETURN(self);
  if (!playable) co_return;
  auto pending47 = switchContentMode(FilePlayerContentMode::video);
  co_await std::move(pending47);
  CORE_GUARD_OR_RETURN(self);
  const auto& cells = state_.fileSlots.value();
  // appendPlaylist may have just put the entry into a free slot, or it may have been in one
  // before. That slot is made active first, so the play goes there: with slot 0 active and the
  // entry in slot 4, slot 4 becomes active and the file is not shown a second time in slot 0.
  for (size_t i = 0; i < cells.size(); ++i) {
    if (cells[i] && !cells[i]->isEmpty() && isSamePath(*cells[i], entry)) {
      state_.activeSlot.set(int(i));
      break;
    }
  }
  auto pending48 = logic_.playback().assignFileToCurrentSlot(entry);
  co_await std::move(pending48);
}

// Moves the selection of the given mode's list, whichever mode is on show, and starts nothing.
void FilePlayerPlaylist::selectFileListRecord(const QString& path, FilePlayerContentMode mode) {
  (mode == FilePlayerContentMode::image ? state_.selectedImagePath : state_.selectedFilePath).set(normalize(path));
}

// Empties the video side while the picture side stays. The native plays are quit first, because
// the handles are read from the state that is cleared afterwards.
QCoro::Task<void> FilePlayerPlaylist::clearPlaylistRecords() {
  std::set<QString> imageKeys;
  // A record may serve both lists, so the keys of the pictures are collected to spare those
  // records below.
  for (const QString& path : state_.imagePlaylist.value()) imageKeys.insert(identityKey(path));
  auto self = core::guard(&logic_);
  if (logic_.state().playerReady.value()) {
    const int64_t active = state_.activeClientPtr.value();
    if (active > 0) {
      auto pending49 = logic_.player().quitRecordPlay(active, std::nullopt);
      (void)co_await std::move(pending49);
      CORE_GUARD_OR_RETURN(self);
    }
    // The handles are copied into a set before the first of them is quit: a handle named by
    // several files is quit once, and the map may change during the waits without harming the
    // loop. The active one was dealt with above.
    std::set<int64_t> others;
    for (const auto& [path, client] : state_.fileClientPtrs.value()) {
      if (client > 0 && client != active) others.insert(client);
    }
    for (const int64_t client : others) {
      auto pending50 = logic_.player().quitRecordPlay(client, std::nullopt);
      (void)co_await std::move(pending50);
      CORE_GUARD_OR_RETURN(self);
    }
  }
  state_.playlist.clear();
  // The slots are replaced by kSlotCount empty cells and not cleared, because code that indexes
  // them expects their number to stay the same.
  state_.fileSlots.assign(std::vector<std::optional<QString>>(kSlotCount));
  state_.fileClientPtrs.clear();
  state_.clientTargetSlots.clear();
  state_.clientFilePaths.clear();
  logic_.playback().clearCurrentPlaybackState();
  state_.selectedFilePath.set(QString());
  state_.durationMap.clear();
  state_.durationSecondsMap.clear();
  for (auto it = records_.begin(); it != records_.end();) {
    it = imageKeys.count(it->first) != 0 ? std::next(it) : records_.erase(it);
  }
  // Dropping the pending marks makes a running existence test skip these files, so their records
  // are not made again after the clearing.
  for (auto it = pendingAvailabilityChecks_.begin(); it != pendingAvailabilityChecks_.end();) {
    it = imageKeys.count(*it) != 0 ? std::next(it) : pendingAvailabilityChecks_.erase(it);
  }
  auto pending51 = logic_.covers().clearForPlaylist();
  co_await std::move(pending51);
  CORE_GUARD_OR_RETURN(self);
  auto pending52 = persistPlaylist();
  co_await std::move(pending52);
  auto pending53 = logic_.library().persistPlaylistDurations();
  co_await std::move(pending53);
}

QCoro::Task<void> FilePlayerPlaylist::clearCurrentModeRecords() {
  if (state_.contentMode.value() == FilePlayerContentMode::image) {
    auto pending54 = logic_.images().clearImageRecords();
    co_await std::move(pending54);
    co_return;
  }
  auto pending55 = clearPlaylistRecords();
  co_await std::move(pending55);
}

QCoro::Task<void> FilePlayerPlaylist::switchContentMode(FilePlayerContentMode mode) {
  // Asking for the current mode does nothing: fullscreen stays, playback goes on and no
  // preferences are written.
  if (state_.contentMode.value() == mode) co_return;
  auto self = core::guard(&logic_);
  if (auto* fullscreen = pages::FullscreenController::registered(); fullscreen && fullscreen->isFullscreen.value()) {
    auto pending56 = fullscreen->exitFullscreen();
    co_await std::move(pending56);
    CORE_GUARD_OR_RETURN(self);
  }
  const int64_t active = state_.activeTextureId.value();
  // Going to pictures pauses the active video if it is playing, but does not quit its handle.
  // Going to video resumes nothing. The texture is read after the fullscreen exit, since the
  // active one may change during that wait.
  if (mode == FilePlayerContentMode::image && active > 0) {
    const auto* control = state_.videoControlStates.find(active);
    if (control && (*control)->isPlaying.value()) {
      auto pending57 = logic_.playback().handlePlayPause(active, false);
      co_await std::move(pending57);
      CORE_GUARD_OR_RETURN(self);
    }
  }
  // The mode is set after the waits and before the save, because persistPlayerPreferences writes
  // whatever the state holds at that moment.
  state_.contentMode.set(mode);
  auto pending58 = persistPlayerPreferences();
  co_await std::move(pending58);
}

}  // namespace file_player
