// The timeline painters without a widget: rows, scale and columns painted on images,
// their hit rectangles, clicks and labels.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QImage>
#include <QPainter>

#include "model/records/message_model.h"
#include "widgets/timeline/time_scale_painter.h"
#include "widgets/timeline/timeline_painter.h"

namespace widgets {
namespace timeline_painters {

using namespace std::chrono_literals;

constexpr int kWidth = 1440;  // one pixel is one minute at zoom 1
constexpr int kHeight = 24;

std::shared_ptr<model::MessageModel> alarm() {
  return std::make_shared<model::MessageModel>(std::nullopt, QDateTime(QDate(2024, 3, 5), QTime(10, 0)),
                                               model::MessageType(1), "CAM1", true, false, nullptr, std::nullopt,
                                               std::nullopt, std::nullopt);
}

TimelineFile file(int start, int end, int category = 1) {
  auto made = std::make_shared<RecordFileTimeline>();
  made->startTime = start;
  made->endTime = end;
  made->duration = end - start;
  made->recordCategory = category;
  made->fileName = "f" + std::to_string(start);
  return made;
}

TimelineFile marker(int start) {
  TimelineFile made = file(start, start + 1, 4);
  made->previewOnly = true;
  made->usrData = alarm();
  return made;
}

struct Row {
  std::vector<std::pair<TimelineFile, int>> plays;
  TimelineLabelClock clock{0us};
  QImage image{kWidth, kHeight, QImage::Format_ARGB32};

  TimelinePainter paint(TimelineFiles files, double zoom = 1, double scroll = 0) {
    TimelinePainter painter({.recordFiles = std::make_shared<const TimelineFiles>(std::move(files)),
                             .getFileTypeColor = [](int) { return 0xFF808080; },
                             .onFileClick = [this](const TimelineFile& f, int second) -> QCoro::Task<void> {
                               plays.emplace_back(f, second);
                               co_return;
                             },
                             .zoomLevel = zoom,
                             .scrollOffset = scroll,
                             .viewportWidth = kWidth,
                             .textScrollNotifier = &clock});
    image.fill(Qt::black);
    QPainter canvas(&image);
    painter.paint(canvas, image.size());
    return painter;
  }
};

// Colour distance, for pixels painted anti-aliased.
int distance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

TEST(TimelinePainter, BarsAreClampedAndLabelledOnTheClampedBar) {
  Row row;
  const TimelinePainter whole = row.paint({file(0, kSecondsPerDay)});
  ASSERT_EQ(whole.fileRects().size(), 1u);
  EXPECT_EQ(whole.fileRects()[0].rect, QRectF(0, 2, kWidth, kHeight - 4));

  const TimelinePainter zoomed = row.paint({file(0, kSecondsPerDay)}, 10, 5000);
  ASSERT_EQ(zoomed.fileRects().size(), 1u);
  EXPECT_EQ(zoomed.fileRects()[0].rect, QRectF(-10, 2, kWidth + 20, kHeight - 4));
  EXPECT_EQ(zoomed.fileRects()[0].originalStartX, -5000);
  ASSERT_EQ(zoomed.drawnLabels().size(), 1u);
  const auto& label = zoomed.drawnLabels()[0];
  EXPECT_EQ(label.text, "24h");
  EXPECT_DOUBLE_EQ(label.x, kWidth / 2.0 - label.textWidth / 2);

  // A 20-minute file is 20 px wide at zoom 1 (no label) and 40 px at zoom 2.
  EXPECT_TRUE(row.paint({file(36000, 37200)}).drawnLabels().empty());
  const TimelinePainter twice = row.paint({file(36000, 37200)}, 2);
  ASSERT_EQ(twice.drawnLabels().size(), 1u);
  EXPECT_EQ(twice.drawnLabels()[0].text, "20m");
  // A message file is labelled with its event text.
  TimelineFile withMessage = file(36000, 39600);
  withMessage->usrData = alarm();
  const TimelinePainter labelled = row.paint({withMessage});
  ASSERT_EQ(labelled.drawnLabels().size(), 1u);
  EXPECT_EQ(labelled.drawnLabels()[0].text, _buildMessageEventDisplayText(*alarm()));
}

TEST(TimelinePainter, LabelsTooWideScrollToAndFro) {
  const QRectF bar(100, 2, 50, 20);  // 44 px free
  struct Case {
    std::chrono::milliseconds clock;
    double x;
  };
  // 28 px of overflow move in 1000 ms: a cycle of 900 + 1000 + 900 + 1000 ms.
  for (const Case& c : std::vector<Case>{{0ms, 103}, {899ms, 103}, {1400ms, 89}, {1900ms, 75}, {2699ms, 75},
                                         {3300ms, 89}, {3800ms, 103}, {4300ms, 103}}) {
    SCOPED_TRACE(c.clock.count());
    EXPECT_NEAR(_resolveRecordTextX(bar, 72, 44, c.clock), c.x, 1e-9);
  }
  EXPECT_DOUBLE_EQ(_resolveRecordTextX(bar, 40, 44, 1400ms), 125 - 20);  // fits: centred
  EXPECT_DOUBLE_EQ(_resolveRecordTextX(bar, 40, 0, 1400ms), 125 - 20);   // nothing free: centred
}

TEST(TimelinePainter, ClicksHoverAndRightClicksPickTheirFiles) {
  Row row;
  const TimelineFile narrow = file(36000, 36180);  // x 600 … 603
  const TimelineFile earlier = file(60000, 66000);
  const TimelineFile later = file(63000, 69000);
  later->usrData = alarm();
  const TimelinePainter painter = row.paint({narrow, earlier, later});
  auto tap = [&](double x, double y = 12) { return painter.tapAt(QPointF(x, y)); };

  // A 3 px file takes clicks within 5 px centred on it, at the clicked second.
  EXPECT_EQ(painter.fileRects()[0].rect, QRectF(599, 2, 5, 20));
  EXPECT_EQ(tap(599.2).file, narrow);
  EXPECT_EQ(tap(599.2).playFrom, tap(599.2).second);
  EXPECT_EQ(tap(598.5).playFrom, narrow->startTime);  // just outside: a near miss plays from the start

  // Overlapping files: the click plays the earlier, hover and right click take the later.
  const double overlap = 64000 / 60.0;
  EXPECT_EQ(tap(overlap).file, earlier);
  EXPECT_EQ(tap(overlap).playFrom, 64000);
  EXPECT_EQ(painter.hitTestFile(QPointF(overlap, 12)), later);
  EXPECT_EQ(painter.hitTestMessagePreviewFile(QPointF(overlap, 12)), later);
  EXPECT_EQ(painter.hitTestMessagePreviewFile(QPointF(1010, 12)), nullptr);  // only the plain file there

  // Near misses play the nearest file from its start, at most 10 px away.
  const double lastEnd = 69000 / 60.0;
  EXPECT_EQ(tap(lastEnd + 8).file, later);
  EXPECT_EQ(tap(lastEnd + 8).playFrom, later->startTime);
  EXPECT_EQ(tap(lastEnd + 11).file, nullptr);
  EXPECT_EQ(tap(1010, 1).file, earlier);  // the 2 px above the bar
  EXPECT_EQ(tap(1010, 1).playFrom, earlier->startTime);

  // The click is played through onFileClick and answers the clicked second.
  const int second = QCoro::waitFor(painter.handleTap(QPointF(overlap, 12)));
  EXPECT_EQ(second, 64000);
  ASSERT_EQ(row.plays.size(), 1u);
  EXPECT_EQ(row.plays[0], std::make_pair(earlier, 64000));
}

TEST(TimelinePainter, PictureOnlyMarkersAreThinAndNeverPlay) {
  Row row;
  const TimelineFile picture = marker(36000);  // x 600
  const TimelineFile near = file(36600, 42000);  // from x 610
  const TimelinePainter painter = row.paint({picture, near});
  EXPECT_EQ(painter.fileRects()[0].rect, QRectF(597, 2, 7, 20));
  EXPECT_GT(distance(row.image.pixel(600, 12), qRgb(0, 0, 0)), 60);  // drawn 1 px wide
  EXPECT_EQ(row.image.pixel(602, 12), qRgb(0, 0, 0));
  EXPECT_EQ(painter.hitTestPreviewOnlyMessageFile(QPointF(597.2, 12)), picture);
  EXPECT_EQ(painter.hitTestPreviewOnlyMessageFile(QPointF(604.2, 12)), nullptr);
  EXPECT_EQ(painter.hitTestFile(QPointF(600, 12)), picture);
  // Over the marker nothing plays, though a file lies within 10 px; beside it the file does.
  EXPECT_EQ(painter.tapAt(QPointF(600, 12)).file, nullptr);
  EXPECT_EQ(painter.tapAt(QPointF(604.5, 12)).file, near);
}

TEST(TimelinePainter, CacheStateAndPlayMarkerAreDrawn) {
  constexpr QRgb kAov = 0xFF3DA5D9;
  Row row;
  const TimelineFile half = file(0, 43200);  // x 0 … 720
  half->downloadProgress = 0.5;
  row.paint({half});
  EXPECT_LT(distance(row.image.pixel(130, 5), kAov), 12);                           // the cached half
  EXPECT_LT(distance(row.image.pixel(610, 5), qRgb(30, 82, 108)), 12);              // the rest at half opacity

  const TimelineFile failed = file(36000, 37080);  // 18 × 20 px: badge
  failed->downloadProgress = -1;
  row.paint({failed});
  EXPECT_LT(distance(row.image.pixel(605, 12), kTimelineErrorBadgeColor), 20);
  const TimelineFile thin = file(36000, 36900);  // 15 px: red, no badge
  thin->downloadProgress = -1;
  row.paint({thin});
  EXPECT_GT(distance(row.image.pixel(605, 12), kTimelineErrorBadgeColor), 60);
  EXPECT_GT(qRed(row.image.pixel(605, 12)), qBlue(row.image.pixel(605, 12)));

  // The play marker's tip at the left edge; nothing beyond 10 px outside.
  TimelinePainter atStart({.viewportWidth = kWidth, .currentProgress = 0});
  row.image.fill(Qt::black);
  {
    QPainter canvas(&row.image);
    atStart.paint(canvas, row.image.size());
  }
  EXPECT_LT(distance(row.image.pixel(0, 12), kTimelinePlayMarkerColor), 40);
  TimelinePainter outside({.zoomLevel = 10, .scrollOffset = 2000, .viewportWidth = kWidth, .currentProgress = 0});
  row.image.fill(Qt::black);
  {
    QPainter canvas(&row.image);
    outside.paint(canvas, row.image.size());
  }
  EXPECT_EQ(row.image.pixel(0, 12), qRgb(0, 0, 0));
}

TEST(TimeScaleWithLabelsPainter, LabelBandsEndsAndHoverTime) {
  struct Case {
    double zoom;
    const char* second;
  };
  for (const Case& c : std::vector<Case>{{1.5, "3:00"}, {1.5 + 1e-9, "2:00"}, {2.5, "1:00"}, {6, "0:30"}}) {
    SCOPED_TRACE(c.zoom);
    const auto labels = TimeScaleWithLabelsPainter({.zoomLevel = c.zoom, .viewportWidth = kWidth}).labels(kWidth);
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(labels[1].text, c.second);
  }
  const auto day = TimeScaleWithLabelsPainter({.viewportWidth = kWidth}).labels(kWidth);
  ASSERT_EQ(day.size(), 9u);
  EXPECT_EQ(day.front().text, "0:00");
  EXPECT_EQ(day.front().at, 10);
  EXPECT_EQ(day.back().text, "24:00");
  EXPECT_EQ(day.back().at, kWidth - 14);
  EXPECT_EQ(day[4].at, 720);
  // Scrolled far from the start, 0:00 is not pulled in over the first label.
  const auto scrolled =
      TimeScaleWithLabelsPainter({.zoomLevel = 10, .scrollOffset = 6000, .viewportWidth = kWidth}).labels(kWidth);
  ASSERT_FALSE(scrolled.empty());
  EXPECT_NE(scrolled.front().text, "0:00");
  EXPECT_NE(scrolled.back().text, "24:00");

  // The label cuts the seconds where a click rounds them.
  const double x = 43199.6 * kWidth / kSecondsPerDay;
  TimeScaleWithLabelsPainter hover({.viewportWidth = kWidth, .mousePosition = QPointF(x, 5), .isHovering = true});
  EXPECT_EQ(hover.hoverText(), "11:59:59");
  EXPECT_EQ(TimelinePainter({.viewportWidth = kWidth}).tapAt(QPointF(x, 5)).second, 43200);
  EXPECT_EQ(TimeScaleWithLabelsPainter({.viewportWidth = kWidth, .mousePosition = QPointF(kWidth + 5, 5),
                                        .isHovering = true})
                .hoverText(),
            "24:00:00");
  EXPECT_FALSE(TimeScaleWithLabelsPainter({.viewportWidth = kWidth, .mousePosition = QPointF(x, 5)}).hoverText());
}

TEST(TimelineAxis, DurationsAndTicks) {
  for (const auto& [seconds, text] : std::vector<std::pair<int, std::string>>{
           {45, "45s"}, {125, "2m"}, {3600, "1h"}, {3725, "1h2m"}, {86400, "24h"}})
    EXPECT_EQ(_formatDuration(seconds), text);
  EXPECT_EQ(timelineScaleTicks(1).size(), 25u);
  EXPECT_EQ(timelineScaleTicks(2).size(), 49u);
  EXPECT_EQ(timelineScaleTicks(6).size(), 97u);
  EXPECT_EQ(timelineScaleTicks(6)[1].kind, ScaleTickKind::quarter);
  EXPECT_EQ(timelineScaleTicks(5)[1].kind, ScaleTickKind::halfMajor);
}

}  // namespace timeline_painters
}  // namespace widgets
