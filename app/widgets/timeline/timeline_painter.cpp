/*
 * Draws one row of the timeline and answers where a pointer or click lands on it. Painting goes
 * from the grid through the files to the play marker and the hover line, and on the way it records
 * a hit rectangle for each drawn file. Taps and hit tests read only these rectangles, so they
 * reflect the last paint and find no file before the first one. All positions come from the same
 * axis, which keeps drawing and clicking in step.
 */
#include "widgets/timeline/timeline_painter.h"

#include <QCoroTask>
#include <QFontMetricsF>
#include <QPainterPath>
#include <cmath>

#include "model/records/message_model.h"

namespace widgets {

namespace timeline_painter {

constexpr double kMinHitWidth = 5;    // a narrower file is hit within 5 px
constexpr double kMarkerHitWidth = 7; // a picture-only marker within 7 px
constexpr double kNearMiss = 10;      // a click this close to a file plays it from its start
constexpr double kLabelSpeed = 28;    // px per second
// The rest at each end of the label's travel.
constexpr int64_t kLabelPauseMs = 900;

// Scales the alpha the colour already has instead of replacing it.
QColor withAlpha(QColor colour, double factor) {
  colour.setAlphaF(static_cast<float>(colour.alphaF() * factor));
  return colour;
}

QFont labelFont(double zoom) {
  QFont font;
  font.setWeight(QFont::Medium);
  // Gives 9 px at zoom 1 (8.5 rounded up) and 10 px from zoom 3 on, where the sum reaches 9.5.
  font.setPixelSize(static_cast<int>(std::lround(std::min(8 + 0.5 * zoom, 10.0))));
  return font;
}

}  // namespace timeline_painter

using namespace timeline_painter;

// Left and top belong to the rectangle, right and bottom do not, unlike QRectF::contains. Two bars
// that share an edge therefore never both hold the same point.
bool timelineRectHolds(const QRectF& rect, QPointF point) {
  return rect.left() <= point.x() && point.x() < rect.right() && rect.top() <= point.y() && point.y() < rect.bottom();
}

// Null when the entry carries another kind of data or an empty message pointer.
std::shared_ptr<model::MessageModel> timelineFileMessage(const RecordFileTimeline& file) {
  const auto* message = std::get_if<std::shared_ptr<model::MessageModel>>(&file.usrData);
  return message ? *message : nullptr;
}

// A text that fits is centred; a longer one rests, slides left, rests and slides back. With a text
// of 128 px and 100 px free, the overflow of 28 px takes 1000 ms each way and the cycle lasts 3800
// ms: at 1400 ms the offset is 14 px, from 1900 to 2800 ms it is 28, and at 3300 ms it is 14
// again.
double _resolveRecordTextX(const QRectF& bar, double textWidth, double freeWidth, std::chrono::milliseconds clock) {
  if (textWidth <= freeWidth || freeWidth <= 0) return bar.center().x() - textWidth / 2;
  const double overflow = textWidth - freeWidth;
  const double move = overflow / kLabelSpeed * 1000;  // ms to move across the overflow
  const double cycle = 2 * kLabelPauseMs + 2 * move;
  const double t = std::fmod(static_cast<double>(clock.count()), cycle);
  double offset = 0;
  if (t < kLabelPauseMs) {
    offset = 0;
  } else if (t < kLabelPauseMs + move) {
    offset = (t - kLabelPauseMs) / move * overflow;
  } else if (t < 2 * kLabelPauseMs + move) {
    offset = overflow;
  } else {
    offset = overflow - (t - 2 * kLabelPauseMs - move) / move * overflow;
  }
  // The 3 px are half of the 6 px the caller takes off the bar's width, so at full offset the text
  // ends 3 px before the right edge.
  return bar.left() + 3 - offset;
}

void paintTimelineDash(QPainter& painter, QPointF from, QPointF to, QColor colour, double dash, double every) {
  QPen pen(colour, 1);
  pen.setCapStyle(Qt::RoundCap);
  // Qt counts dash lengths in pen widths; with a width of 1 they equal pixels. `every` is the
  // whole period and must exceed `dash`.
  pen.setDashPattern({dash, every - dash});
  painter.setPen(pen);
  painter.drawLine(from, to);
}

void paintTimelineErrorBadge(QPainter& painter, const QRectF& bar) {
  // A bar too small for a readable badge gets none.
  if (bar.width() < 16 || bar.height() < 10) return;
  const double size = std::min(0.6 * bar.height(), 16.0);
  const QPointF centre = bar.center();
  painter.setPen(QPen(Qt::white, 1));
  painter.setBrush(QColor::fromRgba(kTimelineErrorBadgeColor));
  painter.drawEllipse(centre, size / 2, size / 2);
  // The exclamation mark scales with the badge: for a bar 20 high the circle is 12 and a is 4.8,
  // so the stroke runs from 2.4 above the centre to 0.8 below it, with the dot at 1.92 below.
  const double a = 0.4 * size;
  QPen stroke(Qt::white, 2);
  stroke.setCapStyle(Qt::RoundCap);
  painter.setPen(stroke);
  painter.drawLine(QPointF(centre.x(), centre.y() - a / 2), QPointF(centre.x(), centre.y() + a / 6));
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawEllipse(QPointF(centre.x(), centre.y() + a / 2.5), 1, 1);
  painter.setBrush(Qt::NoBrush);
}

// A downloaded file is filled solid, any other at half strength. Over that goes either the solid
// cached part or, for a progress of exactly −1, a red veil.
void paintTimelineBar(QPainter& painter, const QRectF& bar, const RecordFileTimeline& file, QColor colour,
                      TimelineBarAxis axis) {
  painter.setPen(Qt::NoPen);
  painter.fillRect(bar, file.isDownload ? colour : withAlpha(colour, 0.5));
  if (!file.isDownload) {
    if (file.downloadProgress != -1) {
      // Other values outside 0 to 1 are clamped, so the cached part never leaves the bar: 0.25 of
      // a 200 px bar fills 50 px from the left, or from the top in a column.
      const double fraction = std::clamp(file.downloadProgress, 0.0, 1.0);
      QRectF cached = bar;
      if (axis == TimelineBarAxis::horizontal) {
        cached.setWidth(bar.width() * fraction);
      } else {
        cached.setHeight(bar.height() * fraction);
      }
      if (!cached.isEmpty()) painter.fillRect(cached, colour);
    } else {
      painter.fillRect(bar, QColor(255, 0, 0, 77));
      if (axis == TimelineBarAxis::horizontal) paintTimelineErrorBadge(painter, bar);
    }
  }
  painter.setPen(QPen(colour, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(bar);
}

TimelinePainter::TimelinePainter(Params params) : params_(std::move(params)) {}

void TimelinePainter::paint(QPainter& painter, QSize size) {
  // Both lists describe one paint only; entries left from an earlier zoom or scroll would give
  // wrong hits.
  _fileRects.clear();
  labels_.clear();
  const double w = size.width();
  const double h = size.height();
  painter.save();
  // Shapes reach up to the draw edge beyond the widget, and the clip cuts them off there.
  painter.setClipRect(QRectF(0, 0, w, h));
  painter.setRenderHint(QPainter::Antialiasing);
  paintGrid(painter, w, h);
  // List order is drawing order: a later file covers an earlier one, which the backward hit tests
  // rely on.
  if (params_.recordFiles)
    for (const TimelineFile& file : *params_.recordFiles)
      if (file) paintFile(painter, file, w, h);
  if (params_.currentProgress) paintPlayMarker(painter, w, h);
  if (params_.isHovering && params_.mousePosition) {
    const double x = params_.mousePosition->x();
    paintTimelineDash(painter, QPointF(x, 0), QPointF(x, h), QColor(255, 255, 255, 153), 2, 4);
  }
  painter.restore();
}

void TimelinePainter::paintGrid(QPainter& painter, double w, double h) const {
  const int count = timelineGridLineCount(params_.zoomLevel);
  const TimelineAxis day = axis();
  painter.setPen(QPen(QColor(128, 128, 128, 26), 1));
  // One line more than the count closes the day at its end: at zoom 1 and a length of 960 px, 25
  // lines stand 40 px apart.
  for (int i = 0; i <= count; ++i) {
    const double x = day.span() * i / count - day.scroll;
    if (x >= -kTimelineDrawEdge && x <= w + kTimelineDrawEdge) painter.drawLine(QPointF(x, 0), QPointF(x, h));
  }
}

void TimelinePainter::paintFile(QPainter& painter, const TimelineFile& file, double w, double h) {
  const TimelineAxis day = axis();
  const double sx = day.position(file->startTime);
  const double ex = day.position(file->endTime);
  const double orig = ex - sx;
  if (ex < -kTimelineDrawEdge || sx > w + kTimelineDrawEdge) return;
  // Long bars are cut to just outside the view, so their outlines at the cut stay hidden.
  const double left = std::max(-kTimelineDrawEdge, sx);
  const double right = std::min(ex, w + kTimelineDrawEdge);
  const double width = file->previewOnly ? 1 : right - left;
  // Drops a recording whose end is not after its start; it gets no hit rectangle either.
  // Preview-only markers always pass with their width of 1.
  if (width <= 0) return;
  const QRectF bar(left, 2, width, h - 4);

  QRectF hit = bar;
  const double hitWidth = file->previewOnly ? kMarkerHitWidth : std::max(width, kMinHitWidth);
  // Widened around the middle: a bar from 100 to 102 is hit from 98.5 to 103.5, though it is still
  // drawn 2 px wide.
  if (hitWidth != width) hit = QRectF(bar.center().x() - hitWidth / 2, bar.top(), hitWidth, bar.height());
  // Keeps the uncut start as well, which tapAt uses to break ties.
  _fileRects.push_back({hit, file, sx});

  const QColor colour = QColor::fromRgba(timelineRecordColor(*file, params_.getFileTypeColor));
  paintTimelineBar(painter, bar, *file, colour, TimelineBarAxis::horizontal);
  // Both widths count: the file's full width and the part left after cutting.
  if (!file->previewOnly && orig > 30 && width > 20) paintLabel(painter, file, bar, w);
}

void TimelinePainter::paintLabel(QPainter& painter, const TimelineFile& file, const QRectF& bar, double w) {
  const auto message = timelineFileMessage(*file);
  const std::string text =
      message ? _buildMessageEventDisplayText(*message) : _formatDuration(file->endTime - file->startTime);
  const QFont font = labelFont(params_.zoomLevel);
  const QFontMetricsF metrics(font);
  const QString shown = QString::fromStdString(text);
  const double textWidth = metrics.horizontalAdvance(shown);
  const double freeWidth = std::max(0.0, bar.width() - 6);
  // Without a notifier the clock stays at 0 and long labels rest at their start.
  const auto clock = params_.textScrollNotifier
                         ? std::chrono::duration_cast<std::chrono::milliseconds>(params_.textScrollNotifier->value())
                         : std::chrono::milliseconds(0);
  const double x = _resolveRecordTextX(bar, textWidth, freeWidth, clock);
  // A bar that lies only in the hidden draw edge gets no label and no entry in the list.
  if (!(bar.right() > 0 && bar.left() < w)) return;
  labels_.push_back({file, text, x, textWidth, bar});
  painter.save();
  // Intersecting keeps the row's clip in force while holding a sliding text inside its bar; the
  // restore below lifts it before the next file.
  painter.setClipRect(bar.adjusted(2, 2, -2, -2), Qt::IntersectClip);
  painter.setFont(font);
  painter.setPen(Qt::white);
  // drawText expects the baseline: with the centre at 20, a height of 12 and an ascent of 9 it
  // lies at 23.
  const double y = bar.center().y() - metrics.height() / 2 + metrics.ascent();
  painter.drawText(QPointF(x, y), shown);
  painter.restore();
}

// The caller must have checked that a progress is set, since it is dereferenced here.
void TimelinePainter::paintPlayMarker(QPainter& painter, double w, double h) const {
  const double x = axis().position(*params_.currentProgress);
  if (x < -kTimelineDrawEdge || x > w + kTimelineDrawEdge) return;
  const QColor colour = QColor::fromRgba(kTimelinePlayMarkerColor);
  QPainterPath triangle;
  triangle.moveTo(x - 6, 0);
  triangle.lineTo(x + 6, 0);
  triangle.lineTo(x, 8);
  triangle.closeSubpath();
  painter.fillPath(triangle, colour);
  QPen line(colour, 2);
  line.setCapStyle(Qt::RoundCap);
  painter.setPen(line);
  painter.drawLine(QPointF(x, 8), QPointF(x, h));
}

// The file list and the scroll notifier are compared as objects: a file changed in place or a new
// clock value does not count as a difference here.
bool TimelinePainter::shouldRepaint(const TimelinePainter& previous) const {
  const Params& a = params_;
  const Params& b = previous.params_;
  return a.recordFiles != b.recordFiles || a.zoomLevel != b.zoomLevel || a.scrollOffset != b.scrollOffset ||
         a.isHovering != b.isHovering || a.mousePosition != b.mousePosition || a.currentProgress != b.currentProgress ||
         a.textScrollNotifier != b.textScrollNotifier;
}

// A recording under the point wins, even below a marker, and plays from the tapped second. A
// marker alone returns no file and also stops the search for a near recording.
TimelinePainter::Tap TimelinePainter::tapAt(QPointF position) const {
  Tap tap;
  tap.second = axis().roundedSecondAt(position.x());
  const TimelineFile marker = hitTestPreviewOnlyMessageFile(position);
  for (const _FileRect& entry : _fileRects) {
    if (entry.file->previewOnly || !timelineRectHolds(entry.rect, position)) continue;
    tap.file = entry.file;
    tap.playFrom = tap.second;
    return tap;
  }
  if (marker || _fileRects.empty()) return tap;
  const _FileRect* nearest = nullptr;
  double nearestDistance = 0;
  for (const _FileRect& entry : _fileRects) {
    if (entry.file->previewOnly) continue;
    const double x = position.x();
    // Only the horizontal distance to the hit rectangle counts; it is 0 within its sides.
    const double distance =
        x < entry.rect.left() ? entry.rect.left() - x : (x > entry.rect.right() ? x - entry.rect.right() : 0);
    // On a tie the later start wins: a tap at 105 between rectangles ending at 100 and beginning
    // at 110 picks the second.
    if (!nearest || distance < nearestDistance ||
        (distance == nearestDistance && entry.originalStartX > nearest->originalStartX)) {
      nearest = &entry;
      nearestDistance = distance;
    }
  }
  if (nearest && nearestDistance <= kNearMiss) {
    tap.file = nearest->file;
    // A near miss lies outside the file, so playback begins at the file's first second of the day
    // instead of the tapped one.
    tap.playFrom = nearest->file->firstSecondOfDay();
  }
  return tap;
}

QCoro::Task<int> TimelinePainter::handleTap(QPointF position) const {
  const Tap tap = tapAt(position);
  const TimelineFileClick click = params_.onFileClick;  // the painter may be replaced while the click runs
  if (tap.file && click) co_await click(tap.file, tap.playFrom);
  // Returns the tapped second whether or not a file was clicked, and reads only locals after the
  // wait.
  co_return tap.second;
}

TimelineFile TimelinePainter::hitTestPreviewOnlyMessageFile(QPointF position) const {
  // Backwards, so of overlapping markers the one drawn last is found. A marker without a message
  // is passed over.
  for (auto it = _fileRects.rbegin(); it != _fileRects.rend(); ++it)
    if (it->file->previewOnly && timelineFileMessage(*it->file) && timelineRectHolds(it->rect, position)) return it->file;
  return nullptr;
}

TimelineFile TimelinePainter::hitTestFile(QPointF position) const {
  // Markers go first, because a thin marker would otherwise be out of reach beneath a recording
  // drawn after it.
  if (TimelineFile marker = hitTestPreviewOnlyMessageFile(position)) return marker;
  for (auto it = _fileRects.rbegin(); it != _fileRects.rend(); ++it)
    if (timelineRectHolds(it->rect, position)) return it->file;
  return nullptr;
}

TimelineFile TimelinePainter::hitTestMessagePreviewFile(QPointF position) const {
  if (TimelineFile marker = hitTestPreviewOnlyMessageFile(position)) return marker;
  // Files without a message are skipped, so a message file is found even where a plain recording
  // covers it.
  for (auto it = _fileRects.rbegin(); it != _fileRects.rend(); ++it)
    if (timelineFileMessage(*it->file) && timelineRectHolds(it->rect, position)) return it->file;
  return nullptr;
}

}  // namespace widgets
