// The horizontal timeline as a view on the fake clock: zoom buttons, wheel and drag,
// clicks serialised with their 20 s limit, rows of at most four devices, loading rows,
// the label clock that runs only while the timeline is shown; and its screenshot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QWheelEvent>

#include "core/coro.h"
#include "core/fake_clock.h"
#include "model/records/message_model.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widget_grab.h"
#include "widgets/timeline/device_timeline.h"
#include "widgets/timeline/device_timeline_header.h"
#include "widgets/timeline/device_timeline_row.h"

namespace widgets {
namespace device_timeline_view {

using namespace std::chrono_literals;

// A day of 86400 s over 720 px makes 120 s a pixel at zoom 1; the pixel positions in these tests
// rest on that.
constexpr int kRowsWidth = 720;  // the rows' width in a 100 + 720 + margins box

TimelineDevice deviceOf(const std::string& id, const std::string& name) {
  auto device = std::make_shared<model::DeviceModel>(id, nullptr);
  device->name.set(name);
  return device;
}

TimelineFile fileOf(int start, int end, int category = 0) {
  auto file = std::make_shared<RecordFileTimeline>();
  file->startTime = start;
  file->endTime = end;
  file->duration = end - start;
  file->recordCategory = category;
  file->fileName = std::to_string(start);
  return file;
}

// sendEvent delivers at once, without the event queue, so a test can check the state on the next
// line.
void send(QWidget* to, QEvent& event) { QApplication::sendEvent(to, &event); }

void enter(QWidget* row, QPointF at) {
  QEnterEvent event(at, row->mapTo(row->window(), at), row->mapToGlobal(at));
  send(row, event);
}

// With the default of no buttons this is a plain hover move.
void move(QWidget* row, QPointF at, Qt::MouseButtons buttons = Qt::NoButton) {
  QMouseEvent event(QEvent::MouseMove, at, row->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
  send(row, event);
}

void press(QWidget* row, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent down(QEvent::MouseButtonPress, at, row->mapToGlobal(at), button, button, Qt::NoModifier);
  send(row, down);
}

// A release names the button that went up but lists none as still held, as Qt reports it.
void release(QWidget* row, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent up(QEvent::MouseButtonRelease, at, row->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
  send(row, up);
}

// The enter and the move come first because a click needs a known pointer position; a press and
// release alone do nothing.
void clickAt(QWidget* row, QPointF at) {
  enter(row, at);
  move(row, at);
  press(row, at);
  release(row, at);
}

// The angle is in eighths of a degree: 120 is one notch of a common wheel. The pixel delta stays
// empty, so only the angle can drive the zoom.
void wheelAt(QWidget* area, QPointF at, QPoint angle) {
  QWheelEvent event(at, area->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                    false);
  send(area, event);
}

class DeviceTimelineView : public ::testing::Test {
 protected:
  // Devices are CAM1, CAM2 and so on, each with the same three files. The click tests aim at the
  // second, 36000 to 39600 s, which lies at 300 to 330 px at zoom 1.
  DeviceTimelineParams params(size_t devices) {
    DeviceTimelineParams made;
    for (size_t i = 0; i < devices; ++i) {
      const std::string id = "CAM" + std::to_string(i + 1);
      made.selectedDevices.push_back(deviceOf(id, "Camera " + std::to_string(i + 1)));
      made.deviceRecordFiles[id] = std::make_shared<const TimelineFiles>(
          TimelineFiles{fileOf(3600, 7200), fileOf(36000, 39600, 2), fileOf(50000, 58000, 1)});
    }
    // Hues 80 degrees apart keep four rows distinct: 0, 80, 160 and 240.
    made.getDeviceColor = [](const std::string&, int row) { return QColor::fromHsv(row * 80, 160, 230); };
    made.getFileTypeColor = [](int) { return 0xFF4CAF50; };
    // Reports are kept as text, such as "Camera 1 in 1", so that one comparison checks device,
    // direction and area.
    made.onDeviceHover = [this](const TimelineDevice& device, bool entered, int area) {
      hovers.push_back(device->name.value() + (entered ? " in " : " out ") + std::to_string(area));
    };
    // The click is recorded before the wait, so it counts from the moment it is accepted. The
    // length is read when the click starts; changing seek later leaves running clicks alone.
    // Nothing captured is read after the wait, so the coroutine can end when the timeline holding
    // this callback is gone.
    made.onFileClick = [this](const TimelineDevice&, const TimelineFile& file, int second) -> QCoro::Task<void> {
      clicks.emplace_back(file, second);
      co_await core::sleepFor(seek);
    };
    return made;
  }

  // Takes the parameters by value, so a test can keep its own set and hand it in again. The events
  // are processed so that the layout gives the rows their width before it is checked.
  void show(DeviceTimelineParams made) {
    timeline = std::make_unique<DeviceTimeline>(std::move(made));
    timeline->resize(kRowsWidth + DeviceTimeline::kNameColumnWidth + 16, timeline->height());
    timeline->show();
    QApplication::processEvents();
    ASSERT_FALSE(timeline->rows().empty());
    // The second-to-pixel sums in the tests hold only at this width.
    ASSERT_EQ(timeline->rows()[0]->width(), kRowsWidth);
  }

  DeviceTimelineRow* row(size_t i = 0) { return timeline->rows()[i]; }
  TimelineViewport& viewport() { return timeline->state().viewport; }
  void paint() {
    // repaint() draws at once, where update() would wait for the event loop.
    for (DeviceTimelineRow* r : timeline->rows()) r->repaint();
  }

  core::FakeClock clock;
  // Members go in reverse order: the timeline first, then the clock's scope and the clock. The
  // clock must stay above both, and the two record lists above the timeline whose callbacks write
  // to them.
  core::ScopedClock useClock{clock};
  std::vector<std::string> hovers;
  std::vector<std::pair<TimelineFile, int>> clicks;
  std::chrono::milliseconds seek{0};
  std::unique_ptr<DeviceTimeline> timeline;
};

TEST_F(DeviceTimelineView, ZoomButtonsStepClampAndReset) {
  show(params(1));
  DeviceTimelineHeader* header = timeline->header();
  const QString zoom = shell::trKey("缩放") + ": ";
  EXPECT_EQ(header->zoomText()->text(), zoom + "100%");
  EXPECT_FALSE(header->zoomOut()->isEnabled());
  // Ten steps of 0.1 lead from 1.0 to 2.0.
  for (int i = 0; i < 10; ++i) header->zoomIn()->click();
  EXPECT_EQ(header->zoomText()->text(), zoom + "200%");
  EXPECT_TRUE(header->zoomOut()->isEnabled());
  // Dragging from 500 to 100 moves the view 400 px on, within the 720 px that zoom 2 can scroll
  // (1440 - 720).
  viewport().dragStart(500);
  viewport().dragUpdate(100);
  viewport().dragEnd();
  EXPECT_GT(viewport().scroll(), 0);
  header->resetZoom()->click();
  EXPECT_EQ(header->zoomText()->text(), zoom + "100%");
  EXPECT_EQ(viewport().scroll(), 0);

  // At 10× scrolled fully right, one step out leaves the day's end at the right edge.
  for (int i = 0; i < 95; ++i) header->zoomIn()->click();
  // 90 steps lead from 1.0 to 10.0, so the last five clicks must change nothing. The comparison is
  // exact: no rounding rest of the 0.1 steps may remain.
  EXPECT_EQ(viewport().zoom(), 10.0);
  EXPECT_FALSE(header->zoomIn()->isEnabled());
  EXPECT_EQ(header->zoomText()->text(), zoom + "1000%");
  // A drag of 7200 px is longer than the range of 6480 px (7200 - 720), so the scroll has to stop
  // at its end.
  viewport().dragStart(kRowsWidth * 10);
  viewport().dragUpdate(0);
  viewport().dragEnd();
  EXPECT_EQ(viewport().scroll(), viewport().maxScroll());
  header->zoomOut()->click();
  // At 9.9 the day is 7128 px long and the range shrinks from 6480 to 6408 px. The scroll must
  // shrink with it, or the day would end left of the rows' edge.
  EXPECT_DOUBLE_EQ(viewport().axis().position(kSecondsPerDay), kRowsWidth);

  // A drag to within 2 px of the end snaps to it.
  const double end = viewport().maxScroll();
  viewport().dragStart(0);
  viewport().dragUpdate(3);
  EXPECT_DOUBLE_EQ(viewport().scroll(), end - 3);
  // The pointer is now 1.5 px from where the drag began, which is inside the 2 px; the 3 px before
  // were not.
  viewport().dragUpdate(1.5);
  EXPECT_EQ(viewport().scroll(), end);
  viewport().dragEnd();
}

TEST_F(DeviceTimelineView, WheelKeepsTheSecondUnderThePointer) {
  show(params(2));
  QWidget* area = timeline->devicesArea();
  const double x = 300;
  // The wheel position is in the area's coordinates, names included, while the axis counts from
  // the rows' left edge. Hence the column's width is added here and left out in secondAt(x).
  for (int i = 0; i < 3; ++i) wheelAt(area, QPointF(DeviceTimeline::kNameColumnWidth + x, 10), QPoint(0, 120));
  EXPECT_NEAR(viewport().zoom(), 1.3, 1e-9);
  const double before = viewport().axis().secondAt(x);
  // The second must hold while zoom goes from 1.3 to 1.4, so the scroll has to move along with the
  // zoom.
  wheelAt(area, QPointF(DeviceTimeline::kNameColumnWidth + x, 40), QPoint(0, 120));
  EXPECT_NEAR(viewport().axis().secondAt(x), before, 1e-6);
  wheelAt(area, QPointF(DeviceTimeline::kNameColumnWidth + x, 40), QPoint(0, -120));  // towards the user: out
  EXPECT_NEAR(viewport().zoom(), 1.3, 1e-9);
  EXPECT_NEAR(viewport().axis().secondAt(x), before, 1e-6);

  // Over the name column the anchor lies left of the rows; the result stays in range.
  viewport().dragStart(0);
  // Scrolls 40 px on, so that the next step starts from inside the range and not from its
  // beginning.
  viewport().dragUpdate(-40);
  viewport().dragEnd();
  // With a name column of 100 px, x = 20 is an anchor of -80 on the rows.
  wheelAt(area, QPointF(20, 10), QPoint(0, -120));
  EXPECT_NEAR(viewport().zoom(), 1.2, 1e-9);
  EXPECT_GE(viewport().scroll(), 0);
  EXPECT_LE(viewport().scroll(), viewport().maxScroll());
  // 720 * 1.2 - 720 = 144 px.
  EXPECT_DOUBLE_EQ(viewport().maxScroll(), kRowsWidth * 1.2 - kRowsWidth);

  // Sideways scrolling zooms in; at the ends the wheel changes nothing.
  wheelAt(area, QPointF(DeviceTimeline::kNameColumnWidth + x, 10), QPoint(120, 0));
  // The vertical angle is 0 here, so the step from 1.2 to 1.3 comes from the horizontal one.
  EXPECT_NEAR(viewport().zoom(), 1.3, 1e-9);
  timeline->header()->resetZoom()->click();
  wheelAt(area, QPointF(DeviceTimeline::kNameColumnWidth + x, 10), QPoint(0, -120));
  EXPECT_EQ(viewport().zoom(), 1.0);
  EXPECT_EQ(viewport().scroll(), 0);
  // The scale strip does not zoom.
  wheelAt(timeline->scale(), QPointF(x, 10), QPoint(0, 120));
  EXPECT_EQ(viewport().zoom(), 1.0);
}

TEST_F(DeviceTimelineView, ClicksRunOneAtATimeForAtMostTwentySeconds) {
  // Longer than the limit, so it is the 20 s that free the timeline and not the end of the seek.
  seek = 60s;
  show(params(1));
  // 36500 / 120 = 304.2 px, a little inside the file that starts at 300 px.
  const QPointF onFile(36500.0 * kRowsWidth / kSecondsPerDay, 12);
  clickAt(row(), onFile);
  // An assertion, since the next line reads the first entry.
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].first->startTime, 36000);
  EXPECT_TRUE(timeline->state().click.busy());
  clickAt(row(), onFile);
  EXPECT_EQ(clicks.size(), 1u);  // dropped while the seek runs
  clock.advance(19s);
  clickAt(row(), onFile);
  EXPECT_EQ(clicks.size(), 1u);
  clock.advance(1s);
  EXPECT_FALSE(timeline->state().click.busy());
  clickAt(row(), onFile);
  EXPECT_EQ(clicks.size(), 2u);  // 20 s on

  // A seek that ends frees the timeline at once; the first one's late end frees nothing.
  seek = 1s;
  // The second click began at 20 s and took the 60 s seek, so its limit ends at 40 s; the new
  // length counts from the third click on.
  clock.advance(20s);
  clickAt(row(), onFile);
  ASSERT_EQ(clicks.size(), 3u);
  clock.advance(1s);
  EXPECT_FALSE(timeline->state().click.busy());
  clickAt(row(), onFile);
  EXPECT_EQ(clicks.size(), 4u);
  // Lets the fourth seek end. Otherwise the click below could be dropped because one still runs,
  // and not for want of a position.
  clock.advance(5s);

  // A click without a pointer position does nothing.
  timeline->state()._mousePosition.reset();
  press(row(), onFile);
  release(row(), onFile);
  EXPECT_EQ(clicks.size(), 4u);
}

TEST_F(DeviceTimelineView, ClicksAfterTheTimelineIsGoneRunIntoNothing) {
  seek = 5s;
  show(params(1));
  clickAt(row(), QPointF(36500.0 * kRowsWidth / kSecondsPerDay, 12));
  ASSERT_EQ(clicks.size(), 1u);
  // Destroys the timeline while the seek waits on the clock.
  timeline.reset();
  // 30 s pass both ends, the seek's at 5 s and the limit's at 20 s. There is no check after this:
  // the test passes if both run without touching the destroyed timeline.
  clock.advance(30s);  // the seek ends and the limit would fire: nothing to free
}

TEST_F(DeviceTimelineView, RowsHeaderAndLoadingRows) {
  DeviceTimelineParams six = params(6);
  six.currentDate = QDate(2024, 3, 5);
  six.deviceLoadingStates["CAM2"] = true;
  show(six);
  EXPECT_EQ(timeline->rows().size(), 4u);
  // The text counts all six selected devices, not the four that have rows.
  EXPECT_EQ(timeline->header()->countText()->text(),
            shell::trParams("已选择 @count 台设备", {{"count", "6"}}));
  EXPECT_TRUE(timeline->header()->title()->text().endsWith("(2024-03-05)"));
  EXPECT_EQ(timeline->height(), DeviceTimeline::_timelineHeight(4));
  // 84 px for three more rows makes 28 px a row. No device is counted as one, which gives 110 px.
  EXPECT_EQ(DeviceTimeline::_timelineHeight(4), 194);
  EXPECT_EQ(DeviceTimeline::_timelineHeight(1), 110);
  EXPECT_EQ(DeviceTimeline::_timelineHeight(0), 110);

  DeviceTimelineRow* loading = row(1);
  ASSERT_TRUE(loading->loading());
  // The position lies on a file, so only the loading state can keep the click and the hover from
  // being reported.
  clickAt(loading, QPointF(36500.0 * kRowsWidth / kSecondsPerDay, 12));
  EXPECT_TRUE(clicks.empty());
  EXPECT_TRUE(hovers.empty());
  EXPECT_FALSE(timeline->state()._isHovering);
  EXPECT_EQ(timeline->state()._timelinePainters.count("CAM2"), 0u);

  // A plain row reports hover with area 1; none devices keep one row's height.
  enter(row(0), QPointF(10, 10));
  move(row(0), QPointF(10, 10));
  // Enter and move together give one report, not two.
  EXPECT_EQ(hovers, std::vector<std::string>{"Camera 1 in 1"});
  // A new build keeps the hover; the replaced row leaving as it goes changes nothing.
  DeviceTimelineRow* replaced = row(0);
  timeline->setParameters(six);
  QEvent gone(QEvent::Leave);
  send(replaced, gone);
  EXPECT_TRUE(timeline->state()._isHovering);
  EXPECT_EQ(timeline->state()._mousePosition, QPointF(10, 10));
  // Neither a second "in" for the new row nor an "out" from the old one.
  EXPECT_EQ(hovers.size(), 1u);
  QEvent leave(QEvent::Leave);
  // row(0) is the new row by now, and its leave does end the hover.
  send(row(0), leave);
  EXPECT_EQ(hovers.back(), "Camera 1 out 1");
  EXPECT_FALSE(timeline->state()._mousePosition);

  DeviceTimelineParams none = params(0);
  timeline->setParameters(none);
  // Runs out the height animation before the height is read.
  clock.advance(300ms);
  EXPECT_EQ(timeline->height(), 110);
  EXPECT_TRUE(timeline->rows().empty());
  // Without a currentDate the title shows the word for today.
  EXPECT_EQ(timeline->header()->title()->text(), shell::trKey("设备时间轴") + " (" + shell::trKey("今天") + ")");
}

TEST_F(DeviceTimelineView, TheLabelClockRunsOnlyWhileShown) {
  show(params(1));
  // A reference, so each check below reads the current value.
  const auto& elapsed = timeline->state()._textScrollElapsed;
  clock.advance(48ms);
  EXPECT_EQ(elapsed.value(), 0us);  // less than 50 ms: no move
  clock.advance(16ms);
  // The move takes the whole time since the last one, 64 ms, and not just the 50 ms it waited for.
  EXPECT_EQ(elapsed.value(), 64ms);
  clock.advance(1s);
  // A copy, to compare with after the timeline was hidden.
  const auto shown = elapsed.value();
  EXPECT_GE(shown, 1000ms);

  paint();
  // Counted after a forced paint, so that a paint still due does not blur the comparison.
  const int paints = row()->paintCount();
  timeline->hide();
  clock.advance(2s);
  QApplication::processEvents();
  EXPECT_EQ(elapsed.value(), shown);
  EXPECT_EQ(row()->paintCount(), paints);

  timeline->show();
  clock.advance(100ms);
  EXPECT_GT(elapsed.value(), shown);
  // The 2 s spent hidden must not be added on showing; 200 ms leaves room for the 100 ms just
  // advanced.
  EXPECT_LT(elapsed.value(), shown + 200ms);  // the clock goes on where it stopped
}

TEST_F(DeviceTimelineView, Screenshot) {
  DeviceTimelineParams made = params(4);
  made.deviceLoadingStates["CAM3"] = true;
  // A second of the day, inside the file from 36000 to 39600.
  made.devicePlayProgress["CAM1"] = 37000;
  auto caching = fileOf(60000, 70000, 1);
  caching->downloadProgress = 0.4;
  auto failed = fileOf(72000, 80000, 0);
  // A negative progress stands for a failed download, 0.4 for one under way.
  failed->downloadProgress = -1;
  made.deviceRecordFiles["CAM2"] = std::make_shared<const TimelineFiles>(TimelineFiles{caching, failed});
  show(made);
  // 310 px is second 37200, inside the same file.
  enter(row(0), QPointF(310, 12));
  move(row(0), QPointF(310, 12));
  paint();
  // Checks only that a picture was made; how it looks is not compared.
  EXPECT_FALSE(testsupport::grabWidgetPng(timeline.get(), "device_timeline_zoom1").isEmpty());
  for (int i = 0; i < 95; ++i) timeline->header()->zoomIn()->click();
  viewport().dragStart(0);
  // 2448 px to the left at 12 s a pixel moves the view some eight hours on, if the day's end does
  // not stop it.
  viewport().dragUpdate(-kRowsWidth * 3.4);
  viewport().dragEnd();
  // The files have moved under the resting pointer, so it is moved again for the hover to match
  // the new place.
  move(row(0), QPointF(310, 12));
  QApplication::processEvents();
  paint();
  EXPECT_FALSE(testsupport::grabWidgetPng(timeline.get(), "device_timeline_zoom10").isEmpty());
}

}  // namespace device_timeline_view
}  // namespace widgets
