// The horizontal day timeline under the playback pages' video grid: a header (title,
// zoom, legend, count), a name column and one row per selected device (at most four)
// with its files over 24 hours, and one time scale under the rows. The page hands in
// files, loading states and play positions with every change of its own state
// (setParameters); zoom, scroll and hover stay in the timeline. The page seeks in
// onFileClick, which the timeline awaits one at a time.
#pragma once

#include <QDate>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/clock_animation.h"
#include "widgets/timeline/device_timeline_state.h"
#include "widgets/timeline/timeline_message_preview.h"

namespace model {
class DeviceModel;
}

namespace widgets {

class DeviceTimelineRow;
class DeviceTimelineScale;
class DeviceTimelineHeader;

using TimelineDevice = std::shared_ptr<model::DeviceModel>;

struct DeviceTimelineParams {
  std::vector<TimelineDevice> selectedDevices;
  std::optional<QDate> currentDate;  // none: today
  std::map<std::string, TimelineFileList> deviceRecordFiles;
  std::map<std::string, bool> deviceLoadingStates;
  std::map<std::string, std::optional<int>> devicePlayProgress;
  std::function<QColor(const std::string& deviceId, int row)> getDeviceColor;
  FileTypeColor getFileTypeColor;
  std::function<QWidget*()> legendBuilder;
  // area 0: the name label, 1: the row.
  std::function<void(const TimelineDevice& device, bool entered, int area)> onDeviceHover;
  std::function<void(const TimelineDevice& device)> onDeviceTitleTap;
  std::function<QCoro::Task<void>(const TimelineDevice& device, const TimelineFile& file, int second)> onFileClick;
};

class DeviceTimeline : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxRows = 4;
  static constexpr int kNameColumnWidth = 100;
  static constexpr int kRowHeight = 24;
  static constexpr int kRowGap = 4;

  explicit DeviceTimeline(DeviceTimelineParams params, QWidget* parent = nullptr);
  ~DeviceTimeline() override;

  // A new build with the page's current data; zoom, scroll and hover stay.
  void setParameters(DeviceTimelineParams params);
  const DeviceTimelineParams& parameters() const { return params_; }

  static int _devicesAreaHeight(size_t devices);
  static int _timelineHeight(size_t devices);

  _DeviceTimelineState& state() { return state_; }
  // The shown rows in order (for the pages' tests and screenshots).
  std::vector<DeviceTimelineRow*> rows() const { return rows_; }
  DeviceTimelineHeader* header() const { return header_; }
  DeviceTimelineScale* scale() const { return scale_; }
  QWidget* devicesArea() const { return devicesArea_; }

  // Repaints rows, scale and header after a state change.
  void refresh();

  // The rows' pointer on alarm-message files: hovering shows and loads the message's
  // picture, leaving hides it, a right click opens the picture.
  void hoverMessagePreview(const TimelineDevice& device, const TimelineFile& file, QPointF windowPosition);
  void leaveMessagePreview();
  void rightClickMessagePreview(const TimelineDevice& device, const std::string& deviceId, QPointF position);
  TimelineMessagePreview& messagePreview() { return *preview_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild();
  void animateHeight();
  void onTick();

  DeviceTimelineParams params_;
  _DeviceTimelineState state_;
  std::unique_ptr<TimelineMessagePreview> preview_;
  QWidget* content_ = nullptr;
  QWidget* devicesArea_ = nullptr;
  DeviceTimelineHeader* header_ = nullptr;
  DeviceTimelineScale* scale_ = nullptr;
  std::vector<DeviceTimelineRow*> rows_;
  core::TimerHandle ticker_;
  std::chrono::milliseconds tickerStart_{0};
  core::ClockAnimation heightAnimation_;
  int targetHeight_ = 0;
};

}  // namespace widgets
