// The Store update flow over the runner's real Store channels and a scripted store,
// with a fake clock and exit handler: the start-up gate and its marker, the resume, the
// settings check with its install confirmation, the queue polling and its hand-offs,
// the package-updating exit, the badge, and this system's runner without a package.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <limits>

#include "basedeps/main_thread_runner.h"
#include "core/fake_clock.h"
#include "engine/engine.h"
#include "logging/kq_log.h"
#include "logging/kq_log_config.h"
#include "logging/log_coder.h"
#include "main_thread_runner.h"
#include "runner/fake_store_services.h"
#include "services/store/store_update_service.h"
#include "shell/startup/process_exit.h"
#include "store/store_update_channel.h"

namespace services {
namespace {

using namespace std::chrono_literals;
using runner::store::StoreQueueItem;
using store_update::normalizeProgress;
using store_update::progressPercent;
using testsupport::FakeStoreServices;

constexpr const char* kFamily = "Tolmek.CorvaneDurud_8wekyb3d8bbwe";
constexpr const char* kStoreId = "9NBLGGH4R315";

// What the flow did through its environment.
struct Journal {
  int dialogsOpened = 0;
  int dialogsClosed = 0;
  std::vector<QString> toasts;       // "info:" / "error:" + text
  std::vector<QString> urls;
  std::vector<QString> notifications;  // title "|" message "|" link
  std::vector<std::string> releases;
  std::vector<std::string> calls;
  std::vector<int> exits;
  int watchers = 0;
  int blockedMessages = 0;
};

// A channel call that counts itself while it is unanswered.
QCoro::Task<platform::ChannelReply> countedCall(int& inFlight, engine::BinaryMessenger* messenger, std::string method,
                                                std::chrono::milliseconds deadline) {
  // A QCoro task starts running as soon as it is called, so the count is already up when the
  // caller gets the task back. The count is held by reference and has to outlive the call, which
  // is why the fixture owns it.
  ++inFlight;
  auto call = platform::invokeChannel(messenger, StoreUpdateService::kChannel, std::move(method), nullptr, deadline);
  platform::ChannelReply reply = co_await std::move(call);
  --inFlight;
  co_return reply;
}

class StoreUpdateFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!IMainThreadRunner::instance())
      IMainThreadRunner::setInstance(std::make_unique<MainThreadRunner>());
    store_.setFamilyName(kFamily);
    store_.setIdentity({kFamily, std::string(kFamily) + "_full", {3, 2, 1, 0}});
    // The handler captures this fixture, so the former one is kept and put back in TearDown;
    // otherwise a later exit would write to a destroyed journal.
    previousExit_ = shell::setExitHandler([this](int code) { journal_.exits.push_back(code); });
    service_ = makeService(engine_);
  }
  void TearDown() override {
    // The Store's workers answer from their threads: every call answered before the
    // services, the channels and the store go.
    EXPECT_TRUE(spinUntil([&] { return inFlight_ == 0; }));
    shell::setExitHandler(previousExit_);
  }

  // Builds a service bound to the channels of the given engine: engine_ gives the packaged flow,
  // linuxEngine_ the one without a package. The fixture owns the result, so the pointer stays good
  // until the test ends and one test can hold two services at once.
  StoreUpdateService* makeService(engine::Engine& engine) {
    StoreUpdateEnvironment e;
    engine::BinaryMessenger* messenger = engine.app_messenger();
    e.call = [this, messenger](std::string method, std::chrono::milliseconds deadline) {
      journal_.calls.push_back(method);
      return countedCall(inFlight_, messenger, std::move(method), deadline);
    };
    e.listen = [messenger](engine::EventStream::OnEvent onEvent, engine::EventStream::OnError onError) {
      auto stream = std::make_unique<engine::EventStream>(messenger, StoreUpdateService::kEventChannel);
      stream->Listen(engine::EncodableValue(), std::move(onEvent), std::move(onError));
      return stream;
    };
    e.markerPath = [this] { return markerPath(); };
    e.versionText = [] { return std::string("3.2.1+45"); };
    e.storeLinksOpen = &engine == &engine_;  // the packaged flows as on the Store's own system
    e.openUrl = [this](const QString& url) {
      journal_.urls.push_back(url);
      return true;
    };
    e.showInfo = [this](const QString& m) { journal_.toasts.push_back("info:" + m); };
    e.showError = [this](const QString& m) { journal_.toasts.push_back("error:" + m); };
    e.showStatus = [](const QString&) {};
    e.dismissStatus = [] {};
    e.askInstall = [this](QString, QString, QString, QString) -> QCoro::Task<bool> {
      // The hook runs while the question is still open, so a test can change the store between the
      // check and the answer.
      if (onConfirm_) onConfirm_();
      co_return confirm_;
    };
    e.openProgressDialog = [this] {
      ++journal_.dialogsOpened;
      return true;
    };
    e.closeProgressDialog = [this] { ++journal_.dialogsClosed; };
    e.notify = [this](const QString& title, const QString& message, const QString&, const QString& link) {
      journal_.notifications.push_back(title + "|" + message + "|" + link);
    };
    e.launchWatcher = [this](const StoreUpdateWatcherInputs& inputs) {
      ++journal_.watchers;
      EXPECT_EQ(inputs.oldVersion, "3.2.1.0");
      EXPECT_EQ(inputs.familyName, kFamily);
    };
    // This and the following four callbacks write one word each to the same list, so a test can
    // compare the order of the releases as well as their number.
    e.stopFilePlayerBridge = [this]() -> QCoro::Task<void> {
      journal_.releases.push_back("filePlayer");
      co_return;
    };
    e.releasePortLock = [this] { journal_.releases.push_back("port"); };
    e.closeSettingsBox = [this] { journal_.releases.push_back("settings"); };
    e.disposePages = [this] { journal_.releases.push_back("pages"); };
    e.destroyWindow = [this] { journal_.releases.push_back("window"); };
    e.showBlockedMessage = [this](QString, QString) -> QCoro::Task<void> {
      ++journal_.blockedMessages;
      co_return;
    };
    made_.push_back(std::make_unique<StoreUpdateService>(std::move(e)));
    return made_.back().get();
  }

  QString markerPath() const { return QDir(dir_.path()).filePath(StoreUpdateService::kMarkerName); }
  bool hasMarker() const { return QFileInfo::exists(markerPath()); }
  // Sets the file's modification time back from the fake clock, so ages do not depend on the real
  // time: at 10:00 an age of 21 minutes gives 09:39.
  void writeMarker(std::chrono::minutes age) {
    QFile file(markerPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("3.2.1+45\n");
    file.close();
    // The file is closed first so that no buffered write can renew the time afterwards, and
    // reopened with ReadWrite because WriteOnly alone would truncate it. setFileTime needs an open
    // file.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(clock_.now().addSecs(-std::chrono::seconds(age).count()),
                                 QFileDevice::FileModificationTime));
  }

  // Runs the event loop until `done` (the Store's workers answer from threads).
  static bool spinUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (!done()) QThread::msleep(1);
    }
    return done();
  }
  // Until every call the flow made (and the calls their answers led to) is answered.
  void spin() {
    // One moment with nothing in flight is not enough: an answer may resume the flow in a later
    // event, which then sends the next call. Three quiet rounds in a row are needed, and a call
    // found in flight after a round sets the count back to 0.
    for (int quiet = 0; quiet < 3;) {
      ASSERT_TRUE(spinUntil([&] { return inFlight_ == 0; }));
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      quiet = inFlight_ == 0 ? quiet + 1 : 0;
    }
  }
  // Runs a task to its end from ordinary test code by turning the event loop. If the task is not
  // finished within the limit of spinUntil, the failure is recorded and a default T is returned,
  // so T must be default constructible.
  template <typename T>
  T await(QCoro::Task<T> task) {
    std::optional<T> result;
    // The task and the result go in as parameters, not captures: a coroutine keeps its parameters
    // in its own frame, while captures live in the lambda object.
    auto wrapper = [](QCoro::Task<T> t, std::optional<T>& out) -> QCoro::Task<void> { out = co_await std::move(t); };
    auto running = wrapper(std::move(task), result);
    EXPECT_TRUE(spinUntil([&] { return result.has_value(); }));
    return result.value_or(T{});
  }
  void await(QCoro::Task<void> task) {
    bool done = false;
    auto wrapper = [](QCoro::Task<void> t, bool& out) -> QCoro::Task<void> {
      co_await std::move(t);
      out = true;
    };
    auto running = wrapper(std::move(task), done);
    EXPECT_TRUE(spinUntil([&] { return done; }));
  }
  // Advances the clock in poll-sized steps, letting every poll finish.
  void advance(std::chrono::milliseconds span) {
    // A span of 2500 ms becomes steps of 1 s, 1 s and 500 ms. Both uses of min in the body and the
    // loop header see the same remainder, since it is reduced after the body, so the clock moves
    // by exactly the span.
    for (auto left = span; left > 0ms; left -= std::min<std::chrono::milliseconds>(left, 1s)) {
      clock_.advance(std::min<std::chrono::milliseconds>(left, 1s));
      spin();
    }
  }
  int queueQueries() const { return int(std::count(journal_.calls.begin(), journal_.calls.end(), "getCurrentPackageStoreQueue")); }
  // The settings check up to an accepted request.
  void acceptAnUpdate() {
    // One update is offered and confirm_ is true unless a test changes it, so the check passes the
    // question and sends one request. A failed assertion in here leaves the helper but not the
    // calling test.
    store_.setOfferedUpdates(1);
    await(service_->checkAndInstallFromSettings(kStoreId));
    spin();  // the first poll, started at once, answered
    ASSERT_EQ(store_.operationCount(), 1u);
    ASSERT_TRUE(service_->updateFlowInProgress());
  }

  // Members are built from top to bottom and destroyed in the reverse order, and the fixture
  // relies on it: the clock comes before the scope that refers to it, the store and the engine
  // before the channel built on them.
  core::FakeClock clock_{QDateTime(QDate(2026, 3, 9), QTime(10, 0))};
  core::ScopedClock scopedClock_{clock_};
  QTemporaryDir dir_;
  Journal journal_;
  bool confirm_ = true;
  std::function<void()> onConfirm_;
  shell::ExitHandler previousExit_;
  FakeStoreServices store_;
  engine::Engine engine_;
  runner::store::StoreUpdateChannel channel_{engine_.GetRegistrarForPlugin("StoreTest")->messenger(), store_};
  int inFlight_ = 0;
  runner::store::NoPackageStoreServices noPackage_;
  engine::Engine linuxEngine_;
  runner::store::StoreUpdateChannel linuxChannel_{linuxEngine_.GetRegistrarForPlugin("StoreTest")->messenger(),
                                                  noPackage_};
  // Declared after the engines, channels and stores, so the services are destroyed first, while
  // what their callbacks refer to is still alive.
  std::vector<std::unique_ptr<StoreUpdateService>> made_;
  StoreUpdateService* service_ = nullptr;
};

TEST_F(StoreUpdateFlowTest, TheStartUpGateByMarkerAgeAndQueue) {
  struct Row {
    const char* name;
    std::chrono::minutes age;
    bool packaged;
    int state, extended;  // this package's queue item; -1: none
    bool blocks, markerKept;
  };
  // The first and last rows carry the same queue item as the second, which blocks: there the age
  // of 21 minutes and the lack of a package decide. Where a start is not blocked the marker goes
  // too, except while a download is running.
  const Row rows[] = {
      {"21 minutes old", 21min, true, 0, 5, false, false},
      {"activeInstalling", 1min, true, 0, 5, true, true},
      {"activeDownloading", 1min, true, 0, 3, false, true},
      {"pausedLowBattery", 1min, true, 4, 11, false, false},
      {"error", 1min, true, 3, 10, true, true},  // pausedPackagesInUse blocks
      {"completed", 1min, true, 1, 6, false, false},
      {"no queue item", 1min, true, -1, -1, false, false},
      {"unpackaged", 1min, false, 0, 5, false, false},
  };
  for (const Row& row : rows) {
    writeMarker(row.age);
    store_.setFamilyName(row.packaged ? kFamily : "");
    store_.setQueueItems(row.state < 0 ? std::vector<StoreQueueItem>{}
                                       : std::vector<StoreQueueItem>{{kFamily, row.state, row.extended}});
    EXPECT_EQ(await(service_->shouldBlockStartupForPendingUpdate()), row.blocks) << row.name;
    EXPECT_EQ(hasMarker(), row.markerKept) << row.name;
    // Removed even where the gate kept it, so the rows do not affect each other and the case below
    // starts without a marker.
    QFile::remove(markerPath());
  }
  journal_.calls.clear();
  EXPECT_FALSE(await(service_->shouldBlockStartupForPendingUpdate())) << "no marker";
  EXPECT_TRUE(journal_.calls.empty()) << "no marker asks nothing";

  await(service_->showUpdatingAndExit());
  EXPECT_EQ(journal_.blockedMessages, 1);
  EXPECT_EQ(journal_.exits, std::vector<int>{0});
}

TEST_F(StoreUpdateFlowTest, ADownloadingQueueKeepsTheMarkerAndTheFirstFrameResumesTheDialog) {
  writeMarker(2min);
  store_.setQueueItems({{kFamily, 0, 3}});
  EXPECT_FALSE(await(service_->shouldBlockStartupForPendingUpdate()));
  ASSERT_TRUE(hasMarker());

  await(service_->resumePendingUpdateProgressIfNeeded());
  EXPECT_EQ(journal_.dialogsOpened, 1);
  EXPECT_EQ(journal_.watchers, 1);
  EXPECT_TRUE(spinUntil([&] { return service_->progressMessage().value() == "正在下载应用更新..."; }));
  const int before = queueQueries();
  advance(2s);
  EXPECT_GT(queueQueries(), before) << "polled every 2 s";

  // No submission time after a resume: 45 s of "operation" never hands off.
  advance(50s);
  EXPECT_TRUE(journal_.urls.empty());
  EXPECT_TRUE(service_->updateFlowInProgress());
}

TEST_F(StoreUpdateFlowTest, AQueueStillPendingAt45SecondsHandsTheUpdateToTheStorePage) {
  acceptAnUpdate();
  EXPECT_TRUE(hasMarker()) << "written when following starts";
  EXPECT_EQ(journal_.watchers, 1);
  EXPECT_EQ(service_->progressMessage().value(), "已提交更新，请等待应用自动关闭并安装");
  advance(40s);
  EXPECT_TRUE(journal_.urls.empty()) << "not before 45 s";
  // 40 s and 6 s make 46 s after the request. With a poll every 2 s, one falls after the 45 s
  // limit by then, and it does the hand-off.
  advance(6s);
  ASSERT_EQ(journal_.urls.size(), 1u);
  EXPECT_EQ(journal_.urls[0], QString("ms-windows-store://pdp/?ProductId=") + kStoreId);
  EXPECT_FALSE(hasMarker());
  EXPECT_EQ(journal_.dialogsClosed, 1);
  EXPECT_FALSE(service_->updateFlowInProgress());
  EXPECT_EQ(journal_.toasts.back(), "info:应用更新已暂停，请在 Microsoft Store 中继续更新");
  ASSERT_FALSE(journal_.notifications.empty());
  EXPECT_EQ(journal_.notifications.back(), QString("版本更新|应用更新已暂停，请在 Microsoft Store 中继续更新|"
                                                   "ms-windows-store://pdp/?ProductId=") + kStoreId);
}

TEST_F(StoreUpdateFlowTest, APausedQueueNotifiesAtMostEveryFiveMinutesAndHandsOffAtTheNextStart) {
  acceptAnUpdate();
  store_.setQueueItems({{kFamily, 4, 11}});
  advance(2s);
  EXPECT_EQ(service_->progressMessage().value(), "应用更新已暂停，请在 Microsoft Store 中继续更新");
  EXPECT_EQ(journal_.notifications.size(), 1u);
  advance(2min);
  EXPECT_EQ(journal_.notifications.size(), 1u) << "2 minutes later: none";
  // In all 362 s have gone by since the request. With the first notification at 2 s, the second is
  // due at about 302 s and a third not before 602 s, hence exactly two. The 45 s limit has passed
  // as well, yet the paused queue opens no page while polling runs.
  advance(4min);
  EXPECT_EQ(journal_.notifications.size(), 2u) << "6 minutes after the first";
  EXPECT_TRUE(service_->updateFlowInProgress()) << "polling goes on";
  EXPECT_TRUE(journal_.urls.empty());

  // The next start sees the same paused state: hand-off, no page without a flow's id.
  ASSERT_TRUE(hasMarker());
  // A second service over the same marker and store plays the next start of the app. The clock is
  // not moved from here on, so the third notification comes from this service, although the second
  // is just about a minute old: the five-minute interval does not carry over to a new service.
  auto* next = makeService(engine_);
  await(next->resumePendingUpdateProgressIfNeeded());
  EXPECT_FALSE(hasMarker());
  EXPECT_TRUE(journal_.urls.empty());
  spin();
  ASSERT_EQ(journal_.notifications.size(), 3u);
  // The entries are written as title, message and link with bars between them, so a bar at the end
  // means that the link is empty.
  EXPECT_TRUE(journal_.notifications.back().endsWith("|")) << "no Store id: no Store button";
  EXPECT_EQ(journal_.toasts.back(), "info:应用更新已暂停，请在 Microsoft Store 中继续更新");
}

TEST_F(StoreUpdateFlowTest, ReadyToInstallCountsAsBlockingAndThePollingEndsTheProcess) {
  acceptAnUpdate();
  // The same state 4 as in the pause test; the extended state, 14 instead of 11, makes the
  // difference between staying paused and ending the process.
  store_.setQueueItems({{kFamily, 4, 14}});
  // One poll interval and no more, so the flow can be looked at between the releases and the exit
  // that follows 300 ms later.
  clock_.advance(2s);
  spin();
  EXPECT_TRUE(service_->shutdownInProgress());
  EXPECT_TRUE(service_->progressClosing().value());
  EXPECT_TRUE(journal_.urls.empty()) << "never handed off as paused";
  EXPECT_TRUE(journal_.exits.empty()) << "300 ms after the releases";
  clock_.advance(300ms);
  spin();
  EXPECT_EQ(journal_.releases, (std::vector<std::string>{"filePlayer", "port", "settings", "pages", "window"}));
  EXPECT_EQ(journal_.exits, std::vector<int>{0});
  EXPECT_TRUE(hasMarker()) << "the next start finds it";
}

TEST_F(StoreUpdateFlowTest, NoUpdatesToTheRequestClosesTheDialogWithTheLatestVersionToast) {
  store_.setOfferedUpdates(1);
  // The check finds one update and asks; by the time of the answer there is none, so the request
  // itself comes back without an update, with the dialog already open.
  onConfirm_ = [&] { store_.setOfferedUpdates(0); };  // gone while the user decided
  await(service_->checkAndInstallFromSettings(kStoreId));
  EXPECT_EQ(journal_.dialogsOpened, 1);
  EXPECT_EQ(journal_.dialogsClosed, 1);
  EXPECT_EQ(journal_.toasts, std::vector<QString>{"info:当前已是最新版本"});
  EXPECT_FALSE(service_->updateFlowInProgress());
  EXPECT_FALSE(hasMarker());

  journal_.toasts.clear();
  confirm_ = false;
  store_.setOfferedUpdates(1);
  await(service_->checkAndInstallFromSettings(kStoreId));
  EXPECT_EQ(store_.operationCount(), 0u) << "declined: no request";
  store_.setOfferedUpdates(0);
  await(service_->checkAndInstallFromSettings(kStoreId));
  EXPECT_EQ(journal_.toasts, std::vector<QString>{"info:当前已是最新版本"});
}

TEST_F(StoreUpdateFlowTest, TwoPackageUpdatingEventsEndTheProcessOnce) {
  service_->startPackageUpdateListener();
  service_->startPackageUpdateListener();
  ASSERT_TRUE(spinUntil([&] { return store_.subscriptionCount() == 1; }));
  store_.NotifyPackageUpdating(0.25);
  // A second event arrives while the first one is already ending the process: one dialog, one
  // exit, and five releases where a second run would leave ten.
  store_.NotifyPackageUpdating(0.5);
  spin();
  EXPECT_TRUE(service_->shutdownInProgress());
  EXPECT_EQ(journal_.dialogsOpened, 1);
  advance(1s);
  EXPECT_EQ(journal_.exits, std::vector<int>{0});
  EXPECT_EQ(journal_.releases.size(), 5u);
  EXPECT_EQ(std::count(journal_.calls.begin(), journal_.calls.end(), "startPackageUpdateListener"), 1);
}

TEST_F(StoreUpdateFlowTest, AnEmptyStoreIdGivesTheBrandToastAndABadgeCheckThatAsksNothing) {
  await(service_->checkAndInstallFromSettings(""));
  EXPECT_EQ(journal_.toasts, std::vector<QString>{"info:当前品牌暂不支持应用商店检查更新"});
  // An id of nothing but spaces is treated like none: the answer is false and no call goes out.
  EXPECT_FALSE(await(service_->checkNewVersionAvailableForBadge("  ")));
  EXPECT_TRUE(journal_.calls.empty());

  store_.setOfferedUpdates(3);
  EXPECT_TRUE(await(service_->checkNewVersionAvailableForBadge(kStoreId)));
  EXPECT_TRUE(service_->appUpdateBadgeVisible().value());
  service_->clearAppUpdateBadge();
  EXPECT_FALSE(service_->appUpdateBadgeVisible().value());
}

// This system's runner: no package identity, whatever the edition.
TEST_F(StoreUpdateFlowTest, TheLinuxRunnerNeverBlocksAndKeepsTheBadgeOff) {
  QTemporaryDir logs;
  KQLog::init({.folder = logs.path().toStdString(), .prefix = "KQLog-"});
  // The channel on this engine is served by NoPackageStoreServices, and makeService leaves
  // storeLinksOpen false for it, since the engine is not engine_.
  auto* linux = makeService(linuxEngine_);

  writeMarker(1min);
  EXPECT_FALSE(await(linux->shouldBlockStartupForPendingUpdate()));
  EXPECT_FALSE(hasMarker()) << "a stale marker of an unpackaged start is deleted";
  EXPECT_FALSE(await(linux->checkNewVersionAvailableForBadge(kStoreId)));
  EXPECT_FALSE(linux->appUpdateBadgeVisible().value());
  linux->startPackageUpdateListener();
  await(linux->checkAndInstallFromSettings(kStoreId));
  // The listener start is not awaited, so its answer may still be on the way; the log read below
  // has to include what that answer writes.
  ASSERT_TRUE(spinUntil([&] { return inFlight_ == 0; }));
  EXPECT_EQ(journal_.urls, std::vector<QString>{QString("https://apps.store.invalid/detail/") + kStoreId})
      << "no Store link on this system: the web page";
  EXPECT_TRUE(journal_.notifications.empty()) << "no package: no notification";

  KQLog::flush();
  QFile log(QString::fromStdString(KQLog::logFile()));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  QString text;
  for (const QByteArray& line : log.readAll().split('\n'))
    if (auto decoded = logDecode(line.trimmed().toStdString())) text += QString::fromStdString(*decoded) + "\n";
  EXPECT_TRUE(text.contains("当前环境不支持后台检查应用更新: NOT_PACKAGED ")) << text.toStdString();
  EXPECT_FALSE(text.contains("启动应用商店包更新监听失败")) << "the listener start answers, it does not fail";
  EXPECT_TRUE(text.contains("当前环境不支持 StoreContext 检查更新: NOT_PACKAGED "));
}

TEST(StoreUpdateProgressTest, ValuesShowAsPercentagesOrAnIndeterminateBar) {
  struct Row {
    std::optional<double> value;
    std::optional<int> percent;
  };
  // Values up to 1 are taken as fractions and larger ones as percentages: 0.5 and 50.0 both give
  // 50, 1.0 gives 100, and 150.0 is cut to 100. Negative, NaN, infinite and missing values have no
  // percentage, which stands for the indeterminate bar.
  const Row rows[] = {{0.5, 50}, {50.0, 50}, {150.0, 100}, {0.0, 0}, {1.0, 100}, {-1.0, std::nullopt},
                      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
                      {std::numeric_limits<double>::infinity(), std::nullopt}, {std::nullopt, std::nullopt}};
  for (const Row& row : rows) EXPECT_EQ(progressPercent(normalizeProgress(row.value)), row.percent) << row.value.value_or(-99);
}

TEST(StoreUpdateProgressTest, TheQueueMessageAndTheClassificationByState) {
  using store_update::StoreUpdateQueueResult;
  auto queue = [](const char* state, const char* extended, const char* update, const char* operation = "") {
    StoreUpdateQueueResult r;
    r.supported = true;
    r.state = state;
    r.extendedState = extended;
    r.updateState = update;
    r.operationStatus = operation;
    return r;
  };
  EXPECT_STREQ(queueProgressMessage(queue("active", "ActiveDownloading", "")), "正在下载应用更新...");
  EXPECT_STREQ(queueProgressMessage(queue("operation", "", "deploying")), "正在安装应用更新...");
  EXPECT_STREQ(queueProgressMessage(queue("active", "activeRestoringData", "")), "正在安装应用更新...");
  EXPECT_STREQ(queueProgressMessage(queue("paused", "pausedLowBattery", "")), "应用更新已暂停，请在 Microsoft Store 中继续更新");
  EXPECT_STREQ(queueProgressMessage(queue("operation", "", "pending")), "已提交更新，请等待应用自动关闭并安装");

  EXPECT_TRUE(isStoreUpdateTerminal(queue("operation", "", "errorNetwork")));
  EXPECT_TRUE(isStoreUpdateTerminal(queue("operation", "", "otherError")));
  EXPECT_TRUE(isStoreUpdateTerminal(queue("operation", "", "", "Canceled")));
  EXPECT_FALSE(isStoreUpdateTerminal(queue("operation", "", "completed", "completed")));
  // A completed operation is not a terminal failure, but if the app is still running at the time
  // limit, the update is handed to the Store; a running download is left to go on.
  EXPECT_TRUE(queueStartTimeoutHandsOff(queue("operation", "", "completed", "completed")));
  EXPECT_FALSE(queueStartTimeoutHandsOff(queue("operation", "", "downloading")));
}

}  // namespace
}  // namespace services
