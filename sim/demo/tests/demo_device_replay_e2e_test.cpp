// The device-recording tab as a user meets it in the demo: the front door ticked,
// yesterday picked in the calendar, a click inside its card recording on the timeline
// plays it in the first cell from the clicked second; the recorder unfolded, its gate
// channel ticked and clicked plays in a second cell; the file panel exports a card file
// and a time-line recording to a folder chosen in the folder picker, where ffprobe reads
// them.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <optional>

#include "demo_e2e_fixture.h"
#include "demo_replay_e2e_fixture.h"
#include "picture_change.h"
#include "widget_grab.h"

namespace demo_device_replay {

using namespace demo_e2e;

const QString kFront = QStringLiteral("DEMO-000101-FRONT");
const QString kGarden = QStringLiteral("DEMO-000102-GARDEN");
const QString kNvr = QStringLiteral("DEMO-000105-NVR");
// The front door's card records two minutes at 15 fps every half hour from 08:00 (UTC,
// the camera's zone); the recorder's gate channel two minutes at 09:00 and 10:00.
constexpr int kFrontStart = 8 * 3600, kFps = 15;
constexpr int kCardFileSeconds = 120;  // every demo card file: 1800 frames
constexpr int kAimedSecond = kFrontStart + 60;  // 08:01, the middle of the 08:00 file
constexpr int kGateStart = 9 * 3600;

// One group: the cases share one signed-in client, each leaving the tab as a first visit
// finds it (leaveTheReplayTab).
class DemoDeviceReplayTest : public SharedDemo<DemoReplayEndToEndTest> {
 protected:
  bool leaveForTheNextCase() override { return leaveTheReplayTab(QStringLiteral("local")); }

  // Ticks the camera, picks yesterday, opens its file panel from the row menu and exports
  // the first file into a folder chosen in the folder picker: ffprobe reads H.264 of a
  // card file's length and ffmpeg decodes it without a word. Screenshots "<shot>_…".
  void exportFirstFileOfYesterday(const QString& camera, const QString& shot) {
    ASSERT_GT(openLocalTab().width, 0);
    ASSERT_TRUE(tickDevice(camera)) << "the camera could not be ticked; the client's log ends with:\n" << clientLogTail();
    ASSERT_TRUE(pickYesterday());
    ASSERT_GT(settledWidget(QStringLiteral("localDeviceMenuButton_") + camera, 60000).width, 0);
    QThread::msleep(1000);
    testsupport::grabDisplayWindowPng(window_, shot + QStringLiteral("_rows"));
    // The menu opens once the camera's days said it has recordings.
    TestDisplay::Rect menu;
    ASSERT_TRUE(waitUntil([&] {
      const TestDisplay::Rect button = settledWidget(QStringLiteral("localDeviceMenuButton_") + camera, 3000);
      display_->click(button.x + button.width / 2, button.y + button.height / 2);
      return (menu = settledWidget(QStringLiteral("localDeviceMenu"), 3000)).width > 0;
    }, 60000)) << "the camera's menu did not open; the client's log ends with:\n" << clientLogTail();
    ASSERT_TRUE(display_->click(menu.x + menu.width / 2, menu.y + 16));  // "文件列表"
    ASSERT_GT(settledWidget(QStringLiteral("localReplayFileListPanel")).width, 0) << clientLogTail();
    std::vector<TestDisplay::Rect> exports;
    ASSERT_TRUE(waitUntil([&] { return !(exports = shownInReadingOrder(QStringLiteral("exportButton"))).empty(); }, 20000))
        << "the file panel lists no files; the client's log ends with:\n" << clientLogTail();
    QThread::msleep(800);
    testsupport::grabDisplayWindowPng(window_, shot + QStringLiteral("_file_panel_yesterday"));

    const QString folder = home_.filePath(shot + QStringLiteral("_exports"));  // the case's own
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(display_->click(exports.front().x + exports.front().width / 2, exports.front().y + exports.front().height / 2));
    QThread::msleep(800);
    testsupport::grabDisplayWindowPng(window_, shot + QStringLiteral("_export_clicked"));
    ASSERT_TRUE(clickWidget(QStringLiteral("localExportDirBrowse")))
        << clientLogMatching({"导出", "FilePanel", "export", "Export"});
    ASSERT_TRUE(chooseFolder(folder, shot + QStringLiteral("_export_folder_picker")))
        << "the folder picker did not take the folder";
    QThread::msleep(500);
    testsupport::grabDisplayWindowPng(window_, shot + QStringLiteral("_export_dialog"));
    ASSERT_TRUE(clickWidget(QStringLiteral("alertAction1")));  // "确定"
    QThread::msleep(700);
    testsupport::grabDisplayWindowPng(window_, shot + QStringLiteral("_export_started"));
    const QString exported = exportedFileIn(folder, 90000);
    ASSERT_FALSE(exported.isEmpty()) << "nothing was exported; the client's export lines:\n"
                                     << clientLogMatching({"导出", "FilePanel", "xport", "下载", "download"});
    testsupport::grabDisplayWindowPng(window_, shot + QStringLiteral("_file_panel_exported"));

    const QString streamsInfo = outputOf(
        QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"), exported});
    EXPECT_TRUE(streamsInfo.contains(QLatin1String("codec_name=h264"))) << streamsInfo.toStdString();
    const QString duration = outputOf(QStringLiteral("ffprobe"),
                                      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                       QStringLiteral("format=duration"), QStringLiteral("-of"),
                                       QStringLiteral("default=nw=1:nk=1"), exported});
    std::fprintf(stderr, "exported %s: %s s\n", qPrintable(exported), qPrintable(duration.trimmed()));
    EXPECT_NEAR(duration.trimmed().toDouble(), kCardFileSeconds, 2.0) << duration.toStdString();
    EXPECT_EQ(outputOf(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                                                  exported, QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")}),
              QString());
    EXPECT_EQ(client_->state(), QProcess::Running);
  }
  // Starts the demo, signs in and clicks "本地回放": the device list's place.
  TestDisplay::Rect openLocalTab() {
    window_ = startDemo();
    if (window_ == 0u) return {};
    const TestDisplay::Rect home = signIn(window_);
    EXPECT_GT(home.width, kLoginWidth);
    return showLocalTab();
  }
};

// The front door's card recording of yesterday plays from the clicked second, the
// recorder's gate channel beside it.
TEST_F(DemoDeviceReplayTest, ACardRecordingAndAnNvrChannelPlayFromTheClickedSecond) {
  const TestDisplay::Rect list = openLocalTab();
  ASSERT_GT(list.width, 0);
  ASSERT_TRUE(tickDevice(kFront)) << "the front door could not be ticked; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(800);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_local_front_door_ticked"));

  ASSERT_TRUE(pickYesterday());

  // The front door's row, zoomed in as far as it goes around 08:01.
  TestDisplay::Rect row = loadedRow(kFront);
  ASSERT_GT(row.width, 0) << clientLogTail();
  const int aimY = row.y + row.height / 2;
  const std::optional<ZoomedBar> zoomed =
      zoomedBar(row, kAimedSecond, 1800, list, QStringLiteral("demo_local_timeline_zoomed"));
  ASSERT_TRUE(zoomed) << "the front door's row never showed the 08:00 and 08:30 files at the tenfold zoom";
  // The click goes to the 08:00 bar's middle, 08:01 give or take half a pixel (about 5 s).
  const int clickX = zoomed->x;
  const double pixelsPerSecond = zoomed->pixelsPerSecond;

  const TestDisplay::Rect grid = shownWidget(QStringLiteral("localGrid"));
  ASSERT_GT(grid.width, 0);
  const size_t asked = commandsOf(kFront, "livestream.cgi?streamid=5&").size();
  ASSERT_TRUE(display_->click(clickX, aimY));
  display_->pointTo(list.x + list.width / 2, list.y + 10);

  // The camera is asked for the card's frame of the clicked second: a whole second's
  // frame, within the half pixel of the click.
  std::vector<std::string> streams;
  EXPECT_TRUE(waitUntil([&] { return (streams = commandsOf(kFront, "livestream.cgi?streamid=5&")).size() > asked; },
                        20000))
      << "camsim was not asked for the recording; the client's log ends with:\n" << clientLogTail();
  if (streams.size() > asked) {
    const std::string& sent = streams.back();
    const size_t at = sent.find("&framenum=");
    ASSERT_NE(at, std::string::npos) << sent;
    const int frame = std::stoi(sent.substr(at + 10));
    EXPECT_EQ(frame % kFps, 0) << sent;
    EXPECT_NEAR(frame, (kAimedSecond - kFrontStart) * kFps, 0.6 / pixelsPerSecond * kFps) << sent;
  }
  EXPECT_TRUE(cellMoves(cellOf(grid, 0), QStringLiteral("demo_local_front_cell"), 20000))
      << "the first cell shows no moving picture; the client's log ends with:\n" << clientLogTail();

  // The marker starts at the clicked second and moves on (at the tenfold zoom about
  // 0.1 px a second).
  std::optional<double> marker;
  EXPECT_TRUE(waitUntil([&] {
    marker = playMarkerX(shotOf(row, QStringLiteral("demo_local_timeline_marker")));
    return marker && std::abs(*marker - (clickX - row.x)) <= 3;
  }, 5000)) << "the marker is at " << marker.value_or(-1) << ", the click at " << clickX - row.x;
  const std::optional<double> markerAtStart = marker;
  QElapsedTimer sinceStart;
  sinceStart.start();
  ASSERT_TRUE(markerAtStart.has_value());

  // 20 s after the start, well before the file's end 60 s after 08:01 (then the next
  // file plays, half an hour to the right).
  QThread::msleep(std::max<qint64>(0, 20000 - sinceStart.elapsed()));
  const std::optional<double> markerLater = playMarkerX(shotOf(row, QStringLiteral("demo_local_timeline_marker_later")));
  const double expectedMove = sinceStart.elapsed() / 1000.0 * pixelsPerSecond;
  ASSERT_TRUE(markerLater.has_value());
  EXPECT_GT(*markerLater - *markerAtStart, expectedMove * 0.5) << "the front door's position did not move";
  EXPECT_LT(*markerLater - *markerAtStart, expectedMove * 2.0 + 1.0);

  // The recorder unfolded, its first channel ticked: the gate, with its own row.
  const QString gateKey = unfoldedFirstChannel(kNvr);
  ASSERT_FALSE(gateKey.isEmpty()) << "the recorder shows no channel rows; the client's log ends with:\n"
                                  << clientLogTail();
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_local_recorder_unfolded"));
  ASSERT_TRUE(tickChannel(gateKey))
      << "the gate channel (" << gateKey.toStdString() << ") could not be ticked; the client's log ends with:\n"
      << clientLogTail();

  const TestDisplay::Rect gateRow = loadedRow(gateKey);
  ASSERT_GT(gateRow.width, 0) << clientLogTail();
  row = settledWidget(QStringLiteral("deviceTimelineRow_") + kFront);
  // 09:01, an hour right of the front door's 08:01.
  const int gateAimX = clickX + int((kGateStart + 60 - kAimedSecond) * pixelsPerSecond);
  display_->pointTo(list.x + list.width / 2, list.y + 10);
  QThread::msleep(300);
  const std::optional<int> gateBar =
      barNear(shotOf(gateRow, QStringLiteral("demo_local_gate_row")), gateAimX - gateRow.x);
  ASSERT_TRUE(gateBar.has_value()) << "no recording on the gate's row";
  const size_t starts = commandsOf(kNvr, "\"pb_start\"").size();
  ASSERT_TRUE(display_->click(gateRow.x + *gateBar, gateRow.y + gateRow.height / 2));
  display_->pointTo(list.x + list.width / 2, list.y + 10);
  std::vector<std::string> pbStarts;
  EXPECT_TRUE(waitUntil([&] { return (pbStarts = commandsOf(kNvr, "\"pb_start\"")).size() > starts; }, 20000))
      << "the recorder was not asked to play; the client's log ends with:\n" << clientLogTail();
  if (pbStarts.size() > starts) {
    const auto body = nlohmann::json::parse(pbStarts.back(), nullptr, false);
    EXPECT_TRUE(body.is_object() && body["pb_start"].value("chns", uint64_t{0}) == 1u) << pbStarts.back();
  }
  EXPECT_TRUE(cellMoves(cellOf(grid, 1), QStringLiteral("demo_local_gate_cell"), 20000))
      << "the second cell shows no moving picture; the client's log ends with:\n" << clientLogTail();
  EXPECT_TRUE(cellMoves(cellOf(grid, 0), QStringLiteral("demo_local_front_cell_beside"), 10000))
      << "the front door stopped when the gate started";
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_local_camera_and_channel_playing"));


  EXPECT_EQ(client_->state(), QProcess::Running);
}

// The pan-tilt camera's file panel (a card without a time line: files go whole) exports
// yesterday's first file.
TEST_F(DemoDeviceReplayTest, TheFilePanelExportsAWholeCardFileThatFfprobeReads) {
  exportFirstFileOfYesterday(kGarden, QStringLiteral("demo_local"));
}

// The front door's card has a time line: its export goes through the fast-play list and
// the frames the camera streams for it, up to the end marker.
TEST_F(DemoDeviceReplayTest, TheFilePanelExportsATimelineRecordingThatFfprobeReads) {
  exportFirstFileOfYesterday(kFront, QStringLiteral("demo_local_timeline"));
  EXPECT_FALSE(commandsOf(kFront, "record_fastplay.cgi?ctrl=1&playlist=").empty());
}

}  // namespace demo_device_replay
