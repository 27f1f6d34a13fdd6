// The picture viewer's list: pictures from the picker (one "image" group), selecting
// one (a missing file is reported and the selection stays), walking round the ends,
// removing a picture's record or the picture itself, clearing the list. Pictures never
// enter the slots and get no duration or cover. UI thread only.
#pragma once

#include <QCoroTask>
#include <QString>
#include <vector>

#include "file_player/file_player_app_state.h"

namespace file_player {

class FilePlayerAppLogic;

class FilePlayerImages {
 public:
  explicit FilePlayerImages(FilePlayerAppLogic& logic);

  QCoro::Task<void> openImagesFromPicker();
  // Shows the picture unless it is missing now (asked off the UI thread).
  QCoro::Task<void> selectImage(QString path);
  void selectNextImage() { stepImage(1); }
  void selectPreviousImage() { stepImage(-1); }
  QCoro::Task<void> deleteImageRecord(QString path);
  QCoro::Task<void> deleteImageFileFromDisk(QString path);
  QCoro::Task<void> clearImageRecords();
  // A picture whose record does not say it is missing (reads the record's revision).
  bool isImagePathViewableForList(const QString& path);
  // The entry now at `index` (clamped), empty text for an empty list.
  static QString nextPathAfterRemovedIndex(const std::vector<QString>& list, size_t index);

 private:
  void stepImage(int step);
  bool heldByVideoList(const QString& path);

  FilePlayerAppLogic& logic_;
  FilePlayerAppState& state_;
};

}  // namespace file_player
