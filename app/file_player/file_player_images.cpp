/*
 * Keeps the picture list and the selected picture in the shared app state and saves the list
 * through the playlist. Opening and stepping both end in selectImage, which moves the selection
 * only after a check that the file is there; deleting a file ends in deleteImageRecord, as
 * removing a record does. Records are shared with the video list, so one is dropped only when no
 * video entry names the same path. A wait that is followed by more work is first followed by a
 * guard check, because the app logic may be gone by then.
 */
#include "file_player/file_player_images.h"

#include <algorithm>
#include <set>

#include "core/coro.h"
#include "file_player/file_player_app_logic.h"
#include "file_player/file_player_deletion.h"
#include "file_player/file_player_notice.h"
#include "file_player/file_player_paths.h"
#include "file_player/file_player_playlist.h"
#include "translations/tr.h"

namespace file_player {

FilePlayerImages::FilePlayerImages(FilePlayerAppLogic& logic) : logic_(logic), state_(logic.state()) {}

QCoro::Task<void> FilePlayerImages::openImagesFromPicker() {
  const auto& pick = logic_.needs().pickFiles;
  if (!pick) co_return;
  const QStringList chosen = pick(shell::trKey("打开"), imageExtensions());
  if (chosen.isEmpty()) co_return;
  auto self = core::guard(&logic_);
  auto appending = logic_.playlist().appendImagePlaylist(chosen, true);
  const QStringList added = co_await std::move(appending);
  CORE_GUARD_OR_RETURN(self);
  if (!added.isEmpty()) {
    auto selecting = selectImage(added.front());
    co_await std::move(selecting);
  }
}

QCoro::Task<void> FilePlayerImages::selectImage(QString path) {
  const QString normalized = logic_.playlist().normalize(path);
  auto self = core::guard(&logic_);
  auto testing = logic_.playlist().isSupportedImageFile(normalized);
  const bool present = co_await std::move(testing);
  CORE_GUARD_OR_RETURN(self);
  if (!present) {
    snack(shell::trKey("文件不存在"));
    co_return;
  }
  state_.selectedImagePath.set(normalized);
}

// Wraps at both ends: with three pictures, index 2 steps forward to 0 and index 0 steps back to 2.
// When the selection is not in the list the index stays -1, and forward then goes to the first
// picture, back to the last.
void FilePlayerImages::stepImage(int step) {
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
  core::launch(selectImage(list[size_t(next)]), "file player picture");
}

// Takes the list as it is after the removal and the index from before it. Removing index 1 of a,
// b, c leaves a, c, so index 1 is now c; removing index 2 leaves a, b, and the index is clamped to
// 1, which is b.
QString FilePlayerImages::nextPathAfterRemovedIndex(const std::vector<QString>& list, size_t index) {
  if (list.empty()) return {};
  return list[std::min(index, list.size() - 1)];
}

bool FilePlayerImages::heldByVideoList(const QString& path) {
  const auto& videos = state_.playlist.value();
  return std::any_of(videos.begin(), videos.end(), [&](const QString& entry) { return logic_.playlist().isSamePath(entry, path); });
}

QCoro::Task<void> FilePlayerImages::deleteImageRecord(QString path) {
  FilePlayerPlaylist& playlist = logic_.playlist();
  const QString normalized = playlist.normalize(path);
  std::vector<QString> list = state_.imagePlaylist.value();
  auto same = [&](const QString& entry) { return playlist.isSamePath(entry, normalized); };
  const auto first = std::find_if(list.begin(), list.end(), same);
  if (first == list.end()) co_return;
  // Taken before the erase, which invalidates the iterator. The erase drops all entries for the
  // same path, so with duplicates this is the place of the first.
  const size_t index = size_t(first - list.begin());
  list.erase(std::remove_if(list.begin(), list.end(), same), list.end());
  state_.imagePlaylist.assign(list);
  const QString& selected = state_.selectedImagePath.value();
  // Moves the selection only if the removed picture was the selected one; once the list is empty
  // this clears it.
  if (!selected.isEmpty() && same(selected)) state_.selectedImagePath.set(nextPathAfterRemovedIndex(list, index));
  if (!heldByVideoList(normalized)) playlist.removeRecord(normalized);
  auto writing = playlist.persistImagePlaylist();
  co_await std::move(writing);
}

QCoro::Task<void> FilePlayerImages::deleteImageFileFromDisk(QString path) {
  FilePlayerPlaylist& playlist = logic_.playlist();
  const QString normalized = playlist.normalize(path);
  auto self = core::guard(&logic_);
  auto testing = playlist.isPathMissing(normalized);
  const bool missing = co_await std::move(testing);
  CORE_GUARD_OR_RETURN(self);
  // A file that is already gone is only reported; its record stays in the list.
  if (missing) {
    snack(shell::trKey("文件不存在"));
    co_return;
  }
  FilePlayerDeletion& deletion = logic_.deletion();
  auto asking = deletion.confirmAndPrepare(normalized);
  const bool mayGo = co_await std::move(asking);
  CORE_GUARD_OR_RETURN(self);
  // The record goes only after the file has, so a refusal or a failed removal keeps the entry.
  if (!mayGo || !deletion.removeOrReport(normalized)) co_return;
  auto forgetting = deleteImageRecord(normalized);
  co_await std::move(forgetting);
}

QCoro::Task<void> FilePlayerImages::clearImageRecords() {
  FilePlayerPlaylist& playlist = logic_.playlist();
  // A copy, because the state's list is cleared before the loop needs its paths.
  std::vector<QString> noted = state_.imagePlaylist.value();
  state_.imagePlaylist.clear();
  state_.selectedImagePath.set(QString());
  for (const QString& path : noted) {
    if (!heldByVideoList(path)) playlist.removeRecord(path);
  }
  auto writing = playlist.persistImagePlaylist();
  co_await std::move(writing);
}

bool FilePlayerImages::isImagePathViewableForList(const QString& path) {
  if (path.trimmed().isEmpty() || !hasImageExtension(path)) return false;
  FileRecordMetadata& record = logic_.playlist().recordMetadataForPath(path);
  (void)record.revision.value();
  // Only an explicit false rules the picture out.
  return record.exists != false;
}

}  // namespace file_player
