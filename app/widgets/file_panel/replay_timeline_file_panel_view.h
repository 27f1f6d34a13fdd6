// The replay file panel's screen: the day strip of the one shown device on the left,
// and a card with the header of batch actions above the list of file rows. It keeps
// nothing of its own: every build reads the logic, the view state and the page's
// adapter, and every control calls one of the logic's operations.
#pragma once

#include <QPointer>
#include <QWidget>

#include "widgets/file_panel/replay_timeline_file_panel_logic.h"

class QVBoxLayout;
class QScrollArea;
class QLabel;

namespace widgets {

class DeviceVerticalTimeline;
class FilePanelBusyOverlay;

class ReplayTimelineFilePanelView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTimelineWidth = 71;

  ReplayTimelineFilePanelView(ReplayTimelineFilePanelLogic& logic, int height, QWidget* parent = nullptr);

  // Builds now (otherwise a change builds once at the next turn of the event loop).
  void build();

  DeviceVerticalTimeline* timeline() const { return timeline_; }
  QWidget* card() const { return card_; }
  QWidget* busyOverlay() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void scheduleBuild();
  void buildTimeline();
  QWidget* _buildCompactFileList(const FilePanelDevice& device);
  QWidget* _buildHeader(const FilePanelDevice& device, const RecordFileList& files);
  void _buildDeviceFileSection(QVBoxLayout* list, const FilePanelDevice& device, const RecordFileList& files);
  QWidget* _buildHeaderActionButton(const struct FilePanelHeaderButton& button);
  QWidget* _buildEmptyState();

  ReplayTimelineFilePanelLogic& logic_;
  int height_;
  bool buildPending_ = false;
  DeviceVerticalTimeline* timeline_ = nullptr;
  QWidget* cardHolder_ = nullptr;
  QPointer<QWidget> card_;
  FilePanelBusyOverlay* overlay_ = nullptr;
};

}  // namespace widgets
