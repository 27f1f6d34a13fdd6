// One device row of the horizontal day timeline: grid, files with their cache state
// and labels, the play marker and the hover line; and the row's hit tests and click
// logic, which work on the rectangles the last paint recorded. A plain class: the view
// makes a new one at every build, tests drive it on an image.
#pragma once

#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/rx.h"
#include "widgets/timeline/timeline_axis.h"
#include "widgets/timeline/timeline_message_texts.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace widgets {

using TimelineFile = std::shared_ptr<RecordFileTimeline>;
// Plays a file from a second of the day; the timeline waits for it.
using TimelineFileClick = std::function<QCoro::Task<void>(const TimelineFile& file, int second)>;
// The label clock of the horizontal timeline (time since the view started).
using TimelineLabelClock = core::Rx<std::chrono::microseconds>;

inline constexpr QRgb kTimelinePlayMarkerColor = 0xFFFFD561;
inline constexpr QRgb kTimelineErrorBadgeColor = 0xFFF44336;

struct _FileRect {
  QRectF rect;  // the hit rectangle in row coordinates
  TimelineFile file;
  double originalStartX = 0;  // the start x before clamping
};

// left ≤ x < right and top ≤ y < bottom: the hit test of both timelines.
bool timelineRectHolds(const QRectF& rect, QPointF point);

// The alarm message a timeline file carries, or null.
std::shared_ptr<model::MessageModel> timelineFileMessage(const RecordFileTimeline& file);

// x of a label that may scroll: centred when it fits (or nothing is free), else to and
// fro at 28 px/s with 900 ms pauses at both ends, by the label clock.
double _resolveRecordTextX(const QRectF& bar, double textWidth, double freeWidth, std::chrono::milliseconds clock);

class TimelinePainter {
 public:
  struct Params {
    TimelineFileList recordFiles;
    FileTypeColor getFileTypeColor;
    TimelineFileClick onFileClick;
    double zoomLevel = 1.0;
    double scrollOffset = 0;
    double viewportWidth = 0;
    std::optional<QPointF> mousePosition;
    bool isHovering = false;
    std::optional<int> currentProgress;
    const TimelineLabelClock* textScrollNotifier = nullptr;
  };
  // A label the last paint drew (for the views' tests).
  struct DrawnLabel {
    TimelineFile file;
    std::string text;
    double x = 0;
    double textWidth = 0;
    QRectF bar;
  };
  // What a click at a point plays: the file and the second it plays from; none when
  // nothing. `second` is the clicked second in both cases.
  struct Tap {
    int second = 0;
    TimelineFile file;
    int playFrom = 0;
  };

  explicit TimelinePainter(Params params);

  void paint(QPainter& painter, QSize size);
  bool shouldRepaint(const TimelinePainter& previous) const;

  Tap tapAt(QPointF position) const;
  // Plays what tapAt finds through onFileClick and returns the clicked second.
  QCoro::Task<int> handleTap(QPointF position) const;
  TimelineFile hitTestFile(QPointF position) const;
  TimelineFile hitTestMessagePreviewFile(QPointF position) const;
  TimelineFile hitTestPreviewOnlyMessageFile(QPointF position) const;

  const Params& params() const { return params_; }
  const std::vector<_FileRect>& fileRects() const { return _fileRects; }
  const std::vector<DrawnLabel>& drawnLabels() const { return labels_; }

 private:
  TimelineAxis axis() const { return {params_.viewportWidth, params_.zoomLevel, params_.scrollOffset}; }
  void paintGrid(QPainter& painter, double w, double h) const;
  void paintFile(QPainter& painter, const TimelineFile& file, double w, double h);
  void paintLabel(QPainter& painter, const TimelineFile& file, const QRectF& bar, double w);
  void paintPlayMarker(QPainter& painter, double w, double h) const;

  Params params_;
  std::vector<_FileRect> _fileRects;
  std::vector<DrawnLabel> labels_;
};

// The red badge with a white exclamation mark on a failed cache; nothing on a bar
// narrower than 16 or lower than 10 px.
void paintTimelineErrorBadge(QPainter& painter, const QRectF& bar);
// A dashed line between two points.
void paintTimelineDash(QPainter& painter, QPointF from, QPointF to, QColor colour, double dash, double every);
// Fills a bar in its file colour by its cache state and outlines it: at full opacity
// when cached, else at half with the cached part at full from `cachedFrom` along the
// bar (left for rows, top for columns); a failed cache (−1) under red at 30 %.
enum class TimelineBarAxis { horizontal, vertical };
void paintTimelineBar(QPainter& painter, const QRectF& bar, const RecordFileTimeline& file, QColor colour,
                      TimelineBarAxis axis);

}  // namespace widgets
