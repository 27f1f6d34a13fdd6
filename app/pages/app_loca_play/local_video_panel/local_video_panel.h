// The device-recording tab's video panel, left of the device list: the grid of cells
// (made once per tab state and kept there), with the resume banner over its top edge;
// the day timeline of the selected devices with the record-type legend; the bar with
// the layout switcher, the page control and the full-screen button; and over everything
// the busy layer while a timeline click switches files (the frame is the replay tabs'
// own, replay_video_panel.h). It follows the controller's state and the video sync
// service; it finds the controller by its video panel face (tag "AppLocalPlayState").
#pragma once

#include <QPointer>
#include <set>

#include "pages/common/replay_video_panel.h"

namespace pages {

class AppLocalPlayLogic;
class AppLocalPlayState;

class LocalVideoPanel final : public ReplayVideoPanel {
  Q_OBJECT
 public:
  static constexpr int kLegendMaxWidth = 560;

  explicit LocalVideoPanel(QWidget* parent = nullptr);

  void onDeviceHover(const widgets::TimelineDevice& device, bool entered, int area) override;
  QCoro::Task<void> onFileClick(widgets::TimelineDevice device, widgets::TimelineFile file, int second) override;

  // The palette colour of the device's slot, or of its timeline row without one.
  static QColor _getDeviceColor(const AppLocalPlayState& state, const std::string& deviceId, int row);

 private:
  QWidget* _buildLegend();
  QWidget* _buildLegendItem(int type, QWidget* parent);
  void rebuildTimeline() override;
  void rebuildBar() override;
  std::string deviceIdOf(const widgets::TimelineDevice& device) const;

  QPointer<AppLocalPlayLogic> controller_;
  // The types the legend last showed visible, so that a tapped chip animates.
  std::set<int> legendShown_;
};

}  // namespace pages
