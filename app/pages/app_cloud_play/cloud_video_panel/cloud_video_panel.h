// The cloud playback tab's video panel, left of the device list: the grid of cells
// (made once per tab state and kept there), with the resume banner over its top edge;
// the day timeline of the selected devices with the category legend; the bar with the
// layout switcher, the page control and the full-screen button; and over everything
// the busy layer while a timeline click switches files. It follows the controller's
// state and the video sync service; it finds the controller by its video panel face
// (tag "AppCloudPlayState").
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <set>

#include "core/rx.h"
#include "widgets/timeline/device_timeline.h"

namespace pages {

class AppCloudPlayLogic;
class AppCloudPlayState;
class ReplayBusyLayer;
class ReplayResumeBanner;
class CoalescedCall;

class CloudVideoPanel final : public QWidget {
  Q_OBJECT
 public:
  explicit CloudVideoPanel(QWidget* parent = nullptr);
  ~CloudVideoPanel() override;

  core::Rx<std::optional<bool>> _allVideosIndexShow{true};
  core::Rx<std::optional<bool>> _allVideosTitleShow{false};
  core::Rx<bool> _clickBusy{false};

  // The timeline's reports: a device's name (area 0) or track (1) hovered or left, and a
  // click on a file at a second of the day.
  void onDeviceHover(const widgets::TimelineDevice& device, bool entered, int area);
  QCoro::Task<void> onFileClick(widgets::TimelineDevice device, widgets::TimelineFile file, int second);

  // The palette colour of the device's slot, or of its timeline row without one.
  static QColor _getDeviceColor(const AppCloudPlayState& state, const std::string& deviceId, int row);

  widgets::DeviceTimeline* timeline() const { return timeline_; }
  QWidget* grid() const { return grid_; }
  ReplayBusyLayer* busyLayer() const { return busy_; }
  ReplayResumeBanner* banner() const { return banner_; }
  QWidget* bottomBar() const { return bar_; }
  // Rebuilds what waits for the next turn at once (tests).
  void flush();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* _buildLegend();
  QWidget* _buildLegendItem(int category, QWidget* parent);
  void rebuildTimeline();
  void rebuildBar();
  std::string deviceIdOf(const widgets::TimelineDevice& device) const;

  QPointer<AppCloudPlayLogic> controller_;
  QWidget* grid_ = nullptr;
  ReplayResumeBanner* banner_ = nullptr;
  widgets::DeviceTimeline* timeline_ = nullptr;
  QWidget* barHolder_ = nullptr;
  QWidget* bar_ = nullptr;
  ReplayBusyLayer* busy_ = nullptr;
  CoalescedCall* timelineRebuild_ = nullptr;
  CoalescedCall* barRebuild_ = nullptr;
  // The categories the legend last showed, so that a tapped item animates.
  std::set<int> legendShown_;
};

}  // namespace pages
