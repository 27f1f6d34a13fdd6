// The vertical strip's painters on images: the clicked second, the file a click in an
// empty stretch reports, progress clamped, and the scale's labels and lines.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QImage>
#include <QPainter>

#include "widgets/timeline/vertical_time_scale_painter.h"
#include "widgets/timeline/vertical_timeline_painter.h"

namespace widgets {
namespace vertical_painters {

constexpr int kHeight = 864;  // 100 s a pixel at zoom 1
constexpr int kWidth = 25;

TimelineFile file(int start, int end) {
  auto made = std::make_shared<RecordFileTimeline>();
  made->startTime = start;
  made->endTime = end;
  made->fileName = "v" + std::to_string(start);
  return made;
}

struct Column {
  std::vector<std::pair<TimelineFile, int>> plays;
  QImage image{kWidth, kHeight, QImage::Format_ARGB32};

  VerticalTimelinePainter paint(TimelineFiles files, std::optional<int> focus = std::nullopt) {
    VerticalTimelinePainter painter({.recordFiles = std::make_shared<const TimelineFiles>(std::move(files)),
                                     .getFileTypeColor = [](int) { return 0xFF3DA5D9; },
                                     .onFileClick = [this](const TimelineFile& f, int second) -> QCoro::Task<void> {
                                       plays.emplace_back(f, second);
                                       co_return;
                                     },
                                     .viewportHeight = kHeight,
                                     .currentProgress = focus});
    image.fill(Qt::black);
    QPainter canvas(&image);
    painter.paint(canvas, image.size());
    return painter;
  }
};

TEST(VerticalTimelinePainter, ClicksReportAFileAtTheClickedSecond) {
  Column column;
  const TimelineFile morning = file(3600, 7200);    // y 36 … 72
  const TimelineFile evening = file(72000, 75600);  // y 720 … 756
  const VerticalTimelinePainter painter = column.paint({morning, evening});
  ASSERT_EQ(painter.fileRects().size(), 2u);
  EXPECT_EQ(painter.fileRects()[0].rect, QRectF(QPointF(2, 36), QPointF(kWidth - 2, 72)));

  struct Case {
    const char* what;
    QPointF at;
    int second;
    TimelineFile file;
  };
  const std::vector<Case> cases = {
      {"noon at half the height", {12, 432}, 43200, evening},
      {"the very bottom is the end of the day", {12, 864}, 86400, evening},
      {"on a bar", {12, 50}, 5000, morning},
      {"beside a bar, within its span", {0.5, 50}, 5000, morning},
      {"nearer the morning", {12, 100}, 10000, morning},
      // 39600 s from both: the later file wins.
      {"equal gaps pick the later file", {12, 396}, 39600, evening},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto tap = painter.tapAt(c.at);
    EXPECT_EQ(tap.second, c.second);
    EXPECT_EQ(tap.file, c.file);
  }
  EXPECT_EQ(QCoro::waitFor(painter.handleTap(QPointF(12, 100))), 10000);
  ASSERT_EQ(column.plays.size(), 1u);
  EXPECT_EQ(column.plays[0], std::make_pair(morning, 10000));  // the clicked second, not the start

  Column empty;
  const VerticalTimelinePainter nothing = empty.paint({});
  EXPECT_EQ(QCoro::waitFor(nothing.handleTap(QPointF(12, 432))), 43200);
  EXPECT_TRUE(empty.plays.empty());
}

TEST(VerticalTimelinePainter, FocusMarkerAndCachedPart) {
  Column column;
  const TimelineFile cached = file(0, 43200);  // y 0 … 432
  cached->downloadProgress = 0.5;
  column.paint({cached}, 64800);  // focus at y 648
  const QRgb full = column.image.pixel(12, 100);
  const QRgb half = column.image.pixel(12, 330);
  EXPECT_GT(qBlue(full), qBlue(half) + 60);
  EXPECT_GT(qRed(column.image.pixel(10, 648)), 200);  // the yellow focus line
  EXPECT_GT(qRed(column.image.pixel(kWidth - 3, 648)), 200);  // its triangle
}

TEST(VerticalTimeScalePainter, LabelsHoverAndPanelSecond) {
  const auto labels = VerticalTimeScalePainter({.viewportHeight = kHeight}).labels(kHeight);
  ASSERT_EQ(labels.size(), 9u);
  EXPECT_EQ(labels[1].text, "03:00");
  EXPECT_EQ(labels.back().at, kHeight);  // not moved
  const auto zoomed = VerticalTimeScalePainter({.zoomLevel = 6, .viewportHeight = kHeight}).labels(kHeight);
  EXPECT_EQ(zoomed[3].text, "01:30");

  VerticalTimeScalePainter scale({.viewportHeight = kHeight,
                                  .mousePosition = QPointF(10, 432.5),
                                  .isHovering = true,
                                  .externalHoverSeconds = 3725});
  EXPECT_EQ(scale.hoverText(), "12:00:50");
  EXPECT_EQ(scale.externalText(kHeight), "01:02:05");
  EXPECT_FALSE(VerticalTimeScalePainter({.viewportHeight = kHeight, .mousePosition = QPointF(10, 432)}).hoverText());
}

}  // namespace vertical_painters
}  // namespace widgets
