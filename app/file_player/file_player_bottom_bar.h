// The file player's bottom bar. Video mode: the playing file's name ("未播放" when none)
// with the time text "position / duration", and the seek bar (0..duration, enabled only
// with a duration): while the user drags, the thumb and the time follow the pointer, and
// the release (or a plain click) seeks there. Image mode: the picture's name and its
// place in the picture list ("i / n", "0 / n" outside it).
#pragma once

#include <QPointer>
#include <QSlider>
#include <QWidget>

class QLabel;

namespace file_player {

class FilePlayerAppLogic;

// A slider that jumps to where it is pressed and reports the drag's start, moves and end.
class FilePlayerSeekBar final : public QSlider {
  Q_OBJECT
 public:
  explicit FilePlayerSeekBar(QWidget* parent = nullptr);
  std::function<void(double value)> onDragStart, onDrag, onDragEnd;
  double valueAt(const QPoint& position) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool dragging_ = false;
};

class FilePlayerBottomBar final : public QWidget {
  Q_OBJECT
 public:
  explicit FilePlayerBottomBar(FilePlayerAppLogic& logic, QWidget* parent = nullptr);
  void refresh();
  FilePlayerSeekBar* seekBar() const { return seek_; }
  QString nameText() const;
  QString timeText() const;

 private:
  QPointer<FilePlayerAppLogic> logic_;
  QLabel* name_ = nullptr;
  QLabel* time_ = nullptr;
  FilePlayerSeekBar* seek_ = nullptr;
};

}  // namespace file_player
