// The list rows' decoded pictures (covers and picture thumbnails), by file path and the
// size they were decoded at. A file whose picture changed is dropped, so that its rows
// decode it again. Holds at most kLimit pictures; the oldest go first. UI thread only.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <deque>
#include <map>
#include <utility>

namespace file_player {

class FilePlayerPictureCache {
 public:
  static constexpr size_t kLimit = 400;

  static FilePlayerPictureCache& instance();
  // The picture of `file` decoded to fit `size` (cropped to fill it); a null image
  // when the file cannot be read.
  QImage picture(const QString& file, QSize size);
  void dropFile(const QString& file);
  void clear();

 private:
  using Key = std::pair<QString, std::pair<int, int>>;
  std::map<Key, QImage> pictures_;
  std::deque<Key> order_;
};

}  // namespace file_player
