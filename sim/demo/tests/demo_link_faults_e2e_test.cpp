// The live page's nine cells playing while camsim's links fail as a home network's do:
// the whole simulator's link stalled (connections open, nothing answered), one camera's
// link stalled, one camera dropped as a reboot drops it, and the whole simulator
// dropped as a router restart does. Meanwhile the broken cells show that they reconnect
// and the device rows still say they are watched; once the devices are back every cell
// plays again without a click. The client's recovery times, the faults and the bound
// are scaled by one quarter (kScale): the same rules in the same order of events.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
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

class DemoLinkFaultTest : public SharedDemo<DemoLiveTest> {
 protected:
  void SetUp() override {
    DemoLiveTest::SetUp();
    extraEnvironment_.emplace_back(QStringLiteral("CORVANE_DEMO_DURATIONS"), scaledDurations());
  }
  // A fault a failed case left behind would hold the next case's devices.
  void TearDown() override {
    if (client_) {
      (void)camsimControl({{"cmd", "stall_link"}, {"device", "*"}, {"state", "resume"}});
      (void)camsimControl({{"cmd", "stall_link"}, {"device", kFrontDoor}, {"state", "resume"}});
    }
    DemoLiveTest::TearDown();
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

TEST_F(DemoLinkFaultTest, TheWholeSimulatorDroppedTwentySecondsAsTheRouterRestarts) {
  ASSERT_NO_FATAL_FAILURE(allCellsPlaying(QStringLiteral("demo_link_all_dropped_before")));
  ASSERT_TRUE(fault({{"cmd", "drop_link"}, {"device", "*"}, {"ms", scaled(20000)}}));
  duringTheFault(scaled(20000));
  backWithoutAClick(QStringLiteral("demo_link_all_dropped_after"));
}

}  // namespace demo_link_faults
