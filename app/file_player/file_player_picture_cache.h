// The list rows' decoded pictures (covers and picture thumbnails), by file path and the
// size they were decoded at. Pictures are read and decoded off the UI thread (the file
// may lie on a network share that no longer answers): a row asks, gets what is decoded
// already, and is called back when the rest is there. A file whose picture changed is
// dropped, so that its rows decode it again. Holds at most kLimit pictures; the oldest
// go first. UI thread only.
#pragma once

#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace file_player {

class FilePlayerPictureCache {
 public:
  static constexpr size_t kLimit = 400;

  static FilePlayerPictureCache& instance();
  // The picture of `file` decoded to fit `size` (cropped to fill it) when it is decoded
  // already. Otherwise a null image, and the file is decoded off the UI thread: `ready`
  // then gets the picture (a null image when the file cannot be read), on the UI thread,
  // while `receiver` lives.
  QImage picture(const QString& file, QSize size, QObject* receiver, std::function<void(const QImage&)> ready);
  void dropFile(const QString& file);
  void clear();

  // The decoding itself (for any thread): cropped to fill `size`; an invalid size keeps
  // the picture's own. A null image when the file cannot be read.
  static QImage decode(const QString& file, QSize size);
  // The same on the pool, awaited on the calling thread's event loop.
  static QCoro::Task<QImage> decodeOffThread(QString file, QSize size);

 private:
  using Key = std::pair<QString, std::pair<int, int>>;
  struct Waiting {
    QPointer<QObject> receiver;
    std::function<void(const QImage&)> ready;
  };
  QCoro::Task<void> load(Key key);

  std::map<Key, QImage> pictures_;
  std::deque<Key> order_;
  std::map<Key, std::vector<Waiting>> waiting_;
  std::map<QString, unsigned> drops_;  // per file: raised by dropFile, so that a decode begun before is not kept
};

}  // namespace file_player
