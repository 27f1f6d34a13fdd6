// The file panel's place at the right edge of the file player: its header (title, pin
// and close) and, until the history list comes, the records of the current mode in list
// order; a click on a video row plays it in the current slot, a picture row shows it.
#pragma once

#include <QPointer>
#include <QWidget>

class QListWidget;

namespace file_player {

class FilePlayerAppLogic;

class FilePlayerFilePanel final : public QWidget {
  Q_OBJECT
 public:
  explicit FilePlayerFilePanel(FilePlayerAppLogic& logic, QWidget* parent = nullptr);
  QListWidget* rows() const { return rows_; }
  void refresh();

 private:
  QPointer<FilePlayerAppLogic> logic_;
  QListWidget* rows_ = nullptr;
};

}  // namespace file_player
