// The pieces of the horizontal timeline that the pointer works on: a device's row (its
// painter, hover, drag, click and right click; a loading row shows only a spinner and
// its text), the time scale under the rows, and a device's name entry.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "widgets/timeline/device_timeline.h"

class QLabel;

namespace widgets {

class DeviceTimelineRow : public QWidget {
  Q_OBJECT
 public:
  DeviceTimelineRow(DeviceTimeline& timeline, TimelineDevice device, std::string deviceId, int index,
                    QWidget* parent);

  const std::string& deviceId() const { return deviceId_; }
  bool loading() const { return loading_; }
  // Paints of this row so far (a hidden timeline paints nothing).
  int paintCount() const { return paintCount_; }
  // Replaced by a new build: the pointer leaving it as it goes changes no hover state.
  void retire() { retired_ = true; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::shared_ptr<TimelinePainter> makePainter() const;
  void hoverAt(QPointF position);
  void click();
  void updateCursor();

  DeviceTimeline& timeline_;
  TimelineDevice device_;
  std::string deviceId_;
  int index_;
  bool loading_;
  bool pressed_ = false;
  QPointF pressAt_;
  int paintCount_ = 0;
  bool retired_ = false;
};

class DeviceTimelineScale : public QWidget {
  Q_OBJECT
 public:
  DeviceTimelineScale(DeviceTimeline& timeline, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  DeviceTimeline& timeline_;
};

class DeviceTimelineNameEntry : public QWidget {
  Q_OBJECT
 public:
  DeviceTimelineNameEntry(const DeviceTimelineParams& params, TimelineDevice device, const std::string& name,
                          QColor colour, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  const DeviceTimelineParams& params_;
  TimelineDevice device_;
  QColor colour_;
};

// A 16 px ring in the device colour beside a loading text.
QWidget* timelineLoadingIndicator(QColor colour, const QString& text, int textPixels, QWidget* parent);

}  // namespace widgets
