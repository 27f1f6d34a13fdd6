// The narrow day strip beside the replay file panel's list: a 30 px scale and one
// column per shown device (at most four; the panel shows one), 00:00 at the top. It
// mirrors the panel: the file chosen there is marked like a play position, the file
// under the pointer in the list as a dashed line with its time on the scale. Zoom,
// scroll and hover stay in the state across the panel's builds (setParameters).
#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/clock_animation.h"
#include "widgets/timeline/device_timeline.h"
#include "widgets/timeline/exclusive_click.h"
#include "widgets/timeline/timeline_viewport.h"
#include "widgets/timeline/vertical_timeline_painter.h"

namespace widgets {

class DeviceVerticalTimelineColumn;
class DeviceVerticalTimelineScale;

struct DeviceVerticalTimelineParams {
  std::vector<TimelineDevice> selectedDevices;
  std::map<std::string, TimelineFileList> deviceRecordFiles;
  std::map<std::string, bool> deviceLoadingStates;
  // By file key (verticalTimelineFileKey): the cache progress of files.
  std::map<std::string, double> deviceDowloadProgress;
  std::map<std::string, int> deviceFocusProgress;
  std::map<std::string, int> deviceHoverProgress;
  // Only its number of entries counts (the box key).
  std::map<std::string, double> activeFileDownloadProgress;
  std::function<QColor(const std::string& deviceId, int column)> getDeviceColor;
  FileTypeColor getFileTypeColor;
  std::function<void(const TimelineDevice& device, bool entered, int area)> onDeviceHover;
  std::function<QCoro::Task<void>(const TimelineDevice& device, const TimelineFile& file, int second)> onFileClick;
  int height = 0;
};

// "<device id>|<file name>|<start>|<end>".
std::string verticalTimelineFileKey(const std::string& deviceId, const RecordFileTimeline& file);

class _DeviceVerticalTimelineState {
 public:
  _DeviceVerticalTimelineState(QObject* view, std::function<void()> changed) : click(view, std::move(changed)) {}

  TimelineViewport viewport;
  std::optional<QPointF> _mousePosition;  // in the hovered column
  bool _isHovering = false;
  std::optional<std::string> _hoveringDeviceId;
  ExclusiveClick click;
};

class DeviceVerticalTimeline : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kScaleWidth = 30;
  static constexpr int kColumnsWidth = 25;
  static constexpr int kColumnGap = 3;

  explicit DeviceVerticalTimeline(DeviceVerticalTimelineParams params, QWidget* parent = nullptr);
  ~DeviceVerticalTimeline() override;

  void setParameters(DeviceVerticalTimelineParams params);
  const DeviceVerticalTimelineParams& parameters() const { return params_; }
  _DeviceVerticalTimelineState& state() { return state_; }

  // "vtl_" and the sum of the devices, the files' entries and the five maps' keys.
  std::string boxKey() const;
  std::vector<DeviceVerticalTimelineColumn*> columns() const { return columns_; }
  DeviceVerticalTimelineScale* scale() const { return scale_; }
  QWidget* strip() const { return strip_; }

  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild();

  DeviceVerticalTimelineParams params_;
  _DeviceVerticalTimelineState state_;
  std::string key_;
  QWidget* strip_ = nullptr;
  DeviceVerticalTimelineScale* scale_ = nullptr;
  std::vector<DeviceVerticalTimelineColumn*> columns_;
  core::ClockAnimation heightAnimation_;
};

class DeviceVerticalTimelineColumn : public QWidget {
  Q_OBJECT
 public:
  DeviceVerticalTimelineColumn(DeviceVerticalTimeline& timeline, TimelineDevice device, std::string deviceId,
                               int index, QWidget* parent);

  const std::string& deviceId() const { return deviceId_; }
  bool loading() const { return loading_; }
  // The painter of the last paint (none before it).
  std::shared_ptr<VerticalTimelinePainter> painter() const { return painter_; }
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
  std::shared_ptr<VerticalTimelinePainter> makePainter() const;
  bool hovered() const;

  DeviceVerticalTimeline& timeline_;
  TimelineDevice device_;
  std::string deviceId_;
  int index_;
  bool loading_;
  QColor colour_;
  bool pressed_ = false;
  bool retired_ = false;
  QPointF pressAt_;
  std::shared_ptr<VerticalTimelinePainter> painter_;
};

class DeviceVerticalTimelineScale : public QWidget {
  Q_OBJECT
 public:
  DeviceVerticalTimelineScale(DeviceVerticalTimeline& timeline, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DeviceVerticalTimeline& timeline_;
};

}  // namespace widgets
