/*
 * Turns a request for a device picture into a finished file on disk in three stages.
 * updateLiveCover settles folder and path, ends early when a stored file will do, and otherwise
 * marks the path as pending and launches capture. That waits a second, then queues captureSteps on
 * the chain kept for the client handle. captureSteps takes the snapshot, waits for the write,
 * checks the picture where asked and notifies. All three test a weak reference to `alive_` after
 * their waits, because the object may be gone by then.
 */
#include "pages/app_video_preview/live_cover_capture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixmapCache>
#include <QSaveFile>
#include <chrono>

#include "core/clock.h"
#include "core/coro.h"
#include "logging/kq_log.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/live_cover_file.h"
#include "pages/app_video_preview/serial_chain.h"

namespace pages {

namespace live_cover_capture {

constexpr const char* kTag = "livePLAY";
constexpr int kWriteChecks = 50;

void log(const std::string& text) { KQLog::file(text, kTag); }

std::optional<LiveCoverCapture::FileStamp> stampOf(const std::string& path) {
  const QFileInfo info(QString::fromStdString(path));
  if (!info.exists()) return std::nullopt;
  return LiveCoverCapture::FileStamp{info.size(), info.lastModified().toMSecsSinceEpoch()};
}

// A cover keeps its path from one capture to the next, so a pixmap cached under that path would
// outlive the file content it was read from.
void dropCachedPicture(const std::string& path) { QPixmapCache::remove(QString::fromStdString(path)); }

void removeFile(const std::string& path) { (void)QFile::remove(QString::fromStdString(path)); }

// Writes `from`'s bytes over `to` in one step: the old cover stays when anything fails.
bool replaceWith(const std::string& from, const std::string& to) {
  QFile source(QString::fromStdString(from));
  if (!source.open(QIODevice::ReadOnly)) return false;
  // QSaveFile collects the bytes in a temporary file and puts it in place on commit(); leaving
  // early discards it and `to` stays untouched.
  QSaveFile target(QString::fromStdString(to));
  if (!target.open(QIODevice::WriteOnly)) return false;
  if (target.write(source.readAll()) < 0) return false;
  return target.commit();
}

}  // namespace live_cover_capture

LiveCoverCapture::LiveCoverCapture(Hooks hooks) : hooks_(std::move(hooks)) {}

LiveCoverCapture::~LiveCoverCapture() { *alive_ = false; }

void LiveCoverCapture::clear() {
  pending_.clear();
  tails_.clear();
}

std::optional<std::string> LiveCoverCapture::coverPath(const std::string& folder, const std::string& deviceId,
                                                       bool isNvr, int channel) {
  // A channel below 0 is refused for an NVR only; other devices get -1 passed on whatever
  // `channel` holds.
  if (folder.empty() || (isNvr && channel < 0)) return std::nullopt;
  const auto path = liveCoverPath(folder, deviceId, isNvr ? channel : -1);
  if (!path) return std::nullopt;
  return path->toStdString();
}

QCoro::Task<void> LiveCoverCapture::updateLiveCover(std::shared_ptr<model::DeviceDesktop> entry, int64_t clientPtr,
                                                    int channel, bool refresh, bool validateExtensionCover) {
  using namespace live_cover_capture;
  if (!entry) co_return;
  const std::weak_ptr<bool> alive = alive_;
  const std::string deviceId = entry->ownDevice().id;
  if (!entry->coverDirLive || entry->coverDirLive->empty()) {
    std::optional<std::string> folder;
    if (hooks_.userCoverFolder) folder = co_await hooks_.userCoverFolder();
    if (alive.expired()) co_return;
    if (!folder || folder->empty()) {
      log("初始化直播封面目录失败: device=" + deviceId + ", err=no cover folder");
      co_return;
    }
    // Remembered on the entry, so later captures of this device do not ask the hook again.
    entry->coverDirLive = *folder;
  }
  const auto file = coverPath(*entry->coverDirLive, deviceId, entry->isNvr, channel);
  if (!file) {
    log("初始化直播封面目录失败: device=" + deviceId + ", err=unusable device id or channel");
    co_return;
  }
  bool validate = validateExtensionCover;
  // A stored file of 513 bytes or more is announced as it stands. One of 512 bytes falls through
  // and is captured again with validation, even if the caller did not ask for that; a missing file
  // keeps the caller's choice.
  if (!refresh) {
    if (const auto stamp = stampOf(*file)) {
      if (stamp->size >= kMinCoverBytes) {
        dropCachedPicture(*file);
        if (hooks_.notify) hooks_.notify(*entry, channel, *file);
        co_return;
      }
      log("检测到无效直播封面，准备按扩展窗口路径重抓: " + *file);
      validate = true;
    }
  }
  // insert reports false when the path is already present, which drops a second request for the
  // same cover. capture takes the path out again after its turn on the chain.
  if (!pending_.insert(*file).second) co_return;
  (void)QDir().mkpath(QString::fromStdString(*entry->coverDirLive));
  core::launch(capture(std::move(entry), clientPtr, channel, *file, validate), "live cover");
}

QCoro::Task<void> LiveCoverCapture::capture(std::shared_ptr<model::DeviceDesktop> entry, int64_t clientPtr, int channel,
                                            std::string coverFile, bool validate) {
  const std::weak_ptr<bool> alive = alive_;
  auto& tail = tails_[clientPtr];
  if (!tail) tail = std::make_shared<SerialChain>("live cover " + std::to_string(clientPtr));
  // `tail` refers into the map, and that entry can be erased during the waits below, so the
  // coroutine holds its own pointer.
  const std::shared_ptr<SerialChain> chain = tail;
  // The second passes before joining the chain, so captures scheduled together for one handle wait
  // it out side by side instead of adding up.
  co_await core::sleepFor(std::chrono::seconds(1));
  if (alive.expired()) co_return;
  // Named before the await: g++ 12 destroys a temporary of a co_await expression twice.
  std::function<QCoro::Task<void>()> step = [this, alive, entry, clientPtr, channel, coverFile, validate] {
    // The object may be gone when the chain reaches this step. `this` is used only after the
    // check; otherwise a task that finishes at once is handed back.
    if (alive.expired()) return []() -> QCoro::Task<void> { co_return; }();
    return captureSteps(entry, clientPtr, channel, coverFile, validate);
  };
  QCoro::Task<void> turn = chain->run(std::move(step));
  co_await std::move(turn);
  if (alive.expired()) co_return;
  pending_.erase(coverFile);
  const auto it = tails_.find(clientPtr);
  // After clear() a newer capture may have stored another chain under this handle, so the entry
  // goes only if it is still this one and the chain is not busy.
  if (it != tails_.end() && it->second == chain && !chain->busy()) tails_.erase(it);
}

QCoro::Task<void> LiveCoverCapture::captureSteps(std::shared_ptr<model::DeviceDesktop> entry, int64_t clientPtr,
                                                 int channel, std::string coverFile, bool validate) {
  using namespace live_cover_capture;
  const std::weak_ptr<bool> alive = alive_;
  const std::string target =
      validate ? coverFile + ".capturing-" + std::to_string(clientPtr) + "-" + std::to_string(channel) + ".jpg"
               : coverFile;
  // A write that times out or a picture that fails the check uses up one try; a snapshot that was
  // not taken ends the loop without another.
  const int attempts = validate ? 4 : 2;
  for (int i = 0;; ++i) {
    if (i == attempts) {
      log("更新直播封面等待写入超时: " + coverFile);
      break;
    }
    if (validate) removeFile(target);
    // Read before the snapshot, because the wait recognises a fresh file by its difference from
    // this stamp. Once the temporary file is removed there is no stamp and the first non-empty
    // file counts; without validation the old cover is the baseline.
    const auto before = stampOf(target);
    dropCachedPicture(coverFile);
    bool taken = false;
    if (hooks_.snapshot) taken = co_await hooks_.snapshot(clientPtr, channel, target);
    if (alive.expired()) co_return;
    if (!taken) {
      log("更新直播封面失败: " + target);
      break;
    }
    const bool written = co_await waitForFileUpdate(target, before);
    if (alive.expired()) co_return;
    if (!written) {
      if (i == 0) log("更新直播封面首次等待超时，准备重试: " + coverFile);
      continue;
    }
    if (validate && !isUsableExtensionLiveCover(target)) {
      log("扩展窗口封面仍为全黑帧，等待有效视频帧后重试: " + coverFile + ", attempt=" + std::to_string(i + 1) + "/" +
          std::to_string(attempts));
      // No pause after the last try, as the next pass only logs and leaves.
      if (i + 1 < attempts) co_await core::sleepFor(std::chrono::milliseconds(800));
      if (alive.expired()) co_return;
      continue;
    }
    if (validate) {
      dropCachedPicture(coverFile);
      if (!replaceWith(target, coverFile)) {
        log("更新直播封面异常: " + coverFile + ", err=the cover could not be replaced");
        break;
      }
    }
    log("更新直播封面成功: " + coverFile);
    dropCachedPicture(coverFile);
    if (hooks_.notify) hooks_.notify(*entry, channel, coverFile);
    break;
  }
  if (validate) removeFile(target);
}

QCoro::Task<bool> LiveCoverCapture::waitForFileUpdate(std::string path, std::optional<FileStamp> before) {
  using namespace live_cover_capture;
  std::optional<FileStamp> last;
  int count = 0;
  for (int check = 0; check < kWriteChecks; ++check) {
    co_await core::sleepFor(std::chrono::milliseconds(100));
    const auto stamp = stampOf(path);
    if (!stamp) continue;
    // Comparing the time as well as the size catches a new picture that happens to be exactly as
    // long as the old one.
    const bool changed = !before || stamp->modifiedMs != before->modifiedMs || stamp->size != before->size;
    if (stamp->size <= 0 || !changed) continue;
    // Readings of 0, 4000, 9000 and 9000 bytes, the last two with equal times: the first is
    // skipped, the second and third each start the count at 1, and the fourth matches and
    // completes after about 400 ms.
    if (last && last->size == stamp->size && last->modifiedMs == stamp->modifiedMs) {
      if (++count >= 2) co_return true;
    } else {
      last = stamp;
      count = 1;
    }
  }
  co_return false;
}

bool LiveCoverCapture::isUsableExtensionLiveCover(const std::string& path) {
  QImageReader reader(QString::fromStdString(path));
  // Has to be set before read(). It leaves 576 pixels to look at, whatever the size of the stream.
  reader.setScaledSize(QSize(32, 18));
  const QImage image = reader.read();
  if (image.isNull()) {
    live_cover_capture::log("校验扩展窗口直播封面失败: " + path + ", err=" + reader.errorString().toStdString());
    return false;
  }
  // Fixes the byte order to red, green, blue, alpha on every platform. Alpha is left out of the
  // test below, since an opaque black pixel has 255 there and would count as lit.
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
  int lit = 0;
  for (int y = 0; y < rgba.height(); ++y) {
    const uchar* row = rgba.constScanLine(y);
    for (int x = 0; x < rgba.width(); ++x) {
      const uchar* pixel = row + 4 * x;
      // (3, 3, 3) still counts as black and (4, 0, 0) as lit; `lit` grows only for lit pixels, and
      // the third one ends the scan.
      if ((pixel[0] > 3 || pixel[1] > 3 || pixel[2] > 3) && ++lit >= 3) return true;
    }
  }
  return false;
}

}  // namespace pages
