/*
 * Keeps selection, timeline focus and scroll position in step with clicks, playback and batch
 * runs. A click and locating the playing file both go through handleFileClick, which writes the
 * view state at once and leaves the scrolling to later turns of the event loop. Rows are matched
 * by file key for selecting and scrolling, and by normalised name where the adapter reports only a
 * name. The view state and the status are held by reference and must outlive this object.
 */
#include "widgets/file_panel/file_panel_navigation.h"

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/coro.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/file_panel/file_panel_names.h"

namespace widgets {

void FilePanelNavigation::atFrameEnd(std::function<void()> action) {
  (void)core::Clock::instance().singleShot(std::chrono::milliseconds(0), this, std::move(action));
}

void FilePanelNavigation::selectFile(const model::DeviceModel& device, const RecordFileTimeline& file, int second) {
  const std::string key = status_.fileKey(device, file);
  viewState_.selectedFileKey.set(key);
  viewState_.deviceFocusProgress.put(status_.adapter().deviceIdOf(device), second);
  // A new entry is seeded from the file's stored progress. An existing one keeps its shared Rx, so
  // whoever holds it stays connected; the empty update changes no value.
  if (!viewState_.deviceDownloadProgress.contains(key)) {
    viewState_.deviceDownloadProgress.put(key, std::make_shared<core::Rx<double>>(file.downloadProgress));
  } else {
    viewState_.deviceDownloadProgress.update([](auto&) {});
  }
}

QCoro::Task<void> FilePanelNavigation::handleFileClick(FilePanelDevice device, RecordFileTimeline file, int second) {
  if (viewState_.clickBusy.value() || !device) co_return;
  // The flag covers only this synchronous part and is released before the deferred scrolls run. It
  // stops a click raised from within these updates, not one that arrives between the two scrolls.
  viewState_.clickBusy.set(true);
  selectFile(*device, file, second);
  syncActiveDownloadProgress();
  // The second scroll is queued from inside the first, so it runs a turn later and can correct the
  // position if rows were laid out in between. Device and file are captured by value because this
  // coroutine has ended by then.
  atFrameEnd([this, device, file] {
    core::launch(scrollToFileItem(device, file), "file panel scroll");
    atFrameEnd([this, device, file] { core::launch(scrollToFileItem(device, file), "file panel scroll"); });
  });
  viewState_.clickBusy.set(false);
  co_return;
}

QCoro::Task<void> FilePanelNavigation::scrollToFileItem(FilePanelDevice device, RecordFileTimeline file) {
  if (!device) co_return;
  const std::string key = status_.fileKey(*device, file);
  // The row may have no entry or a null one. In either case, or when ensureVisible returns false,
  // the position is estimated from the row's index instead.
  auto row = viewState_.fileItemKeys.find(key);
  if (row != viewState_.fileItemKeys.end() && row->second &&
      viewState_.fileListScrollController.ensureVisible(row->second, kRowAlignment, kRowScroll)) {
    co_return;
  }
  co_await scrollToFileItemByIndex(device, key);
}

QCoro::Task<void> FilePanelNavigation::scrollToFileItemByIndex(FilePanelDevice device, std::string fileKey) {
  auto& scroller = viewState_.fileListScrollController;
  if (!device || !scroller.hasClients()) co_return;
  // The list is read afresh because this may run well after it was queued; a file that has left
  // the list by then causes no scroll.
  const RecordFileList files = status_.filesForDevice(*device);
  auto found = std::find_if(files.begin(), files.end(),
                            [&](const RecordFileTimeline& file) { return status_.fileKey(*device, file) == fileKey; });
  if (found == files.end()) co_return;
  const int n = static_cast<int>(files.size());
  const int index = static_cast<int>(found - files.begin());
  const int max = scroller.maxOffset();
  // Spreads the rows evenly over the scroll range: index 3 of 11 files with a maximum of 500 gives
  // 3 / 10 * 500 = 150. The last row takes the maximum exactly. A single file stays at 0, which
  // also keeps n - 1 from being a zero divisor.
  int target = 0;
  if (n >= 2 && max > 0) {
    target = index == n - 1 ? max
                            : std::clamp(static_cast<int>(std::lround(double(index) / (n - 1) * max)), 0, max);
  }
  scroller.animateTo(target, kIndexScroll);
  co_return;
}

QCoro::Task<void> FilePanelNavigation::locateCurrentPlayingFile(FilePanelDevice device) {
  if (!device) co_return;
  auto& adapter = status_.adapter();
  const std::string playing = adapter.currentPlayingFileName(*device);
  if (playing.empty()) {
    status_.toast(shell::trKey("当前没有正在播放的文件"));
    co_return;
  }
  // Both sides are normalised, so a reported "dir/a.mp4.kq" finds the listed "a.mp4"; the first
  // match is taken.
  const std::string name = normalizeCacheFileName(playing);
  const RecordFileList files = status_.filesForDevice(*device);
  auto found = std::find_if(files.begin(), files.end(),
                            [&](const RecordFileTimeline& file) { return normalizeCacheFileName(file.fileName) == name; });
  if (found == files.end()) {
    status_.toast(shell::trKey("当前播放文件不在列表中"));
    co_return;
  }
  // The playback second counts only within the file, both ends included. For a file from 3600 to
  // 7200, an unknown second or 7300 gives way to the file's first second.
  std::optional<int> second = adapter.currentPlaybackSecondOfDay(*device);
  if (!second || *second < found->startTime || *second > found->endTime) second = found->firstSecondOfDay();
  co_await handleFileClick(device, *found, *second);
}

void FilePanelNavigation::toggleAllFilesChecked(const model::DeviceModel& device, const RecordFileList& files,
                                                std::optional<bool> checked) {
  if (files.empty()) return;
  auto& keys = status_.adapter().checkedFileKeys();
  // Without an explicit value this checks all files unless all are checked already: 3 of 5 leads
  // to five checked, 5 of 5 to none. Keys of files outside the list are left alone.
  const bool target = checked.value_or(status_.checkedFileCount(device, files) != static_cast<int>(files.size()));
  for (const auto& file : files) {
    const std::string key = status_.fileKey(device, file);
    keys.update([&](std::set<std::string>& set) {
      if (target) {
        set.insert(key);
      } else {
        set.erase(key);
      }
    });
  }
  keys.refresh();
}

void FilePanelNavigation::syncBatchExecutingFile(const FilePanelDevice& device, const RecordFileList& files) {
  if (!device || !status_.isBatchRunning()) {
    // Forgetting the last scrolled key lets the next batch scroll to its first file even if the
    // previous batch ended on that same file.
    viewState_.batchExecutingFileKey.set(std::nullopt);
    viewState_.lastBatchAutoScrollKey.reset();
    return;
  }
  auto& adapter = status_.adapter();
  const auto& current = adapter.controlState().batchCurrentFileNameByMainId;
  auto entry = current.find(adapter.mainIdOf(*device));
  const std::string name = entry == current.end() ? std::string() : normalizeCacheFileName(entry->second);
  auto found = name.empty() ? files.end() : std::find_if(files.begin(), files.end(), [&](const RecordFileTimeline& f) {
    return normalizeCacheFileName(f.fileName) == name;
  });
  // An unknown or unlisted file clears only the highlight. The last scrolled key stays, so the
  // same file coming back does not scroll again.
  if (found == files.end()) {
    viewState_.batchExecutingFileKey.set(std::nullopt);
    return;
  }
  const std::string key = status_.fileKey(*device, *found);
  viewState_.batchExecutingFileKey.set(key);
  // Scrolls once per file, so repeated syncs during a long download do not pull the list away from
  // where the user has moved it.
  if (viewState_.lastBatchAutoScrollKey != key) {
    viewState_.lastBatchAutoScrollKey = key;
    atFrameEnd([this, device, key] { core::launch(scrollToFileItemByIndex(device, key), "file panel scroll"); });
  }
}

void FilePanelNavigation::syncActiveDownloadProgress() {
  std::map<std::string, std::shared_ptr<core::Rx<double>>> copy;
  // Only the map is new; the Rx objects are shared through their pointers, so later progress
  // reaches readers of the copy too.
  for (const auto& [id, progress] : status_.adapter().currentDownloadProgress()) copy[id] = progress;
  viewState_.activeFileDownloadProgressRx.assign(std::move(copy));
}

}  // namespace widgets
