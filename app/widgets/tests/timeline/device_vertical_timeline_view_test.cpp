// The vertical strip as a view on the fake clock: the box key and its height, the
// wheel before and after the first layout, hover in one column only, clicks through
// the guard, progress clamped into the files; and its screenshot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "core/coro.h"
#include "core/fake_clock.h"
#include "model/view_model/device_model.h"
#include "widget_grab.h"
#include "widgets/timeline/device_vertical_timeline.h"

namespace widgets {
namespace vertical_timeline_view {

using namespace std::chrono_literals;

// 86400 / 432 = 200; the missing 8 px are what the strip keeps around its columns.
constexpr int kHeight = 440;  // the columns are 432 px high: 200 s a pixel

TimelineDevice deviceOf(const std::string& id) {
  auto device = std::make_shared<model::DeviceModel>(id, nullptr);
  device->name.set(id);
  return device;
}

TimelineFile fileOf(int start, int end) {
  auto file = std::make_shared<RecordFileTimeline>();
  file->startTime = start;
  file->endTime = end;
  file->fileName = "rec" + std::to_string(start);
  return file;
}

void send(QWidget* to, QEvent& event) { QApplication::sendEvent(to, &event); }

class VerticalTimelineView : public ::testing::Test {
 protected:
  // At 200 s a pixel the files lie at 18 to 54, 180 to 216 and 306 to 360 px.
  DeviceVerticalTimelineParams params(std::vector<std::string> ids) {
    DeviceVerticalTimelineParams made;
    for (const std::string& id : ids) {
      made.selectedDevices.push_back(deviceOf(id));
      made.deviceRecordFiles[id] = std::make_shared<const TimelineFiles>(
          TimelineFiles{fileOf(3600, 10800), fileOf(36000, 43200), fileOf(61200, 72000)});
    }
    made.getDeviceColor = [](const std::string&, int) { return QColor(0x4c, 0xaf, 0x50); };
    made.getFileTypeColor = [](int) { return 0xFF3DA5D9; };
    // Each click holds the guard for 5 s of the fake clock, so a test decides when the next one is
    // accepted.
    made.onFileClick = [this](const TimelineDevice&, const TimelineFile& file, int second) -> QCoro::Task<void> {
      clicks.emplace_back(file, second);
      co_await core::sleepFor(5s);
    };
    made.height = kHeight;
    return made;
  }

  void show(DeviceVerticalTimelineParams made) {
    timeline = std::make_unique<DeviceVerticalTimeline>(std::move(made));
    timeline->resize(100, kHeight);
    timeline->show();
    QApplication::processEvents();
    ASSERT_FALSE(timeline->columns().empty());
    // The tests turn y into seconds by 200, which holds only for a column of 432 px.
    ASSERT_EQ(timeline->columns()[0]->height(), kHeight - 8);
  }

  void hover(QWidget* column, QPointF at) {
    QEnterEvent in(at, column->mapTo(column->window(), at), column->mapToGlobal(at));
    send(column, in);
    QMouseEvent moved(QEvent::MouseMove, at, column->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    send(column, moved);
  }

  // Hovers first, so that the strip knows the pointer's position, then sends press and release;
  // the release lists no button as held.
  void click(QWidget* column, QPointF at) {
    hover(column, at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, column->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      send(column, event);
    }
  }

  // Draws at once, so the painters' parameters can be read on the next line.
  void paint() {
    for (auto* column : timeline->columns()) column->repaint();
    timeline->scale()->repaint();
  }

  core::FakeClock clock;
  // The clock is declared before its scope and the timeline last, so the timeline goes first,
  // while its clock still stands.
  core::ScopedClock useClock{clock};
  std::vector<std::pair<TimelineFile, int>> clicks;
  std::unique_ptr<DeviceVerticalTimeline> timeline;
};

TEST_F(VerticalTimelineView, ANewKeyTakesTheNewHeightAtOnceKeepingZoomAndScroll) {
  show(params({"CAM1"}));
  EXPECT_EQ(timeline->boxKey(), "vtl_2");
  // A reference, so the checks after setParameters() read the live viewport.
  auto& viewport = timeline->state().viewport;
  QWheelEvent wheel(QPointF(10, 200), QPointF(10, 200), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  send(timeline->strip(), wheel);
  const double zoom = viewport.zoom();
  const double scroll = viewport.scroll();
  EXPECT_NEAR(zoom, 1.1, 1e-9);
  // At 1.1 the second 40000 would move from 200 to 220 px, so the scroll becomes 20 px to hold it
  // under the pointer.
  EXPECT_NEAR(viewport.axis().secondAt(200), 200.0 * 200, 1e-6);  // anchored at the pointer's y, no offset

  DeviceVerticalTimelineParams more = params({"CAM1"});
  // One more progress entry is what turns the key from vtl_2 into vtl_3.
  more.deviceHoverProgress["CAM1"] = 36000;
  more.height = 300;
  timeline->setParameters(more);
  EXPECT_EQ(timeline->boxKey(), "vtl_3");
  EXPECT_EQ(timeline->height(), 300);  // at once
  EXPECT_EQ(viewport.zoom(), zoom);
  // The 20 px still fit the smaller strip: 292 px of column at zoom 1.1 leave 29.2 px to scroll.
  EXPECT_EQ(viewport.scroll(), scroll);

  more.height = 400;  // the same key: animated
  timeline->setParameters(more);
  // No time has passed on the clock, so the animation still stands at its start.
  EXPECT_EQ(timeline->height(), 300);
  // Long enough for the height animation to reach its end.
  clock.advance(250ms);
  EXPECT_EQ(timeline->height(), 400);
}

TEST_F(VerticalTimelineView, AWheelBeforeTheFirstLayoutOnlyZooms) {
  // Never shown or resized, so the viewport has no length yet; the zoom can be stored, but there
  // is nothing to scroll or to anchor.
  DeviceVerticalTimeline hidden(params({"CAM1"}));
  QWheelEvent wheel(QPointF(10, 200), QPointF(10, 200), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  send(hidden.strip(), wheel);
  EXPECT_NEAR(hidden.state().viewport.zoom(), 1.1, 1e-9);
  EXPECT_EQ(hidden.state().viewport.scroll(), 0);
  EXPECT_EQ(hidden.state().viewport.maxScroll(), 0);
}

TEST_F(VerticalTimelineView, HoverStaysInItsColumnAndClicksRunOneAtATime) {
  DeviceVerticalTimelineParams two = params({"CAM1", "CAM2"});
  // The progress goes in under a key made from the device and the file, here CAM1's second one.
  // 1.7 is out of range and must arrive in the file as 1.0.
  two.deviceDowloadProgress[verticalTimelineFileKey("CAM1", *(*two.deviceRecordFiles["CAM1"])[1])] = 1.7;
  show(two);
  EXPECT_EQ((*timeline->parameters().deviceRecordFiles.at("CAM1"))[1]->downloadProgress, 1.0);
  auto* first = timeline->columns()[0];
  auto* second = timeline->columns()[1];
  // 216 px is second 43200, the end of the second file.
  hover(first, QPointF(5, 216));
  // The painters are read after a paint, so what is checked is what was last drawn.
  paint();
  EXPECT_TRUE(first->painter()->params().isHovering);
  EXPECT_EQ(first->painter()->params().mousePosition, QPointF(5, 216));
  // Both columns share one state, so the second one must be told that the pointer is not in it.
  EXPECT_FALSE(second->painter()->params().isHovering);
  EXPECT_FALSE(second->painter()->params().mousePosition);

  // A click between the files reports the nearest at the clicked second; a second
  // click while it runs is dropped.
  click(first, QPointF(5, 270));  // 54000 s: 10800 from the noon file, 7200 from the evening one
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].first->startTime, 61200);
  // The second reported is the clicked one, 54000, and is not moved to the start of the chosen
  // file at 61200.
  EXPECT_EQ(clicks[0].second, 54000);
  click(first, QPointF(5, 100));
  EXPECT_EQ(clicks.size(), 1u);
  // Ends the first click's wait, which frees the guard for the same click that was dropped before.
  clock.advance(5s);
  click(first, QPointF(5, 100));
  EXPECT_EQ(clicks.size(), 2u);
  // Ends the second wait too, so no click is running when the pointer leaves.
  clock.advance(5s);

  QEvent leave(QEvent::Leave);
  send(first, leave);
  EXPECT_FALSE(timeline->state()._isHovering);
  EXPECT_FALSE(timeline->state()._hoveringDeviceId);
}

TEST_F(VerticalTimelineView, Screenshot) {
  DeviceVerticalTimelineParams made = params({"CAM1"});
  // At 195 px, inside the second file; the hover progress at 306 px sits on the start of the
  // third.
  made.deviceFocusProgress["CAM1"] = 39000;
  made.deviceHoverProgress["CAM1"] = 61200;
  show(made);
  // 60 px is second 12000, 6 px below the end of the first file.
  hover(timeline->columns()[0], QPointF(5, 60));
  paint();
  EXPECT_FALSE(testsupport::grabWidgetPng(timeline.get(), "device_vertical_timeline").isEmpty());
}

}  // namespace vertical_timeline_view
}  // namespace widgets
