// The file panel at the right edge of the file player: a header (the mode's title,
// "@count 个文件", pin, "清空记录", close), the search field with its clear button and
// the grouping drop-down, and the history list of the current mode, whose rows are
// built only near the visible part. It holds no state: it reads the controller's state
// and every control calls one controller operation. UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace file_player {

class FilePlayerAppLogic;
class FilePlayerHistoryList;

class FilePlayerFilePanel final : public QWidget {
  Q_OBJECT
 public:
  explicit FilePlayerFilePanel(FilePlayerAppLogic& logic, QWidget* parent = nullptr);
  FilePlayerHistoryList* list() const { return list_; }
  QLineEdit* searchField() const { return search_; }
  QComboBox* groupChooser() const { return groups_; }
  // Rebuilds the list from the history entries (coalesced to once per event turn).
  void refresh();
  void refreshNow();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refreshHeader();

  QPointer<FilePlayerAppLogic> logic_;
  QLabel* title_ = nullptr;
  QLabel* count_ = nullptr;
  QToolButton* pin_ = nullptr;
  QLineEdit* search_ = nullptr;
  QComboBox* groups_ = nullptr;
  QLabel* empty_ = nullptr;
  FilePlayerHistoryList* list_ = nullptr;
  bool refreshQueued_ = false;
};

}  // namespace file_player
