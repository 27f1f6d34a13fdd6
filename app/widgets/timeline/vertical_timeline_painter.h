// One device column of the file panel's vertical day strip (00:00 at the top): grid,
// files with their cache state and length labels, the panel's focus marker and hover
// second, and the pointer's dash. Its tap picks the file under the point, else the
// one whose span holds the clicked second, else the nearest in time.
#pragma once

#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <optional>
#include <vector>

#include "widgets/timeline/timeline_painter.h"

namespace widgets {

struct _VerticalFileRect {
  QRectF rect;  // the bar, also the hit rectangle
  TimelineFile file;
};

class VerticalTimelinePainter {
 public:
  struct Params {
    TimelineFileList recordFiles;
    FileTypeColor getFileTypeColor;
    TimelineFileClick onFileClick;
    double zoomLevel = 1.0;
    double scrollOffset = 0;
    double viewportHeight = 0;
    std::optional<QPointF> mousePosition;
    bool isHovering = false;
    std::optional<int> currentProgress;  // the panel's focus second
    std::optional<int> hoverProgress;    // the panel's hover second
  };
  struct Tap {
    int second = 0;
    TimelineFile file;  // reported with the clicked second; none on an empty column
  };

  explicit VerticalTimelinePainter(Params params) : params_(std::move(params)) {}

  void paint(QPainter& painter, QSize size);
  bool shouldRepaint(const VerticalTimelinePainter& previous) const;

  Tap tapAt(QPointF position) const;
  QCoro::Task<int> handleTap(QPointF position) const;

  const Params& params() const { return params_; }
  const std::vector<_VerticalFileRect>& fileRects() const { return _fileRects; }

 private:
  TimelineAxis axis() const { return {params_.viewportHeight, params_.zoomLevel, params_.scrollOffset}; }
  void paintFile(QPainter& painter, const TimelineFile& file, double w, double h);

  Params params_;
  std::vector<_VerticalFileRect> _fileRects;
};

}  // namespace widgets
