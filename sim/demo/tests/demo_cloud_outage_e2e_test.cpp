// The live page's nine cells playing while the cloud and the push broker fail: cloudsim
// stopped by a signal (its connections open, nothing answered) and mosquitto stopped
// the same way. The cells play on (a standing session needs no cloud), the window
// answers clicks meanwhile, and a page that needs the cloud works again once it is back.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "demo_e2e_fixture.h"
#include "demo_live_e2e_fixture.h"
#include "shown_texts.h"

namespace demo_cloud_outage {

using namespace demo_e2e;

// How long each outage lasts.
constexpr int kOutageMs = 30000;
// The window gathers its texts once a second on its UI thread: a gap this long between
// two gatherings is a turn of the loop that stood still.
constexpr int kLongestGatheringGapMs = 2500;
// A click on a tab is answered within this long; the page it shows has faded in after
// the second.
constexpr int kClickAnsweredMs = 3000;
constexpr int kTabFadeMs = 1500;
// What needs the cloud or the broker works again within this long of its return (a
// request sent into the outage ends within its own time-out, 30 s, and is asked again).
constexpr int kRecoveredWithinMs = 40000;
// How long the client's log file may hold a line back.
constexpr int kLogHeldBackMs = 30000;
// The client's line for an alarm notice of the demo account.
constexpr std::string_view kAlarmNotice = "收到notice/alarm通知 300001";

class DemoCloudOutageTest : public SharedDemo<DemoLiveTest> {
 protected:
  // The backend's pid file: the backend, then mosquitto, cloudsim and camsim.
  qint64 brokerPid() const { return backendPid(1); }
  qint64 cloudPid() const { return backendPid(2); }
  qint64 backendPid(size_t at) const {
    const std::vector<qint64> pids = backendPids();
    return pids.size() > at ? pids[at] : 0;
  }
  bool leaveForTheNextCase() override { return answered(QStringLiteral("tab0"), kCloudTabClosed); }
  void TearDown() override {
    for (const qint64 pid : {brokerPid(), cloudPid()})
      if (pid > 0) signalOwn(pid, SIGCONT);
    DemoLiveTest::TearDown();
  }

  // Every camera cell moving.
  void allCellsPlaying(const QString& shot) {
    ASSERT_NO_FATAL_FAILURE(playAllOnFirstPage());
    const std::vector<int> still = stillCameraCells(25000, shot);
    ASSERT_TRUE(still.empty()) << stillMessage(still);
  }

  // A click on the named tab button answered within kClickAnsweredMs: the cloud tab's
  // device list shown (kCloudTabShown) or gone (kCloudTabClosed).
  static constexpr bool kCloudTabShown = true;
  static constexpr bool kCloudTabClosed = false;
  bool answered(const QString& tab, bool cloudTabShown) {
    if (!clickWidget(tab)) return false;
    QElapsedTimer clicked;
    clicked.start();
    const bool shown = waitUntil(
        [&] { return (shownWidget(QStringLiteral("cloudDeviceList"), 0).width > 0) == cloudTabShown; }, kClickAnsweredMs);
    longestClickAnswer_ = std::max(longestClickAnswer_, clicked.elapsed());
    EXPECT_TRUE(shown) << "a click on " << tab.toStdString() << " was not answered within " << kClickAnsweredMs << " ms";
    return shown;
  }

  // How many rows of the cloud tab's device list read that their device has recordings.
  int rowsWithRecordings() const {
    int rows = 0;
    for (const ShownText& shown : parseShownTexts(textsGatheredNow(textsPath())))
      if (shown.text == QStringLiteral("有录像") || shown.text == QLatin1String("Has recordings")) ++rows;
    return rows;
  }

  // When the client logged `text` last, from the line's own time (its log file may hold
  // a line back for seconds); none when it did not.
  std::optional<QDateTime> lastLogged(std::string_view text) const {
    std::optional<QDateTime> when;
    for (const std::string& line : clientLogLines())
      if (line.find(text) != std::string::npos)
        when = QDateTime::fromString(QString::fromStdString(line.substr(0, 23)), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return when;
  }

  // The longest the client's window went without gathering its texts (it does once a
  // second on its UI thread), from the texts file's head, watched for `forMs`.
  qint64 longestGatheringGap(int forMs) const {
    QElapsedTimer watched;
    watched.start();
    qint64 last = 0;
    qint64 longest = 0;
    while (watched.elapsed() < forMs) {
      QFile file(textsPath());
      if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.readLine();
        bool number = false;
        const qint64 gathered = head.startsWith("refreshed ") ? head.mid(10).trimmed().toLongLong(&number) : 0;
        if (number && gathered > last) {
          if (last > 0) longest = std::max(longest, gathered - last);
          last = gathered;
        }
      }
      QThread::msleep(50);
    }
    return std::max(longest, QDateTime::currentMSecsSinceEpoch() - last);
  }

  // Stops `pid` by a signal for kOutageMs, then lets it go on: meanwhile the cells keep
  // moving, the clicks that open the cloud tab (running `onCloudTab` there) and go back
  // are answered, and the window never stands still. The longest gap between two
  // gatherings of its texts.
  qint64 throughAnOutage(qint64 pid, const QString& shot, const std::function<void()>& onCloudTab) {
    signalOwn(pid, SIGSTOP);
    QElapsedTimer outage;
    outage.start();
    qint64 longest = longestGatheringGap(5000);
    EXPECT_TRUE(stillCameraCells(5000, shot + QStringLiteral("_live")).empty());
    if (answered(QStringLiteral("tab2"), kCloudTabShown)) {
      longest = std::max(longest, longestGatheringGap(5000));
      onCloudTab();
    }
    EXPECT_TRUE(answered(QStringLiteral("tab0"), kCloudTabClosed));
    // Longer than the live page's fade-in, which would pass for moving cells.
    longest = std::max(longest, longestGatheringGap(std::max<int>(kTabFadeMs, kOutageMs - int(outage.elapsed()) - 6000)));
    EXPECT_TRUE(stillCameraCells(5000, shot + QStringLiteral("_late")).empty());
    EXPECT_LT(longest, kLongestGatheringGapMs) << "the window stood still during the outage";
    signalOwn(pid, SIGCONT);
    return longest;
  }

  qint64 longestClickAnswer_ = 0;
};

// The cloud's outage: cloudsim stopped by a signal for 30 s. The cells play on and
// the window answers the clicks that open the cloud playback tab and go back; once the
// cloud is back, the cloud tab's rows read their recordings again without a restart.
TEST_F(DemoCloudOutageTest, TheCellsPlayOnWhileTheCloudStopsAnsweringAndItsTabReadsAgainAfter) {
  ASSERT_NO_FATAL_FAILURE(allCellsPlaying(QStringLiteral("demo_cloud_stopped_before")));
  ASSERT_GT(cloudPid(), 0);
  int readDuring = -1;
  const qint64 longestGap = throughAnOutage(cloudPid(), QStringLiteral("demo_cloud_stopped"), [&] {
    testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_cloud_stopped_cloud_tab"));
    readDuring = rowsWithRecordings();
  });
  QElapsedTimer back;
  back.start();
  // The tab opened again reads the rows' recordings from the cloud that is back.
  ASSERT_TRUE(answered(QStringLiteral("tab2"), kCloudTabShown));
  const bool read = waitUntil([&] { return rowsWithRecordings() > 0; }, kRecoveredWithinMs);
  const qint64 readAfter = back.elapsed();
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_cloud_back_cloud_tab"));
  EXPECT_TRUE(read) << "no row of the cloud tab reads its recordings " << kRecoveredWithinMs
                    << " ms after the cloud's return; the client's log ends with:\n" << clientLogTail();
  ASSERT_TRUE(answered(QStringLiteral("tab0"), kCloudTabClosed));
  QThread::msleep(kTabFadeMs);  // a page fading in would pass for moving cells
  EXPECT_TRUE(stillCameraCells(10000, QStringLiteral("demo_cloud_back_live")).empty());
  RecordProperty("longest_gathering_gap_ms", std::to_string(longestGap));
  RecordProperty("cloud_tab_read_after_return_ms", std::to_string(readAfter));
  RecordProperty("longest_click_answer_ms", std::to_string(longestClickAnswer_));
  std::fprintf(stderr, "cloud stopped: longest gap %lld ms; rows with recordings during %d; cloud tab read %lld ms "
               "after the return; clicks answered within %lld ms\n", (long long)longestGap, readDuring,
               (long long)readAfter, (long long)longestClickAnswer_);
}

// The broker's outage: mosquitto stopped by a signal for 30 s. The cells play on and
// the window goes on answering; once the broker is back, a notice the cloud publishes
// reaches the client over the same push channel.
TEST_F(DemoCloudOutageTest, TheCellsPlayOnWhileTheBrokerStopsAnsweringAndANoticeAfterArrives) {
  ASSERT_NO_FATAL_FAILURE(allCellsPlaying(QStringLiteral("demo_broker_stopped_before")));
  ASSERT_GT(brokerPid(), 0);
  const qint64 longestGap = throughAnOutage(brokerPid(), QStringLiteral("demo_broker_stopped"), [] {});
  // cloudsim's own connection to the broker stood still as well, and it refuses a
  // publication until it is connected again: it is asked every two seconds until the
  // client logs the notice (its own line's time, from the return).
  const QDateTime returned = QDateTime::currentDateTime();
  const std::optional<QDateTime> before = lastLogged(kAlarmNotice);
  std::optional<QDateTime> arrived;
  QElapsedTimer asked;
  waitUntil([&] {
    if (!asked.isValid() || asked.elapsed() >= 2000) {
      asked.start();
      (void)cloudControl({{"cmd", "mqtt_publish"}, {"topic", "app/300001/notice/alarm"},
                          {"text", R"({"did":"DEMO-000104-BELL","type":"IPC"})"}});
    }
    arrived = lastLogged(kAlarmNotice);
    return arrived && arrived != before;
  }, kRecoveredWithinMs + kLogHeldBackMs);
  const qint64 arrivedAfter = arrived && arrived != before ? returned.msecsTo(*arrived) : -1;
  EXPECT_TRUE(arrivedAfter >= 0 && arrivedAfter < kRecoveredWithinMs)
      << "no notice reached the client within " << kRecoveredWithinMs << " ms of the broker's return ("
      << arrivedAfter << " ms); the client's log:\n" << clientLogMatching({"MQTT", "notice"});
  EXPECT_TRUE(stillCameraCells(10000, QStringLiteral("demo_broker_back_live")).empty());
  RecordProperty("longest_gathering_gap_ms", std::to_string(longestGap));
  RecordProperty("notice_after_return_ms", std::to_string(arrivedAfter));
  RecordProperty("longest_click_answer_ms", std::to_string(longestClickAnswer_));
  std::fprintf(stderr, "broker stopped: longest gap %lld ms; a notice arrived %lld ms after the return; clicks "
               "answered within %lld ms\n", (long long)longestGap, (long long)arrivedAfter, (long long)longestClickAnswer_);
}

}  // namespace demo_cloud_outage

