// The frame of a replay tab's video panel (cloud and device recordings): the grid with
// the resume banner over its top edge, the day timeline, the bar under it and the busy
// layer over everything, rebuilt on the next turn after what they show changed. Each
// tab's panel gives the grid, the banner's play mode, the timeline's data and legend,
// the bar's actions and what a hover or a click on the timeline does.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <map>
#include <optional>
#include <string>

#include "core/rx.h"
#include "player_binding/player_modes.h"
#include "widgets/timeline/device_timeline.h"
#include "widgets/timeline/record_file_timeline.h"

namespace pages {

class CoalescedCall;
class ReplayBusyLayer;
class ReplayResumeBanner;

class ReplayVideoPanel : public QWidget {
  Q_OBJECT
 public:
  ~ReplayVideoPanel() override;

  core::Rx<std::optional<bool>> _allVideosIndexShow{true};
  core::Rx<std::optional<bool>> _allVideosTitleShow{false};
  core::Rx<bool> _clickBusy{false};

  // The timeline's reports: a device's name (area 0) or track (1) hovered or left, and a
  // click on a file at a second of the day.
  virtual void onDeviceHover(const widgets::TimelineDevice& device, bool entered, int area) = 0;
  virtual QCoro::Task<void> onFileClick(widgets::TimelineDevice device, widgets::TimelineFile file, int second) = 0;

  widgets::DeviceTimeline* timeline() const { return timeline_; }
  QWidget* grid() const { return grid_; }
  ReplayBusyLayer* busyLayer() const { return busy_; }
  ReplayResumeBanner* banner() const { return banner_; }
  QWidget* bottomBar() const { return bar_; }
  // Rebuilds what waits for the next turn at once (tests).
  void flush();

 protected:
  // Object names start with `prefix` ("cloud", "local").
  ReplayVideoPanel(QString prefix, QWidget* parent);
  // Lays the panel out around `grid`, with the banner of `mode`, and builds the timeline
  // and the bar once.
  void assemble(QWidget* grid, player_binding::DesktopPlayMode mode);
  // Rebuild on the next turn.
  void scheduleTimeline();
  void scheduleBar();
  // Rebuild the timeline, or the bar, on the next turn after any of these changed.
  template <typename... Sources>
  void rebuildTimelineOn(Sources&... sources) {
    (sources.listen(this, [this](const auto&) { scheduleTimeline(); }), ...);
  }
  template <typename... Sources>
  void rebuildBarOn(Sources&... sources) {
    (sources.listen(this, [this](const auto&) { scheduleBar(); }), ...);
  }
  // Shows or hides the timeline; the tab's panel then fills its parameters.
  virtual void rebuildTimeline() = 0;
  virtual void rebuildBar() = 0;
  // The timeline's parameters with the reports to this panel and the legend builder.
  widgets::DeviceTimelineParams timelineParams(std::function<QWidget*()> legendBuilder);
  // The day lists in the timeline's form: a new list object at every build.
  static std::map<std::string, widgets::TimelineFileList> timelineFiles(
      const std::map<std::string, std::vector<widgets::RecordFileTimeline>>& days);
  // Puts a new bar in place of the old one.
  void replaceBar(QWidget* bar);
  QWidget* barHolder() const { return barHolder_; }
  const QString& prefix() const { return prefix_; }

  void resizeEvent(QResizeEvent* event) override;

 private:
  QString prefix_;
  QWidget* grid_ = nullptr;
  ReplayResumeBanner* banner_ = nullptr;
  widgets::DeviceTimeline* timeline_ = nullptr;
  QWidget* barHolder_ = nullptr;
  QWidget* bar_ = nullptr;
  ReplayBusyLayer* busy_ = nullptr;
  CoalescedCall* timelineRebuild_ = nullptr;
  CoalescedCall* barRebuild_ = nullptr;
};

}  // namespace pages
