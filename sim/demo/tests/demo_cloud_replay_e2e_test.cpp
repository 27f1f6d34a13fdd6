// The cloud playback tab as a user meets it in the demo: the front door ticked, yesterday
// picked in the calendar, a click inside its recording on the timeline plays it in the
// first cell from the clicked second, and the file panel exports it to a folder chosen in
// the folder picker, where ffprobe reads it.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <optional>

#include "demo_e2e_fixture.h"
#include "demo_replay_e2e_fixture.h"
#include "picture_change.h"
#include "widget_grab.h"

namespace {

using namespace demo_e2e;

const QString kFront = QStringLiteral("DEMO-000101-FRONT");
const QString kGarden = QStringLiteral("DEMO-000102-GARDEN");
// Yesterday's recording of the front door in the demo's cloud: 10:00:00 to 10:04:00, in
// two segments of two minutes that play and export as one file.
constexpr int kRecordingStart = 36000, kRecordingEnd = 36240;
constexpr int kAimedSecond = 36060;

// One group: the cases share one signed-in client, each leaving the tab as a first visit
// finds it (leaveTheReplayTab).
class DemoCloudReplayTest : public SharedDemo<DemoReplayEndToEndTest> {
 protected:
  bool leaveForTheNextCase() override { return leaveTheReplayTab(QStringLiteral("cloud")); }

  // Ticks a device in the cloud list (enabled once its summary said it has recordings);
  // true once `selected` rows show their colour dot.
  bool tick(const QString& device, size_t selected) {
    const TestDisplay::Rect check = settledWidget(checkOf(device));
    if (check.width <= 0) return false;
    const bool ticked = waitUntil([&] {
      display_->click(check.x + check.width / 2, check.y + check.height / 2);
      return waitUntil([&] { return shownInReadingOrder(kColourDot).size() >= selected; }, 2000);
    }, 30000);
    if (ticked) ticked_.push_back({checkOf(device), kColourDot});
    return ticked;
  }
  static QString checkOf(const QString& device) { return QStringLiteral("cloudDeviceCheck_") + device; }
  const QString kColourDot = QStringLiteral("cloudDeviceColourDot");

  // The device's row menu, then its first item "文件列表": true once the file panel shows.
  bool openFilePanel(const QString& device) {
    const TestDisplay::Rect menuButton = settledWidget(QStringLiteral("cloudDeviceMenuButton_") + device);
    if (menuButton.width <= 0 ||
        !display_->click(menuButton.x + menuButton.width / 2, menuButton.y + menuButton.height / 2))
      return false;
    const TestDisplay::Rect menu = settledWidget(QStringLiteral("cloudDeviceMenu"));
    return menu.width > 0 && display_->click(menu.x + menu.width / 2, menu.y + 16) &&
           settledWidget(QStringLiteral("cloudFileListPanel")).width > 0;
  }

  // cloudsim's log as entries, in the order they came.
  std::vector<QJsonObject> cloudEntries() const {
    std::vector<QJsonObject> entries;
    for (const QByteArray& line : cloudRequests().split('\n'))
      if (const QJsonDocument entry = QJsonDocument::fromJson(line); entry.isObject()) entries.push_back(entry.object());
    return entries;
  }

  // The key of the first recording fetched after the front door's file address was
  // asked for; empty when there is none.
  QString recordingFetchedAfterTheAddress() const {
    bool asked = false;
    for (const QJsonObject& entry : cloudEntries()) {
      const QString path = entry.value(QLatin1String("path")).toString();
      if (path == QLatin1String("/cloudarea/D004/file/url")) asked = true;
      if (asked && entry.value(QLatin1String("method")).toString() == QLatin1String("GET") &&
          path.startsWith(QLatin1String("/recordings/")))
        return path.mid(12);
    }
    return {};
  }
};

TEST_F(DemoCloudReplayTest, ATimelineClickPlaysYesterdaysRecordingAndTheFilePanelExportsIt) {
  const TestDisplay::Rect list = openCloudTab();
  ASSERT_GT(list.width, 0);

  // The front door's tick is enabled once its summary said it has recordings ("有录像").
  const TestDisplay::Rect check = settledWidget(checkOf(kFront));
  ASSERT_GT(check.width, 0);
  const bool selected = waitUntil([&] {
    display_->click(check.x + check.width / 2, check.y + check.height / 2);
    return shownWidget(kColourDot, 2000).width > 0;
  }, 30000);
  if (selected) ticked_.push_back({checkOf(kFront), kColourDot});
  ASSERT_TRUE(selected) << "the front door could not be ticked; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(800);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_cloud_front_door_ticked"));

  // Yesterday in the calendar (a month back when today is the first).
  ASSERT_TRUE(clickWidget(QStringLiteral("cloudCalendarOpen")));
  const QString yesterday = QStringLiteral("calendarDay_") + QDate::currentDate().addDays(-1).toString(Qt::ISODate);
  if (QDate::currentDate().day() == 1) {
    ASSERT_TRUE(clickWidget(QStringLiteral("calendarPrevious")));
  }
  const TestDisplay::Rect day = settledWidget(yesterday);
  ASSERT_GT(day.width, 0) << "the calendar shows no " << yesterday.toStdString();
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_cloud_calendar_yesterday_marked"));
  ASSERT_TRUE(display_->click(day.x + day.width / 2, day.y + day.height / 2));

  // The front door's row on the timeline, zoomed in as far as it goes around 10:01.
  const QString rowName = QStringLiteral("deviceTimelineRow_") + kFront;
  TestDisplay::Rect row;
  ASSERT_TRUE(waitUntil([&] {
    row = settledWidget(rowName, 3000);
    return row.width > 0 && row.height > 20;  // a loading row is replaced by the day's
  }, 20000)) << clientLogTail();
  QThread::msleep(1500);
  row = settledWidget(rowName);
  ASSERT_GT(row.width, 0);
  const int aimX = row.x + int(double(kAimedSecond) * row.width / 86400.0);
  const int aimY = row.y + row.height / 2;
  ASSERT_TRUE(display_->scroll(aimX, aimY, -95));  // 0.1 a notch, up to ten times
  QThread::msleep(1000);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_cloud_timeline_zoomed"));

  const TestDisplay::Rect grid = shownWidget(QStringLiteral("cloudGrid"));
  ASSERT_GT(grid.width, 0);
  // The first cell of the 2x2 grid, inside its border and its bars.
  const TestDisplay::Rect cell{grid.x + 8, grid.y + 30, grid.width / 2 - 16, grid.height / 2 - 60};
  ASSERT_TRUE(display_->click(aimX, aimY));
  display_->pointTo(list.x + list.width / 2, list.y + 10);  // off the timeline: no hover line

  // cloudsim was asked for the file's address, then the recording was fetched.
  QString key;
  EXPECT_TRUE(waitUntil([&] { return !(key = recordingFetchedAfterTheAddress()).isEmpty(); }, 20000))
      << "no recording fetched after /cloudarea/D004/file/url; the client's log ends with:\n" << clientLogTail();
  EXPECT_TRUE(key.startsWith(QLatin1String("front-yesterday-"))) << key.toStdString();

  // Cell 1 shows the recording: two pictures 0.3 s apart differ.
  QImage first, second;
  const bool moving = waitUntil([&] {
    first = shotOf(cell, QStringLiteral("demo_cloud_cell_playing"));
    QThread::msleep(300);
    second = shotOf(cell, QStringLiteral("demo_cloud_cell_playing_later"));
    return demo_e2e::stillCells(first, second, {QRect(0, 0, cell.width, cell.height)}).empty();
  }, 20000);
  EXPECT_TRUE(moving) << "the first cell shows no moving picture; the client's log ends with:\n" << clientLogTail();

  // A click on a recording not loaded yet starts it at its beginning; once loaded, a
  // click plays from the clicked second. The marker then moves on with the playing (at
  // the tenfold zoom, about 0.12 px a second; 1 px is about 9 s).
  const double pixelsPerSecond = row.width * 10.0 / 86400.0;
  const double startX = (aimX - row.x) - (kAimedSecond - kRecordingStart) * pixelsPerSecond;
  std::optional<double> marker = playMarkerX(shotOf(row, QStringLiteral("demo_cloud_timeline_marker_first_click")));
  ASSERT_TRUE(marker.has_value()) << "no position marker on the timeline";
  EXPECT_NEAR(*marker, startX, 4);
  QThread::msleep(2000);  // the recording loads (a few hundred milliseconds)
  ASSERT_TRUE(display_->click(aimX, aimY));
  display_->pointTo(list.x + list.width / 2, list.y + 10);
  EXPECT_TRUE(waitUntil([&] {
    marker = playMarkerX(shotOf(row, QStringLiteral("demo_cloud_timeline_marker")));
    return marker && std::abs(*marker - (aimX - row.x)) <= 3;
  }, 5000)) << "the marker is at " << marker.value_or(-1) << ", the click at " << aimX - row.x;
  const std::optional<double> markerAtStart = marker;
  ASSERT_TRUE(markerAtStart.has_value());
  QThread::msleep(20000);
  const std::optional<double> markerLater = playMarkerX(shotOf(row, QStringLiteral("demo_cloud_timeline_marker_later")));
  ASSERT_TRUE(markerLater.has_value());
  EXPECT_GT(*markerLater - *markerAtStart, 1.2) << "the timeline's position did not move";
  EXPECT_LT(*markerLater - *markerAtStart, 4.0);
  // As at the start, a loaded machine may show no new picture within one 300 ms pair.
  const bool stillPlaying = waitUntil([&] {
    const QImage earlier = shotOf(cell, QStringLiteral("demo_cloud_cell_after_second_click"));
    QThread::msleep(300);
    const QImage later = shotOf(cell, QStringLiteral("demo_cloud_cell_after_second_click_later"));
    return demo_e2e::stillCells(earlier, later, {QRect(0, 0, cell.width, cell.height)}).empty();
  }, 5000);
  EXPECT_TRUE(stillPlaying) << "the first cell stopped after the second click";

  // The file panel exports the day's recording to a folder chosen in the picker.
  ASSERT_TRUE(openFilePanel(kFront)) << clientLogTail();
  std::vector<TestDisplay::Rect> exports;
  ASSERT_TRUE(waitUntil([&] { return !(exports = shownInReadingOrder(QStringLiteral("exportButton"))).empty(); }, 15000))
      << "the file panel lists no files; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(800);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_cloud_file_panel_yesterday"));

  // ffprobe reads H.264 of the recording's length; ffmpeg decodes it without a word.
  const auto checkExport = [&](const QString& exported) {
    const QString streams = outputOf(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                                 QStringLiteral("-show_streams"), exported});
    EXPECT_TRUE(streams.contains(QLatin1String("codec_name=h264"))) << streams.toStdString();
    const QString duration = outputOf(QStringLiteral("ffprobe"),
                                      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                       QStringLiteral("format=duration"), QStringLiteral("-of"),
                                       QStringLiteral("default=nw=1:nk=1"), exported});
    std::fprintf(stderr, "exported %s: %s s\n", qPrintable(exported), qPrintable(duration.trimmed()));
    EXPECT_NEAR(duration.trimmed().toDouble(), kRecordingEnd - kRecordingStart, 1.0) << duration.toStdString();
    EXPECT_EQ(outputOf(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                                                  exported, QStringLiteral("-f"), QStringLiteral("null"),
                                                  QStringLiteral("-")}),
              QString());
  };
  const auto clickExport = [&] {
    return display_->click(exports.front().x + exports.front().width / 2, exports.front().y + exports.front().height / 2);
  };

  const QString folder = home_.filePath(QStringLiteral("exports"));
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(clickExport());
  ASSERT_TRUE(clickWidget(QStringLiteral("cloudExportDirBrowse"))) << clientLogTail();
  ASSERT_TRUE(chooseFolder(folder, QStringLiteral("demo_cloud_export_folder_picker"))) << "the folder picker did not take the folder";
  QThread::msleep(500);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_cloud_export_dialog"));
  ASSERT_TRUE(clickWidget(QStringLiteral("alertAction1")));  // "确定"
  const QString exported = exportedFileIn(folder, 60000);
  ASSERT_FALSE(exported.isEmpty()) << "nothing was exported; the client's log ends with:\n" << clientLogTail();
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_cloud_file_panel_exported"));
  checkExport(exported);

  // Again into a folder of a non-ASCII name, the one folder in the last one (where the
  // picker opens): its row clicked (the display types ASCII only), then "选择".
  const QString wide = folder + QStringLiteral("/导出 录像");
  ASSERT_TRUE(QDir().mkpath(wide));
  ASSERT_TRUE(clickExport());
  ASSERT_TRUE(clickWidget(QStringLiteral("cloudExportDirBrowse"))) << clientLogTail();
  ASSERT_TRUE(chooseFolderRow(0, QStringLiteral("demo_cloud_export_folder_picker_row"))) << "the folder picker did not take the folder";
  QThread::msleep(500);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_cloud_export_dialog_non_ascii"));
  ASSERT_TRUE(clickWidget(QStringLiteral("alertAction1")));
  const QString exportedWide = exportedFileIn(wide, 60000);
  ASSERT_FALSE(exportedWide.isEmpty()) << "nothing was exported; the client's log ends with:\n" << clientLogTail();
  checkExport(exportedWide);
  EXPECT_EQ(client_->state(), QProcess::Running);
}

// Two devices play yesterday's recordings beside each other, and the calendar marks the
// days with recordings in the cloud and, once the file panel cached one, the day with both.
TEST_F(DemoCloudReplayTest, TwoDevicesPlayBesideEachOtherAndTheCalendarMarksCloudAndCachedDays) {
  const TestDisplay::Rect list = openCloudTab();
  ASSERT_GT(list.width, 0);
  ASSERT_TRUE(tick(kFront, 1)) << "the front door could not be ticked; the client's log ends with:\n" << clientLogTail();
  ASSERT_TRUE(tick(kGarden, 2)) << "the garden camera could not be ticked; the client's log ends with:\n"
                                << clientLogTail();

  // The calendar: the front door's three cloud days and the garden camera's yesterday.
  ASSERT_TRUE(clickWidget(QStringLiteral("cloudCalendarOpen")));
  const QDate today = QDate::currentDate();
  if (today.day() == 1) {
    ASSERT_TRUE(clickWidget(QStringLiteral("calendarPrevious")));
  }
  const TestDisplay::Rect day = settledWidget(QStringLiteral("calendarDay_") + today.addDays(-1).toString(Qt::ISODate));
  ASSERT_GT(day.width, 0);
  QThread::msleep(500);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_cloud_calendar_marks_cloud"));
  ASSERT_TRUE(display_->click(day.x + day.width / 2, day.y + day.height / 2));

  // Both rows of the day, zoomed in around 10:01 (the zoom is the timeline's).
  TestDisplay::Rect front, garden;
  ASSERT_TRUE(waitUntil([&] {
    front = settledWidget(QStringLiteral("deviceTimelineRow_") + kFront, 3000);
    garden = settledWidget(QStringLiteral("deviceTimelineRow_") + kGarden, 3000);
    return front.height > 20 && garden.height > 20;
  }, 20000)) << clientLogTail();
  QThread::msleep(1500);
  front = settledWidget(QStringLiteral("deviceTimelineRow_") + kFront);
  const int aimX = front.x + int(double(kAimedSecond) * front.width / 86400.0);
  ASSERT_TRUE(display_->scroll(aimX, front.y + front.height / 2, -95));
  QThread::msleep(1000);
  garden = settledWidget(QStringLiteral("deviceTimelineRow_") + kGarden);
  ASSERT_GT(garden.width, 0);

  const TestDisplay::Rect grid = shownWidget(QStringLiteral("cloudGrid"));
  ASSERT_GT(grid.width, 0);
  ASSERT_TRUE(display_->click(aimX, front.y + front.height / 2));
  display_->pointTo(list.x + list.width / 2, list.y + 10);
  EXPECT_TRUE(cellMoves(cellOf(grid, 0), QStringLiteral("demo_cloud_front_cell"), 20000))
      << "the front door's cell shows no moving picture; the client's log ends with:\n" << clientLogTail();
  ASSERT_TRUE(display_->click(aimX, garden.y + garden.height / 2));
  display_->pointTo(list.x + list.width / 2, list.y + 10);
  EXPECT_TRUE(cellMoves(cellOf(grid, 1), QStringLiteral("demo_cloud_garden_cell"), 20000))
      << "the garden camera's cell shows no moving picture; the client's log ends with:\n" << clientLogTail();
  EXPECT_TRUE(cellMoves(cellOf(grid, 0), QStringLiteral("demo_cloud_front_cell_beside"), 10000))
      << "the front door stopped when the garden camera started";
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_cloud_two_devices_playing"));

  // The front door's file panel caches yesterday's recording.
  ASSERT_TRUE(openFilePanel(kFront)) << clientLogTail();
  std::vector<TestDisplay::Rect> caches;
  ASSERT_TRUE(waitUntil([&] { return !(caches = shownInReadingOrder(QStringLiteral("cacheButton"))).empty(); }, 15000))
      << "the file panel lists no files; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(800);
  ASSERT_TRUE(display_->click(caches.front().x + caches.front().width / 2, caches.front().y + caches.front().height / 2));
  // The cached copy lands in the device's folder of the day.
  const QString dayFolder = QStringLiteral("/") + kFront + QStringLiteral("/") + today.addDays(-1).toString("yyyyMMdd") +
                            QStringLiteral("/");
  QString cached;
  EXPECT_TRUE(waitUntil([&] {
    for (QDirIterator it(home_.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
      const QFileInfo file(it.next());
      if (file.absoluteFilePath().contains(dayFolder) && file.size() > 0) cached = file.absoluteFilePath();
    }
    return !cached.isEmpty();
  }, 30000)) << "nothing cached; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(2000);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_cloud_file_panel_cached"));
  ASSERT_TRUE(clickWidget(QStringLiteral("cloudFileListCollapse")));
  // The marks follow the cache at the tab's next openings: the first scans the cached
  // days, the next reads the scan.
  for (int opening = 0; opening < 2; ++opening) {
    QThread::msleep(1500);
    ASSERT_TRUE(clickWidget(QStringLiteral("tab0")));
    QThread::msleep(1500);
    ASSERT_TRUE(clickWidget(QStringLiteral("tab2")));
  }
  QThread::msleep(1500);
  ASSERT_TRUE(clickWidget(QStringLiteral("cloudCalendarOpen")));
  if (today.day() == 1) {
    ASSERT_TRUE(clickWidget(QStringLiteral("calendarPrevious")));
  }
  ASSERT_GT(settledWidget(QStringLiteral("calendarDay_") + today.addDays(-1).toString(Qt::ISODate)).width, 0);
  QThread::msleep(500);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_cloud_calendar_marks_cached"));
  EXPECT_EQ(client_->state(), QProcess::Running);
}

}  // namespace
