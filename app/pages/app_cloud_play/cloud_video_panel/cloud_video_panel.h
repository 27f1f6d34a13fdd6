// The cloud playback tab's video panel, left of the device list: the grid of cells
// (made once per tab state and kept there), with the resume banner over its top edge;
// the day timeline of the selected devices with the category legend; the bar with the
// layout switcher, the page control and the full-screen button; and over everything
// the busy layer while a timeline click switches files (the frame is the replay tabs'
// own, replay_video_panel.h). It follows the controller's state and the video sync
// service; it finds the controller by its video panel face (tag "AppCloudPlayState").
#pragma once

#include <QPointer>
#include <set>

#include "pages/common/replay_video_panel.h"

namespace pages {

class AppCloudPlayLogic;
class AppCloudPlayState;

class CloudVideoPanel final : public ReplayVideoPanel {
  Q_OBJECT
 public:
  explicit CloudVideoPanel(QWidget* parent = nullptr);

  void onDeviceHover(const widgets::TimelineDevice& device, bool entered, int area) override;
  QCoro::Task<void> onFileClick(widgets::TimelineDevice device, widgets::TimelineFile file, int second) override;

  // The palette colour of the device's slot, or of its timeline row without one.
  static QColor _getDeviceColor(const AppCloudPlayState& state, const std::string& deviceId, int row);

 private:
  QWidget* _buildLegend();
  QWidget* _buildLegendItem(int category, QWidget* parent);
  void rebuildTimeline() override;
  void rebuildBar() override;
  std::string deviceIdOf(const widgets::TimelineDevice& device) const;

  QPointer<AppCloudPlayLogic> controller_;
  // The categories the legend last showed, so that a tapped item animates.
  std::set<int> legendShown_;
};

}  // namespace pages
