// The live page's nine cells playing while camsim's links fail as a home network's do:
// the whole simulator's link stalled (connections open, nothing answered), one camera's
// link stalled, one camera dropped as a reboot drops it, and the whole simulator
// dropped as a router restart does. Meanwhile the broken cells show that they reconnect
// and the device rows still say they are watched; once the devices are back every cell
// plays again without a click. On the device-recording tab, replays of a card file, a
// time line and a recorder's channel break when their devices' links fail: the page
// says so and a new start plays them again. The client's recovery times, the faults
// and the bound are scaled by one quarter (kScale): the same rules in the same order
// of events.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "demo_e2e_fixture.h"
#include "demo_live_e2e_fixture.h"
#include "demo_replay_e2e_fixture.h"
#include "shown_texts.h"

namespace demo_link_faults {

using namespace demo_e2e;

// Every duration of a link's recovery at a quarter of its real length.
constexpr double kScale = 0.25;
constexpr int scaled(int realMs) { return static_cast<int>(realMs * kScale); }

// The client's durations of a link's recovery, each its real length scaled.
QString scaledDurations() {
  static constexpr std::pair<const char*, int> kRealMs[] = {
      {"linkAttemptMs", 20000},          {"linkWaitMs", 10000},
      {"linkLivenessAnswerMs", 5000},    {"sessionReconnectDelayMs", 1000},
      {"wakeupRepeatMs", 3000},          {"p2pConnectTimeoutMs", 15000},
      {"p2pLoginTimeoutMs", 15000},      {"p2pQueryTimeoutMs", 5000},
      {"liveStallMs", 10000},            {"replayTalkStallMs", 10000},
      {"liveReconnectFirstWaitMs", 1000}, {"liveReconnectLongestWaitMs", 8000},
      {"liveRestartReleaseCheckMs", 100}, {"liveRestartSettleMs", 200},
      {"nvrWaitingCheckMs", 1000},       {"nvrWaitingRetryMs", 3000},
  };
  nlohmann::json client = nlohmann::json::object();
  for (const auto& [name, realMs] : kRealMs) client[name] = scaled(realMs);
  return QString::fromStdString(nlohmann::json{{"client", client}}.dump());
}

// Each cell plays again within this long of its device's return: a connect attempt
// that started while the link was stalled takes the answer its held session request
// gets on the return, and a device that was off the link is tried again after at most
// the longest back-off, 8 s (the seconds each case took are its property).
constexpr int kBackWithinMs = scaled(20000);
// How long the client's log file may hold a line back.
constexpr int kLogHeldBackMs = 30000;

constexpr const char* kFrontDoor = "DEMO-000101-FRONT";
constexpr const char* kGarden = "DEMO-000102-GARDEN";
constexpr const char* kRecorder = "DEMO-000105-NVR";
// The cells play all gives the recorder's channels: all eight, four of them on page 1.
constexpr int kRecorderCells = 8;
// The cards of the front door (a time line) and the pan-tilt camera (whole files) send
// at this many KiB a second, about twice what their recordings play at: a replay's
// bytes are still coming tens of seconds after its start, as a camera's upload limit
// makes them.
constexpr int kCardKibPerSecond = 24;

class DemoLinkFaultTest : public SharedDemo<ReplayEndToEnd<DemoLiveTest>> {
 protected:
  void SetUp() override {
    DemoLiveTest::SetUp();
    extraEnvironment_.emplace_back(QStringLiteral("CORVANE_DEMO_DURATIONS"), scaledDurations());
    ASSERT_NO_FATAL_FAILURE(useSlowCards());
  }
  // A fault a failed case left behind would hold the next case's devices.
  void TearDown() override {
    if (client_)
      for (const char* device : {"*", kFrontDoor, kGarden, kRecorder})
        (void)camsimControl({{"cmd", "stall_link"}, {"device", device}, {"state", "resume"}});
    DemoLiveTest::TearDown();
  }

  // The demo's fixtures with the two cameras' cards sending at kCardKibPerSecond.
  void useSlowCards() {
    const QString to = home_.filePath(QStringLiteral("fixtures"));
    if (QFileInfo::exists(to)) return;
    const QDir from(QFileInfo(QStringLiteral(DEMO_CLOUD_FIXTURE)).dir());
    ASSERT_TRUE(QDir().mkpath(to));
    ASSERT_TRUE(QFile::copy(from.filePath(QStringLiteral("demo-cloud.json")), to + QStringLiteral("/demo-cloud.json")));
    QFile in(from.filePath(QStringLiteral("demo-camsim.json")));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    nlohmann::json cameras = nlohmann::json::parse(in.readAll().toStdString(), nullptr, false);
    ASSERT_TRUE(cameras.is_object());
    for (auto& device : cameras["devices"])
      if (const std::string id = device.value("id", ""); id == kFrontDoor || id == kGarden)
        device["card"]["download_kib_per_s"] = kCardKibPerSecond;
    QFile out(to + QStringLiteral("/demo-camsim.json"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(QByteArray::fromStdString(cameras.dump(1))) > 0);
    extraEnvironment_.emplace_back(QStringLiteral("CORVANE_DEMO_FIXTURES"), to);
  }

  // How many device rows of the list say they are watched.
  int watchedRows() const {
    QFile file(textsPath());
    if (!file.open(QIODevice::ReadOnly)) return -1;
    int watched = 0;
    for (const ShownText& shown : parseShownTexts(file.readAll()))
      if (shown.text == QStringLiteral("观看中") || shown.text == QLatin1String("Watching")) ++watched;
    return watched;
  }

  // Every camera cell moving, with the rows watched counted once it does.
  void allCellsPlaying(const QString& shot) {
    ASSERT_NO_FATAL_FAILURE(playAllOnFirstPage());
    const std::vector<int> still = stillCameraCells(25000, shot);
    ASSERT_TRUE(still.empty()) << stillMessage(still);
    ASSERT_TRUE(waitUntil([&] { return (watchedRows_ = watchedRows()) > 0; }, 5000)) << "no row says it is watched";
  }

  // The cells the client last logged as showing the reconnecting state, since the
  // case's start ("-": none); empty when it logged none.
  std::string reconnectingCells() const {
    static constexpr std::string_view kShown = "直播重连中的画面 cells=";
    std::string cells;
    for (const std::string& line : clientLogLines())
      if (const size_t at = line.find(kShown); at != std::string::npos) cells = line.substr(at + kShown.size());
    return cells.substr(0, cells.find_first_of(" \r\n"));
  }

  // The most cells the client logged as reconnecting at once since the case's start.
  int mostCellsReconnecting() const {
    static constexpr std::string_view kShown = "直播重连中的画面 cells=";
    int most = 0;
    for (const std::string& line : clientLogLines()) {
      const size_t at = line.find(kShown);
      if (at == std::string::npos || line.compare(at + kShown.size(), 1, "-") == 0) continue;
      const size_t from = at + kShown.size(), end = line.find_first_of(" \r\n", from);
      const std::string cells = line.substr(from, end == std::string::npos ? std::string::npos : end - from);
      most = std::max(most, int(std::count(cells.begin(), cells.end(), ',')) + 1);
    }
    return most;
  }

  // During a fault of `faultMs`: a broken cell shows that it reconnects, and the rows
  // watched stay watched.
  void duringTheFault(int faultMs) {
    QElapsedTimer fault;
    fault.start();
    bool reconnectingShown = false;
    int fewestWatched = watchedRows_;
    while (fault.elapsed() < faultMs) {
      const std::string cells = reconnectingCells();
      reconnectingShown = reconnectingShown || (!cells.empty() && cells != "-");
      fewestWatched = std::min(fewestWatched, watchedRows());
      QThread::msleep(250);
    }
    EXPECT_TRUE(reconnectingShown) << "no cell showed that it reconnects; the client's log:\n"
                                   << clientLogMatching({"直播重连", "onLivePlayStalled", "livePlayBreakDown"});
    EXPECT_EQ(fewestWatched, watchedRows_) << "a row stopped saying it is watched";
  }

  // Once the devices are back: no cell left reconnecting and every cell moving (a
  // reconnecting cell's spinner moves too) within the bound, without a click. The
  // client logs when no cell is left reconnecting; its log file may hold the line back
  // for seconds (the file is written in blocks), so the time is the line's own, from the
  // return. Records the seconds and each device's attempts and longest attempt.
  void backWithoutAClick(const QString& shot) {
    const QDateTime returned = QDateTime::currentDateTime();
    std::optional<QDateTime> noneReconnecting;
    waitUntil([&] { return (noneReconnecting = noneReconnectingSince(returned)).has_value(); },
              kBackWithinMs + kLogHeldBackMs);
    const std::vector<int> still = stillCameraCells(kBackWithinMs, shot);
    const qint64 took = noneReconnecting ? returned.msecsTo(*noneReconnecting) : -1;
    EXPECT_TRUE(noneReconnecting && took < kBackWithinMs)
        << "cells still reconnecting " << kBackWithinMs << " ms after the return (" << took << " ms): "
        << reconnectingCells() << "; the client's log:\n"
        << clientLogMatching({"直播重连", "直播设备恢复画面", "onLivePlayStalled"});
    EXPECT_TRUE(still.empty()) << stillMessage(still);
    RecordProperty("seconds_to_every_cell_moving", std::to_string(double(took) / 1000));
    std::string recoveries;
    for (const std::string& line : clientLogLines())
      if (const size_t at = line.find("直播设备恢复画面 "); at != std::string::npos)
        recoveries += line.substr(at) + "; ";
    RecordProperty("recoveries", recoveries);
    std::fprintf(stderr, "%s: every cell playing %.2f s after the return; %s\n",
                 ::testing::UnitTest::GetInstance()->current_test_info()->name(), double(took) / 1000,
                 recoveries.c_str());
    EXPECT_EQ(watchedRows(), watchedRows_) << "a row stopped saying it is watched";
  }

  // When the client, since `since`, last logged that no cell reconnects, with no cell
  // reconnecting logged after it; none while a cell still reconnects.
  std::optional<QDateTime> noneReconnectingSince(const QDateTime& since) const {
    static constexpr std::string_view kShown = "直播重连中的画面 cells=";
    std::optional<QDateTime> none;
    for (const std::string& line : clientLogLines()) {
      const size_t at = line.find(kShown);
      if (at == std::string::npos) continue;
      const QDateTime when = QDateTime::fromString(QString::fromStdString(line.substr(0, 23)),
                                                   QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
      if (line.compare(at + kShown.size(), 1, "-") != 0) none.reset();
      else if (when.isValid() && when >= since.addMSecs(-1000)) none = when;
    }
    return none;
  }

  bool fault(const nlohmann::json& line) {
    const bool sent = camsimControl(line);
    EXPECT_TRUE(sent) << line.dump();
    return sent;
  }

  // The texts the client shows now.
  std::vector<ShownText> shownTexts() const {
    QFile file(textsPath());
    return file.open(QIODevice::ReadOnly) ? parseShownTexts(file.readAll()) : std::vector<ShownText>{};
  }

  // A click on the middle of a recording's bar on a timeline row, at `second` of the
  // day (the rows share the zoom of `zoomed`, whose bar is at `zoomedSecond`); false
  // without a bar there. The pointer then rests on `away`.
  bool clickBarAt(const QString& rowKey, int second, const ZoomedBar& zoomed, int zoomedSecond,
                  const TestDisplay::Rect& away, const QString& shot) {
    const TestDisplay::Rect row = settledWidget(QStringLiteral("deviceTimelineRow_") + rowKey);
    if (row.width <= 0) return false;
    const int expectedX = zoomed.x + int((second - zoomedSecond) * zoomed.pixelsPerSecond);
    display_->pointTo(away.x + away.width / 2, away.y + 10);
    QThread::msleep(300);
    const std::optional<int> bar = barNear(shotOf(row, shot), expectedX - row.x);
    if (!bar || std::abs(*bar - (expectedX - row.x)) > 12) return false;
    const bool clicked = display_->click(row.x + *bar, row.y + row.height / 2);
    display_->pointTo(away.x + away.width / 2, away.y + 10);
    return clicked;
  }

  // Whether a channel row's play button offers "停止": the row says its channel plays.
  bool aChannelRowSaysItPlays() const {
    const std::vector<ShownText> shown = shownTexts();
    return std::any_of(shown.begin(), shown.end(), [](const ShownText& text) {
      return text.objectName == QLatin1String("localChannelPlay") && text.where == QLatin1String("toolTip") &&
             (text.text == QStringLiteral("停止") || text.text == QLatin1String("Stop"));
    });
  }

  int watchedRows_ = 0;
};

TEST_F(DemoLinkFaultTest, TheWholeSimulatorsLinkStalledThirtySeconds) {
  ASSERT_NO_FATAL_FAILURE(allCellsPlaying(QStringLiteral("demo_link_all_stalled_before")));
  ASSERT_TRUE(fault({{"cmd", "stall_link"}, {"device", "*"}, {"state", "stall"}}));
  duringTheFault(scaled(30000));
  ASSERT_TRUE(fault({{"cmd", "stall_link"}, {"device", "*"}, {"state", "resume"}}));
  backWithoutAClick(QStringLiteral("demo_link_all_stalled_after"));
}

TEST_F(DemoLinkFaultTest, OneCamerasLinkStalledNinetySeconds) {
  ASSERT_NO_FATAL_FAILURE(allCellsPlaying(QStringLiteral("demo_link_front_stalled_before")));
  ASSERT_TRUE(fault({{"cmd", "stall_link"}, {"device", kFrontDoor}, {"state", "stall"}}));
  duringTheFault(scaled(90000));
  ASSERT_TRUE(fault({{"cmd", "stall_link"}, {"device", kFrontDoor}, {"state", "resume"}}));
  backWithoutAClick(QStringLiteral("demo_link_front_stalled_after"));
}

TEST_F(DemoLinkFaultTest, OneCameraDroppedTwentySecondsAsItReboots) {
  ASSERT_NO_FATAL_FAILURE(allCellsPlaying(QStringLiteral("demo_link_garden_dropped_before")));
  ASSERT_TRUE(fault({{"cmd", "drop_link"}, {"device", kGarden}, {"ms", scaled(20000)}}));
  duringTheFault(scaled(20000));
  backWithoutAClick(QStringLiteral("demo_link_garden_dropped_after"));
}

// The recorder reboots: every one of its channels' cells reconnects, and all come back.
TEST_F(DemoLinkFaultTest, TheRecorderDroppedTwentySecondsAsItReboots) {
  ASSERT_NO_FATAL_FAILURE(allCellsPlaying(QStringLiteral("demo_link_recorder_dropped_before")));
  ASSERT_TRUE(fault({{"cmd", "drop_link"}, {"device", kRecorder}, {"ms", scaled(20000)}}));
  duringTheFault(scaled(20000));
  backWithoutAClick(QStringLiteral("demo_link_recorder_dropped_after"));
  EXPECT_EQ(mostCellsReconnecting(), kRecorderCells) << "not every channel's cell showed that it reconnects";
}

TEST_F(DemoLinkFaultTest, TheWholeSimulatorDroppedTwentySecondsAsTheRouterRestarts) {
  ASSERT_NO_FATAL_FAILURE(allCellsPlaying(QStringLiteral("demo_link_all_dropped_before")));
  ASSERT_TRUE(fault({{"cmd", "drop_link"}, {"device", "*"}, {"ms", scaled(20000)}}));
  duringTheFault(scaled(20000));
  backWithoutAClick(QStringLiteral("demo_link_all_dropped_after"));
}


namespace {

// Yesterday's recordings on the device-recording tab (UTC, the cameras' zone): the front
// door's card, a time line, every half hour from 08:00; the pan-tilt camera's card files
// (whole files) every hour from 09:00; the recorder's gate channel at 09:00 and 10:00.
// Each plays two minutes.
constexpr int kFrontDoorSecond = 8 * 3600 + 60;
constexpr int kNineOClock = 9 * 3600 + 60;

// One replay of the case: the timeline row and second its click goes to, the device
// whose link fails, what the device is asked to start it, the fault, and what the page
// says when it breaks (the key, and how its English entry begins).
struct BrokenReplay {
  const char* what;
  QString row;
  int second;
  const char* device;
  const char* start;
  nlohmann::json fault;
  QString told;
  QString toldInEnglish;
};

}  // namespace

// On the device-recording tab, with the nine live cells playing before: a card file of
// the pan-tilt camera, the front door's time line and the recorder's gate channel play
// side by side; then, one after another, the front door drops off the link as it does
// when it reboots and the pan-tilt camera's and the recorder's links stall. Each replay
// ends as broken: its
// cell stops, the page says so, and the channel's row no longer says it plays. Once the
// devices are back, a click on each recording really starts it again (the device is
// asked anew and the picture moves), and back on the live page its cells play again
// without a click.
TEST_F(DemoLinkFaultTest, ReplaysBrokenByALinkFaultSayItAndPlayAgainOnANewStart) {
  ASSERT_NO_FATAL_FAILURE(allCellsPlaying(QStringLiteral("demo_link_replay_live_before")));
  const TestDisplay::Rect list = showLocalTab();
  ASSERT_GT(list.width, 0);
  for (const char* camera : {kFrontDoor, kGarden}) {
    const QString row = QStringLiteral("deviceTimelineRow_") + camera;
    ASSERT_TRUE(tick(QStringLiteral("localDeviceCheck_") + camera, row, [&] { return shownWidget(row, 0).width > 0; }))
        << camera << " could not be ticked; the client's log ends with:\n" << clientLogTail();
  }
  const QString gate = unfoldedFirstChannel(kRecorder);
  ASSERT_FALSE(gate.isEmpty()) << "the recorder shows no channel rows; the client's log ends with:\n"
                               << clientLogTail();
  ASSERT_TRUE(tickChannel(gate)) << "the gate channel could not be ticked; the client's log ends with:\n"
                                 << clientLogTail();
  ASSERT_TRUE(pickYesterday());
  for (const QString& row : {QString(kFrontDoor), QString(kGarden), gate})
    ASSERT_GT(loadedRow(row).width, 0) << row.toStdString() << "; the client's log ends with:\n" << clientLogTail();
  const std::optional<ZoomedBar> zoomed = zoomedBar(settledWidget(QStringLiteral("deviceTimelineRow_") + kFrontDoor),
                                                    kFrontDoorSecond, 1800, list, QStringLiteral("demo_link_replay_zoomed"));
  ASSERT_TRUE(zoomed) << "the front door's row never showed its files at the tenfold zoom";
  const TestDisplay::Rect grid = shownWidget(QStringLiteral("localGrid"));
  ASSERT_GT(grid.width, 0);

  const QString cardBroke = QStringLiteral("设备停止发送，回放已中断，请重新播放");
  const QString cardBrokeInEnglish = QStringLiteral("The device stopped sending");
  // In the order they start, each in the next cell; the time line last, so that its
  // link fails while its bytes still come.
  const std::vector<BrokenReplay> replays = {
      {"card file", kGarden, kNineOClock, kGarden, "livestream.cgi?streamid=4&",
       {{"cmd", "stall_link"}, {"device", kGarden}, {"state", "stall"}}, cardBroke, cardBrokeInEnglish},
      {"recorder channel", gate, kNineOClock, kRecorder, "\"pb_start\"",
       {{"cmd", "stall_link"}, {"device", kRecorder}, {"state", "stall"}},
       QStringLiteral("NVR回放异常，已停止全部通道播放"), QStringLiteral("NVR playback failed")},
      {"time line", kFrontDoor, kFrontDoorSecond, kFrontDoor, "livestream.cgi?streamid=5&",
       {{"cmd", "drop_link"}, {"device", kFrontDoor}, {"ms", scaled(60000)}}, cardBroke, cardBrokeInEnglish},
  };
  // Each recording started by a click on its bar: the device is asked to send it and
  // its cell's picture moves. The milliseconds from each click to a moving picture.
  const auto startAll = [&](const QString& shot, std::vector<qint64>* tookMs) {
    for (size_t index = 0; index < replays.size(); ++index) {
      const BrokenReplay& replay = replays[index];
      const size_t asked = commandsOf(replay.device, replay.start).size();
      QElapsedTimer clicked;
      clicked.start();
      ASSERT_TRUE(clickBarAt(replay.row, replay.second, *zoomed, kFrontDoorSecond, list,
                             shot + QStringLiteral("_row%1").arg(index)))
          << "no recording on the row of the " << replay.what;
      EXPECT_TRUE(waitUntil([&] { return commandsOf(replay.device, replay.start).size() > asked; }, 20000))
          << "camsim was not asked to start the " << replay.what << "; the client's log ends with:\n"
          << clientLogTail();
      EXPECT_TRUE(cellMoves(cellOf(grid, int(index)), shot + QStringLiteral("_cell%1").arg(index), 20000))
          << "the " << replay.what << "'s cell shows no moving picture; the client's log ends with:\n"
          << clientLogTail();
      tookMs->push_back(clicked.elapsed());
    }
  };
  std::vector<qint64> firstStartMs;
  ASSERT_NO_FATAL_FAILURE(startAll(QStringLiteral("demo_link_replay_playing"), &firstStartMs));
  EXPECT_TRUE(waitUntil([&] { return aChannelRowSaysItPlays(); }, 5000)) << "the gate's row does not say it plays";
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_link_replay_playing"));

  // The links fail one after another, the time line's first (its bytes come for the
  // shortest time), each once the message of the last break has gone: the page shows
  // one message at a time for 3 s and drops one that comes meanwhile. A card's break is
  // also in the client's log, by its device (its log file may hold a line back for
  // seconds).
  std::vector<qint64> toldMs;
  for (const size_t index : {size_t{2}, size_t{0}, size_t{1}}) {
    const BrokenReplay& replay = replays[index];
    ASSERT_TRUE(fault(replay.fault));
    QElapsedTimer sinceFault;
    sinceFault.start();
    const auto told = [&] {
      const std::vector<ShownText> shown = shownTexts();
      return std::any_of(shown.begin(), shown.end(), [&](const ShownText& text) {
        return text.text == replay.told || text.text.startsWith(replay.toldInEnglish);
      });
    };
    EXPECT_TRUE(waitUntil(told, scaled(10000) + 15000))
        << "the page did not say that the " << replay.what << " broke; the client's log:\n"
        << clientLogMatching({"本地回放中断", "RecordFileLoadBreak", "nvrRecordPlayBreakDown"});
    toldMs.push_back(sinceFault.elapsed());
    if (replay.told == cardBroke) {
      EXPECT_TRUE(waitUntil([&] { return clientLogCount(std::string("本地回放中断: device=") + replay.device) > 0; },
                            kLogHeldBackMs))
          << "the client did not log the " << replay.what << "'s break";
    }
    EXPECT_TRUE(waitUntil([&] { return !told(); }, 10000)) << "the message of the " << replay.what << " stays";
  }
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_link_replay_broken"));
  for (size_t index = 0; index < replays.size(); ++index)
    EXPECT_FALSE(cellMoves(cellOf(grid, int(index)), QStringLiteral("demo_link_replay_broken_cell%1").arg(index), 1500))
        << "the " << replays[index].what << "'s cell still moves";
  EXPECT_TRUE(waitUntil([&] { return !aChannelRowSaysItPlays(); }, 5000)) << "the gate's row still says it plays";

  // The devices back: the stalled links go on, the dropped camera's time is up.
  for (const char* device : {kGarden, kRecorder})
    ASSERT_TRUE(fault({{"cmd", "stall_link"}, {"device", device}, {"state", "resume"}}));
  EXPECT_TRUE(waitUntil([&] { return camsimEntries(kFrontDoor, "\"back\"") > 0; }, scaled(60000) + 10000))
      << "the front door never came back on the link";
  QElapsedTimer sinceReturn;
  sinceReturn.start();
  std::vector<qint64> againMs;
  ASSERT_NO_FATAL_FAILURE(startAll(QStringLiteral("demo_link_replay_again"), &againMs));
  const qint64 allAgainMs = sinceReturn.elapsed();
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_link_replay_played_again"));

  // Back on the live page, its cells play again by themselves.
  ASSERT_TRUE(click(kLiveTabX, kTabY));
  QElapsedTimer onLive;
  onLive.start();
  const std::vector<int> still = stillCameraCells(kBackWithinMs, QStringLiteral("demo_link_replay_live_after"));
  EXPECT_TRUE(still.empty()) << stillMessage(still);
  std::fprintf(stderr,
               "replays broken: told %.2f/%.2f/%.2f s after each fault (time line, card file, channel); first starts %.2f/%.2f/%.2f s; after the return, "
               "started again %.2f/%.2f/%.2f s after each click, all %.2f s after the return; live cells moving "
               "%.2f s after the live tab's click\n",
               toldMs[0] / 1000.0, toldMs[1] / 1000.0, toldMs[2] / 1000.0, firstStartMs[0] / 1000.0, firstStartMs[1] / 1000.0, firstStartMs[2] / 1000.0,
               againMs[0] / 1000.0, againMs[1] / 1000.0, againMs[2] / 1000.0, allAgainMs / 1000.0,
               onLive.elapsed() / 1000.0);
  RecordProperty("seconds_from_the_return_to_every_replay_playing_again", std::to_string(allAgainMs / 1000.0));
}

}  // namespace demo_link_faults
