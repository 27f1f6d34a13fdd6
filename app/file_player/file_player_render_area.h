// The file player's render area: in video mode the grid view (a new one whenever
// `layoutRefreshTick` changes) once the player is ready, else the initialising or empty
// placeholder; in image mode the picture area (fit, zoom 1..6x with the wheel, pan by
// dragging). It watches raw pointer events over the grid without taking them: a right
// press, move and any release drive the hold-to-speed gesture, a double click goes full
// screen, and the grid's own cell interactions work beneath.
#pragma once

#include <QCoroTask>
#include <QPixmap>
#include <QPointer>
#include <QEvent>
#include <QWidget>

#include "video_grid/video_layout_manager.h"

namespace file_player {

class FilePlayerAppLogic;

class FilePlayerPictureArea final : public QWidget {
  Q_OBJECT
 public:
  explicit FilePlayerPictureArea(FilePlayerAppLogic& logic, QWidget* parent = nullptr);
  void refresh();
  double zoom() const { return zoom_; }
  // What shows: the picture, "文件不存在", the empty prompt, or nothing while the
  // picture is read (off the UI thread).
  enum class Shows { picture, unreadable, nothing, loading };
  Shows shows() const { return shows_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QCoro::Task<void> load(QString path);

  QPointer<FilePlayerAppLogic> logic_;
  QPixmap picture_;
  QString loaded_;
  Shows shows_ = Shows::nothing;
  double zoom_ = 1.0;
  QPointF pan_;
  QPointF dragFrom_;
};

class FilePlayerRenderArea final : public QWidget {
  Q_OBJECT
 public:
  explicit FilePlayerRenderArea(FilePlayerAppLogic& logic, QWidget* parent = nullptr);
  ~FilePlayerRenderArea() override;
  video_grid::VideoLayoutManager* grid() const { return grid_; }
  FilePlayerPictureArea* pictureArea() const { return picture_; }
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool isInside(QObject* watched) const;

  QPointer<FilePlayerAppLogic> logic_;
  QPointer<video_grid::VideoLayoutManager> grid_;
  QWidget* placeholder_ = nullptr;
  QWidget* spinner_ = nullptr;
  class QLabel* prompt_ = nullptr;
  FilePlayerPictureArea* picture_ = nullptr;
  int builtTick_ = -1;
  const QEvent* lastEvent_ = nullptr;
  quint64 lastStamp_ = 0;
  QEvent::Type lastType_ = QEvent::None;
};

}  // namespace file_player
