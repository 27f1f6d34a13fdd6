/*
 * Answers list rows from a map of decoded pictures and decodes the missing ones on the pool.
 * picture notes the caller in waiting_ and starts one load per key; load stores the result, trims
 * the oldest entries and calls the waiting rows back. dropFile and clear raise a per-file count,
 * by which load sees that its picture is out of date.
 */
#include "file_player/file_player_picture_cache.h"

#include <QImageReader>
#include <algorithm>

#include "core/coro.h"
#include "core/pool_task.h"

namespace file_player {

namespace {

// The job owns its file name and size, since it runs on another thread after the caller has moved
// on.
std::function<QImage()> decodeJob(QString file, QSize size) {
  return [file = std::move(file), size] { return FilePlayerPictureCache::decode(file, size); };
}

}  // namespace

FilePlayerPictureCache& FilePlayerPictureCache::instance() {
  static FilePlayerPictureCache cache;
  return cache;
}

QImage FilePlayerPictureCache::decode(const QString& file, QSize size) {
  QImageReader reader(file);
  reader.setAutoTransform(true);
  if (!size.isValid() || size.isEmpty()) return reader.read();
  const QSize full = reader.size();
  // Lets the reader shrink while decoding: 4000 × 3000 for 160 × 90 is read as 160 × 120, and the
  // crop below takes 15 rows off the top and the bottom.
  if (full.isValid() && !full.isEmpty()) reader.setScaledSize(full.scaled(size, Qt::KeepAspectRatioByExpanding));
  QImage image = reader.read();
  if (image.isNull() || image.size() == size) return image;
  const QSize scaled = image.size().scaled(size, Qt::KeepAspectRatioByExpanding);
  image = image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return image.copy((image.width() - size.width()) / 2, (image.height() - size.height()) / 2, size.width(),
                    size.height());
}

QCoro::Task<QImage> FilePlayerPictureCache::decodeOffThread(QString file, QSize size) {
  auto decoding = core::runOnPool<QImage>("file player picture", decodeJob(std::move(file), size));
  const std::optional<QImage> image = co_await std::move(decoding);
  co_return image.value_or(QImage());
}

QImage FilePlayerPictureCache::picture(const QString& file, QSize size, QObject* receiver,
                                       std::function<void(const QImage&)> ready) {
  const Key key{file, {size.width(), size.height()}};
  if (const auto found = pictures_.find(key); found != pictures_.end()) return found->second;
  std::vector<Waiting>& waiting = waiting_[key];
  const bool first = waiting.empty();
  // Queued before the launch, because load removes this entry when it ends.
  waiting.push_back({QPointer<QObject>(receiver), std::move(ready)});
  if (first) core::launch(load(key), "file player picture");
  return {};
}

QCoro::Task<void> FilePlayerPictureCache::load(Key key) {
  // Also creates the count, so that clear has one to raise while this decode runs.
  const unsigned drops = drops_[key.first];
  auto decoding = decodeOffThread(key.first, QSize(key.second.first, key.second.second));
  const QImage image = co_await std::move(decoding);
  // The cache lives as long as the process: no guard is needed.
  if (!image.isNull() && drops_[key.first] == drops) {
    pictures_[key] = image;
    order_.push_back(key);
    while (order_.size() > kLimit) {
      pictures_.erase(order_.front());
      order_.pop_front();
    }
  }
  // Taken out before the calls, so a callback may ask for the same picture again without changing
  // the list being walked.
  std::vector<Waiting> waiting = std::move(waiting_[key]);
  waiting_.erase(key);
  for (const Waiting& one : waiting)
    if (one.receiver && one.ready) one.ready(image);
}

void FilePlayerPictureCache::dropFile(const QString& file) {
  ++drops_[file];
  for (auto it = pictures_.begin(); it != pictures_.end();) {
    it = it->first.first == file ? pictures_.erase(it) : std::next(it);
  }
  order_.erase(std::remove_if(order_.begin(), order_.end(), [&](const Key& key) { return key.first == file; }),
               order_.end());
}

void FilePlayerPictureCache::clear() {
  pictures_.clear();
  order_.clear();
  for (auto& [file, drops] : drops_) ++drops;
}

}  // namespace file_player
