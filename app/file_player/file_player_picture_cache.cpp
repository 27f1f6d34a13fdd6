#include "file_player/file_player_picture_cache.h"

#include <QImageReader>
#include <algorithm>

namespace file_player {

FilePlayerPictureCache& FilePlayerPictureCache::instance() {
  static FilePlayerPictureCache cache;
  return cache;
}

QImage FilePlayerPictureCache::picture(const QString& file, QSize size) {
  const Key key{file, {size.width(), size.height()}};
  if (const auto found = pictures_.find(key); found != pictures_.end()) return found->second;
  QImageReader reader(file);
  reader.setAutoTransform(true);
  const QSize full = reader.size();
  if (full.isValid() && !full.isEmpty()) reader.setScaledSize(full.scaled(size, Qt::KeepAspectRatioByExpanding));
  QImage image = reader.read();
  if (image.isNull()) return image;
  if (image.size() != size) {
    const QSize scaled = image.size().scaled(size, Qt::KeepAspectRatioByExpanding);
    image = image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image = image.copy((image.width() - size.width()) / 2, (image.height() - size.height()) / 2, size.width(), size.height());
  }
  pictures_[key] = image;
  order_.push_back(key);
  while (order_.size() > kLimit) {
    pictures_.erase(order_.front());
    order_.pop_front();
  }
  return image;
}

void FilePlayerPictureCache::dropFile(const QString& file) {
  for (auto it = pictures_.begin(); it != pictures_.end();) {
    it = it->first.first == file ? pictures_.erase(it) : std::next(it);
  }
  order_.erase(std::remove_if(order_.begin(), order_.end(), [&](const Key& key) { return key.first == file; }), order_.end());
}

void FilePlayerPictureCache::clear() {
  pictures_.clear();
  order_.clear();
}

}  // namespace file_player
