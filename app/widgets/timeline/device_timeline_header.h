// The horizontal timeline's header: title with the day, the zoom group, the page's
// legend and the number of selected devices.
#pragma once

#include <QWidget>

#include "widgets/timeline/device_timeline.h"

class QLabel;
class QToolButton;

namespace widgets {

class DeviceTimelineHeader : public QWidget {
  Q_OBJECT
 public:
  DeviceTimelineHeader(DeviceTimeline& timeline, QWidget* parent);

  // The zoom text and the buttons' enabled states from the state's zoom.
  void refresh();

  QLabel* title() const { return title_; }
  QLabel* zoomText() const { return zoomText_; }
  QLabel* countText() const { return count_; }
  QToolButton* zoomOut() const { return zoomOut_; }
  QToolButton* zoomIn() const { return zoomIn_; }
  QToolButton* resetZoom() const { return reset_; }

 private:
  DeviceTimeline& timeline_;
  QLabel* title_;
  QLabel* zoomText_;
  QToolButton* zoomOut_;
  QToolButton* zoomIn_;
  QToolButton* reset_;
  QLabel* count_;
};

}  // namespace widgets
