// The rows of the file panel's history list: a group header (icon by grouping, label
// and count, chevron), a record row (cover or thumbnail, name, subtitle, the delete
// menu; dimmed and deaf to clicks when it cannot be played or shown; a long press
// reveals the file; the path as tooltip after 250 ms) and the load-more row. A record
// row follows its record and the selection by itself. UI thread only.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "file_player/file_player_app_state.h"

class QLabel;

namespace file_player {

class FilePlayerAppLogic;
class FilePlayerDeleteMenuButton;

inline constexpr int kGroupRowHeight = 36;
inline constexpr int kRecordRowHeight = 60;
inline constexpr int kLoadMoreRowHeight = 40;
inline constexpr int kCoverWidth = 68;
inline constexpr int kCoverHeight = 42;

// The 68 × 42 box of a row: the picture decoded at twice its size, cropped to fill;
// the icon while there is none. The previous picture stays until the next is decoded.
class FilePlayerCoverBox final : public QWidget {
 public:
  explicit FilePlayerCoverBox(bool video, QWidget* parent = nullptr);
  // `identity` tells pictures apart (the file joined to its tick by "-").
  void show(const QString& file, const QString& identity, bool active);
  bool hasPicture() const { return !picture_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool video_;
  bool active_ = true;
  QString identity_;
  QImage picture_;
};

class FilePlayerGroupRow final : public QWidget {
 public:
  FilePlayerGroupRow(FilePlayerAppLogic& logic, const FilePlayerHistoryEntry& entry, QWidget* parent = nullptr);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPointer<FilePlayerAppLogic> logic_;
  QString key_;
};

class FilePlayerLoadMoreRow final : public QWidget {
 public:
  explicit FilePlayerLoadMoreRow(FilePlayerAppLogic& logic, QWidget* parent = nullptr);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPointer<FilePlayerAppLogic> logic_;
};

class FilePlayerRecordRow final : public QWidget {
 public:
  static constexpr int kLongPressMs = 500;
  static constexpr int kTooltipDelayMs = 250;

  FilePlayerRecordRow(FilePlayerAppLogic& logic, QString path, FilePlayerContentMode mode, QWidget* parent = nullptr);
  const QString& path() const { return path_; }
  bool isClickable() const { return clickable_; }
  QString subtitle() const;
  FilePlayerDeleteMenuButton* menuButton() const { return menu_; }
  FilePlayerCoverBox* coverBox() const { return cover_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void refresh();

  QPointer<FilePlayerAppLogic> logic_;
  QString path_;
  FilePlayerContentMode mode_;
  FilePlayerCoverBox* cover_;
  QLabel* title_;
  QLabel* subtitle_;
  FilePlayerDeleteMenuButton* menu_;
  bool clickable_ = true;
  bool selected_ = false;
  bool longPressed_ = false;
  QTimer longPress_;
  QTimer tooltip_;
};

}  // namespace file_player
