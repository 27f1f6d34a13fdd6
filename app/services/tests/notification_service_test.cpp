// The desktop notifications against cloudsim's alarm messages, on a session bus of the
// test's own with a notification-server stand-in, and the app clock a fake one: what a
// poll shows (nothing at first, at most five, nothing late), the per-device interval,
// NVR channels, the mobile visibility rules, the stored switches, and a click.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include "await_task.h"
#include "cloud_api/app_web_api/app_web_api.h"
#include "core/service_locator.h"
#include "dbus_stand_ins.h"
#include "desktop_entry/desktop_entry.h"
#include "file_text.h"
#include "model_list_device_provider.h"
#include "model/providers/messages/message_manager.h"
#include "model/providers/messages/message_provider.h"
#include "model/view_model/device_model.h"
#include "provider_cloud_test.h"
#include "services/notifications/desktop_notification_service.h"
#include "stores/device_manager.h"
#include "stores/device_rebind_history_manager.h"
#include "stores/preferences.h"
#include "translations/tr.h"

namespace services {
namespace {

using model::testing::ProviderCloudTest;
using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// The user whose devices and messages the cases work with. The id is also part of the preference
// names that the test of the stored switches spells out, so changing it here means changing it
// there.
constexpr int64_t kOwner = 100001;
constexpr const char* kOwnerKey = "ak-owner-7f3c9e21b4";
constexpr const char* kCamera = "NOTE-CAM-01";
constexpr const char* kNvr = "NOTE-NVR-02";

// Builds one simulator device. The record says "IPC" for each of them, the recorder included; the
// type NVR is given by addEntry() in SetUp.
Json device(const std::string& did, Json cloud) {
  return Json{{"did", did}, {"owner", kOwner}, {"record", {{"name", did}, {"type", "IPC"}}}, {"cloud", std::move(cloud)}};
}

// Brings three sides together: the simulated cloud that holds the messages, the app clock that
// moves only when a test moves it, and the notification server that answers from its own thread. A
// case usually calls start() for the silent first poll, adds messages, calls poll() and then looks
// at what server_ recorded.
class NotificationServiceTest : public ProviderCloudTest {
 protected:
  // The simulator starts once for the whole suite, so messages added by one case are still there
  // in the next.
  static void SetUpTestSuite() {
    testsupport::CloudsimFixture::Options options;
    options.fixture = testsupport::CloudsimFixture::defaultFixture();
    // Two messages of the camera an hour before the anchor: there before the first poll.
    options.fixture["devices"].push_back(device(
        kCamera, {{"messages", Json::array({{{"hours_ago", 1}, {"record", {{"uid", kCamera}, {"dz", "18"}, {"fileid", "old-1"}}}},
                                           {{"hours_ago", 1.5}, {"record", {{"uid", kCamera}, {"dz", "18"}, {"fileid", "old-2"}}}}})}}));
    options.fixture["devices"].push_back(device(kNvr, {{"messages", Json::array()}}));
    options.fixture["devices"].push_back(device("NOTE-NEW-03", {{"messages", Json::array()}}));
    options.fixture["devices"].push_back(device("NOTE-UPD-04", {{"messages", Json::array()}}));
    // Has to match anchor(): with 20:00 the two old messages lie at 19:00 and 18:30, both within
    // the two hours that the first poll looks back.
    options.fixture["relativeAnchor"] = "20:00:00";
    startSim(options);
  }
  static void TearDownTestSuite() { stopSim(); }

  void SetUp() override {
    StoreTest::SetUp();
    setUpWorld(kOwner, kOwnerKey, anchor());
    // An ASSERT that fails inside setUpWorld() leaves only that function, so SetUp has to check
    // for it and stop by itself.
    if (HasFatalFailure()) return;
    // Cloudsim keeps the messages of earlier cases, and a message's key is its device and
    // time: each case starts minutes after the last so that none adds a key already seen.
    static int cases = 0;
    // The first case starts at the anchor, the second 7 minutes later, the third 14. A case that
    // dates a message more than seven minutes back could meet the times used by the case before
    // it.
    clock_.advance(std::chrono::minutes(7 * cases++));
    // After a skip here TearDown still runs, with provider_ and service_ not yet created; that is
    // why TearDown checks provider_ first.
    if (!server_.registered()) GTEST_SKIP() << "no session bus (run under dbus-run-session)";
    devices_ = std::make_shared<model::testing::ModelListDeviceProvider>();
    core::Locator::global().put<model::IDeviceProvider>(devices_);
    provider_ = std::make_shared<model::MessageProvider>();
    ASSERT_TRUE(testsupport::awaitTaskVoid(provider_->cleanMessage()));
    // The doorbell index and the message manager are shared by the whole process and would
    // otherwise carry entries over from the case before.
    model::MessageProvider::doorbells() = model::DoorbellIndex{};
    model::MessageManager::getInstance().clean(std::to_string(kOwner));
    // The name holds "&", "<" and ">" so that any escaping would show in the notifications. The
    // date three days back keeps the rule about newly added devices from hiding messages.
    addEntry(kCamera, "前门 & <Door>", "IPC", anchor().addDays(-3), kOwner);
    addEntry(kNvr, "Recorder", "NVR", anchor().addDays(-3), kOwner);
    server_.clear();
    // Created last, once the provider and the devices it works with are in place.
    service_ = std::make_unique<DesktopNotificationService>(environment());
  }
  void TearDown() override {
    // The service goes first, since its environment hands out a plain pointer to provider_.
    service_.reset();
    if (provider_) (void)testsupport::awaitTaskVoid(provider_->cleanMessage());
    provider_.reset();
    devices_.reset();
    tearDownWorld();
  }

  // An evening hour, so that the two-hour window of each case stays within the same day.
  static QDateTime anchor() { return QDateTime(QDate::currentDate(), QTime(20, 0)); }

  // The callbacks read the fixture's fields when they are called. A case can sign the user out in
  // the middle of its run; the cases that change the app's name or identity build a new service.
  DesktopNotificationEnvironment environment() {
    DesktopNotificationEnvironment environment;
    environment.currentUserId = [this]() -> QCoro::Task<std::optional<std::string>> {
      return userTask(signedIn_ ? std::optional<std::string>(std::to_string(kOwner)) : std::nullopt);
    };
    environment.messageProvider = [this] { return provider_.get(); };
    environment.appName = [this] { return appName_; };
    environment.packageIdentity = [this]() { return identityTask(identity_); };
    environment.executablePath = [] { return QStringLiteral("/opt/corvane/app_corvane_desktop"); };
    // The application entry is written under the case's own folder and not into the user's real
    // one.
    environment.applicationsFolder = [this] { return QString::fromStdString(path("applications").string()); };
    environment.showMainWindow = [this]() {
      ++windowShown_;
      return userTaskVoid();
    };
    // There is no window that draws frames, so the task runs at once.
    environment.afterNextFrame = [](std::function<void()> task) { task(); };
    return environment;
  }
  // These coroutines are static and take their values by copy. The value then lives in the
  // coroutine itself and does not depend on the lambda that started it.
  static QCoro::Task<std::optional<std::string>> userTask(std::optional<std::string> user) { co_return user; }
  static QCoro::Task<std::optional<PackageIdentity>> identityTask(std::optional<PackageIdentity> identity) {
    co_return identity;
  }
  static QCoro::Task<void> userTaskVoid() { co_return; }

  // A new record of a device at `at` (the app clock's time).
  void addMessage(const std::string& did, const QDateTime& at, Json record) {
    // The record is a copy, so setting the device and the default "dz" does not touch the caller's
    // data. Messages of one device need different times, because the time is part of a message's
    // key.
    record["uid"] = did;
    if (!record.contains("dz")) record["dz"] = "18";
    ASSERT_TRUE(sim().control({{"cmd", "add_message"}, {"did", did}, {"at_ms", at.toMSecsSinceEpoch()}, {"record", record}}));
  }
  // A poll as the timer runs it, a minute after the last one (the provider refreshes).
  void poll(std::chrono::seconds after = 60s) {
    // The clock moves first: after 60 s the provider asks the cloud again, while with 0s the poll
    // reads the list the provider already holds.
    clock_.advance(after);
    // The argument is true only while the service has not had its first poll; after start() it is
    // false.
    ASSERT_TRUE(runVoid(service_->pollNewMessages(!service_->isSeeded())));
    settle();
  }
  // The notifications' calls and their answers (the server answers from its own thread):
  // until no new one came for 300 ms.
  void settle() {
    // Measured in real time and not on the app clock. With nothing to show it returns after about
    // 300 ms, each new notification starts the 300 ms again, and 5 s is the limit. Without it a
    // test could count the notifications before the server's thread has recorded them.
    size_t seen = server_.shown().size();
    QElapsedTimer quiet, all;
    quiet.start();
    all.start();
    while (quiet.elapsed() < 300 && all.elapsed() < 5000) {
      QTest::qWait(20);
      if (const size_t now = server_.shown().size(); now != seen) {
        seen = now;
        quiet.restart();
      }
    }
  }
  // What the message page would do meanwhile: load the day, which fills the provider's
  // list that the polls between refreshes read.
  void loadIntoProvider() {
    // Loads from the start of the poll's window up to the app clock's present, so a message dated
    // later than that is not asked for.
    const int64_t now = clock_.nowMsSinceEpoch();
    ASSERT_TRUE(run(provider_->getMessagesV2({}, {}, now, notificationWindowStart(clock_.now()).toMSecsSinceEpoch())));
  }
  void start() {
    ASSERT_TRUE(runVoid(service_->startForCurrentUser()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          // The app clock does not run by itself, so each check pushes it on by 10 ms until the
          // first poll is through. The clock therefore stands later after start() than before, and
          // the cases read clock_.now() afterwards.
          clock_.advance(10ms);
          return service_->isSeeded();
        },
        20000));
  }
  std::vector<QString> bodies() const {
    std::vector<QString> out;
    for (const auto& shown : server_.shown()) out.push_back(shown.body);
    return out;
  }

  // Declared first and so destroyed last: the server is still there while the other members go.
  testing::NotificationServerStandIn server_;
  std::shared_ptr<model::testing::ModelListDeviceProvider> devices_;
  std::shared_ptr<model::MessageProvider> provider_;
  std::unique_ptr<DesktopNotificationService> service_;
  bool signedIn_ = true;
  std::string appName_ = "Corvane Durud";
  // A default identity stands for an app without a package, which makes the service write its own
  // application entry.
  std::optional<PackageIdentity> identity_ = PackageIdentity{};
  int windowShown_ = 0;
};

TEST_F(NotificationServiceTest, TheFirstPollIsSilentAndSixNewGiveFive) {
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_TRUE(service_->isRunning());
  EXPECT_TRUE(server_.shown().empty()) << "the first poll only records the messages of the last two hours";
  const QDateTime added = clock_.now();
  // The six messages lie one second apart, from 60 s to 55 s before `added`, so each has its own
  // key and the order can be checked.
  for (int i = 0; i < 6; ++i) addMessage(kCamera, added.addSecs(-60 + i), {{"fileid", "new-" + std::to_string(i)}});
  ASSERT_NO_FATAL_FAILURE(poll());
  // The five shown are those at -60 s to -56 s; the one at -55 s is over the limit.
  ASSERT_EQ(server_.shown().size(), 5u);
  const auto first = server_.shown()[0];
  EXPECT_EQ(first.summary, "前门 & <Door>") << "the summary is plain text: the name as it is";
  EXPECT_TRUE(first.body.endsWith(added.addSecs(-60).toString("HH:mm:ss"))) << first.body.toStdString();
  EXPECT_TRUE(server_.shown()[4].body.endsWith(added.addSecs(-56).toString("HH:mm:ss"))) << "the oldest five";
  EXPECT_EQ(first.appName, "Corvane Durud");
  // The list holds pairs of a key and its label, so two entries mean a single action.
  EXPECT_EQ(first.actions, (QStringList{"default", shell::trKey("打开")})) << "only a click on the body, named";
  EXPECT_EQ(first.hints.value("desktop-entry").toString(), "Corvane Durud");
  // No message was added for this poll, so a sixth notification could only be the one left out
  // before.
  ASSERT_NO_FATAL_FAILURE(poll());
  EXPECT_EQ(server_.shown().size(), 5u) << "the sixth was remembered, never shown later";

  // The application entry the notifications name, made once (unpackaged).
  const auto entry = desktop_entry::parse(readFileText(path("applications/Corvane Durud.desktop")));
  ASSERT_TRUE(entry);
  EXPECT_EQ(desktop_entry::execArguments(entry->at("Exec")), std::vector<std::string>{"/opt/corvane/app_corvane_desktop"});
}

// The poll timer may fire a little early: the poll a minute after the cloud was last asked
// asks it again even when 59 s have passed, or the cloud would be asked every 90 s.
TEST_F(NotificationServiceTest, APollAMinuteAfterTheLastRefreshAsksTheCloudEvenIfTheTimerFiredEarly) {
  // Taken before start(), so the refresh of the first poll happens at this time or a little later.
  // At `before` plus 59 s the last refresh is then at most 59 s ago.
  const QDateTime before = clock_.now();
  ASSERT_NO_FATAL_FAILURE(start());
  const auto advanceTo = [&](const QDateTime& at) {
    // start() has already moved the clock by an unknown number of small steps. The check stops the
    // case if the aimed time has passed, instead of turning the clock back.
    ASSERT_LT(clock_.now(), at);
    clock_.advance(std::chrono::milliseconds(clock_.now().msecsTo(at)));
  };
  ASSERT_NO_FATAL_FAILURE(advanceTo(before.addSecs(30)));
  // Called directly, because poll() would move the clock on. The message is added only after this
  // poll, so the one at 59 s can show it only by asking the cloud again.
  ASSERT_TRUE(runVoid(service_->pollNewMessages(false)));
  addMessage(kCamera, clock_.now().addSecs(5), {{"fileid", "after-the-half-minute"}});
  ASSERT_NO_FATAL_FAILURE(advanceTo(before.addSecs(59)));
  ASSERT_TRUE(runVoid(service_->pollNewMessages(false)));
  settle();
  EXPECT_EQ(server_.shown().size(), 1u) << "59 s or less after the seeding's refresh, the cloud was asked";
}

TEST_F(NotificationServiceTest, ALateMessageShowsOnlyWithinFiveMinutesOfTheNewest) {
  ASSERT_NO_FATAL_FAILURE(start());
  // The limit is counted from this message's time and not from the clock: a message exactly 300 s
  // older still passes, one 301 s older does not.
  const QDateTime newest = clock_.now().addSecs(-30);
  addMessage(kCamera, newest, {{"fileid", "newest"}});
  ASSERT_NO_FATAL_FAILURE(poll());
  ASSERT_EQ(server_.shown().size(), 1u);
  // Earlier than five minutes before the newest is too late; five minutes or less is not.
  addMessage(kCamera, newest.addSecs(-301), {{"fileid", "late-301"}});
  addMessage(kCamera, newest.addSecs(-300), {{"fileid", "late-300"}});
  addMessage(kCamera, newest.addSecs(-299), {{"fileid", "late-299"}});
  ASSERT_NO_FATAL_FAILURE(poll());
  ASSERT_EQ(server_.shown().size(), 3u) << "-301 s is too late, -300 s and -299 s are not";
  // Within one poll the older message is shown first, so -300 s comes before -299 s.
  EXPECT_TRUE(server_.shown()[1].body.endsWith(newest.addSecs(-300).toString("HH:mm:ss")));
  EXPECT_TRUE(server_.shown()[2].body.endsWith(newest.addSecs(-299).toString("HH:mm:ss")));
}

TEST_F(NotificationServiceTest, ThePerDeviceIntervalAndTheNvrChannelsKeyAndPushSwitch) {
  // Channel 1 of the NVR has push off, channel 2 on.
  std::vector<std::shared_ptr<stores::ChannelModel>> channels;
  for (int channel : {1, 2}) {
    // The channels are called "NOTE-NVR-02_1" and "NOTE-NVR-02_2". The interval of channel 2 is
    // stored under that second name, apart from the recorder's own.
    auto model = std::make_shared<model::DeviceModel>(std::string(kNvr) + "_" + std::to_string(channel), nullptr);
    model->nvrId = std::string(kNvr) + "_" + std::to_string(channel);
    model->push.set(channel == 2);
    channels.push_back(model);
  }
  stores::DeviceManager::getInstance().addDeviceModelMap(kNvr, channels);
  // awaitTask gives no value when the task does not finish, and value_or(false) turns that into a
  // failure too.
  ASSERT_TRUE(testsupport::awaitTask(service_->setDeviceNotificationIntervalSeconds(kCamera, 30)).value_or(false));
  ASSERT_TRUE(testsupport::awaitTask(service_->setDeviceNotificationIntervalSeconds(std::string(kNvr) + "_2", 30)).value_or(false));
  ASSERT_NO_FATAL_FAILURE(start());

  const QDateTime t = clock_.now();
  addMessage(kCamera, t.addSecs(-20), {{"fileid", "a"}});
  addMessage(kCamera, t.addSecs(-10), {{"fileid", "b"}});
  // The payload is JSON text inside a string, and its "ch" names the channel. The last message
  // below has no payload and so counts for the recorder itself.
  addMessage(kNvr, t.addSecs(-15), {{"type", "nvr"}, {"payload", R"({"ch":1})"}});
  addMessage(kNvr, t.addSecs(-14), {{"type", "nvr"}, {"payload", R"({"ch":2})"}});
  addMessage(kNvr, t.addSecs(-13), {{"type", "nvr"}, {"payload", R"({"ch":2})"}, {"fileid", "c2b"}});
  addMessage(kNvr, t.addSecs(-12), {{"type", "nvr"}});
  ASSERT_NO_FATAL_FAILURE(poll());
  std::map<QString, int> perTitle;
  for (const auto& shown : server_.shown()) ++perTitle[shown.summary];
  EXPECT_EQ(perTitle["前门 & <Door>"], 1) << "two of the camera within 30 s: one";
  EXPECT_EQ(server_.shown().size(), 3u) << "the camera once, channel 2 once (its own key), the NVR itself once;"
                                           " channel 1 has push off";

  // A further message: shown only by a poll 30 s after the camera's last notification
  // (polls between the minute's refreshes read the provider's list).
  addMessage(kCamera, clock_.now().addSecs(20), {{"fileid", "c"}});
  // The message dated 20 s ahead lies in the past after this step. Less than a minute has gone by
  // since the last refresh, so the provider's list has to be filled by hand before the poll.
  clock_.advance(29s);
  ASSERT_NO_FATAL_FAILURE(loadIntoProvider());
  ASSERT_NO_FATAL_FAILURE(poll(0s));
  EXPECT_EQ(server_.shown().size(), 3u) << "29 s after the last one";
  // Another new message, so that the notification at 30 s does not depend on the earlier one being
  // offered a second time.
  addMessage(kCamera, clock_.now().addSecs(-1), {{"fileid", "d"}});
  clock_.advance(1s);
  ASSERT_NO_FATAL_FAILURE(loadIntoProvider());
  // poll(0s) leaves the clock alone, which keeps the distance at exactly 30 s: the interval counts
  // as over when it is reached, not only once it is exceeded.
  ASSERT_NO_FATAL_FAILURE(poll(0s));
  EXPECT_EQ(server_.shown().size(), 4u) << "30 s after it";
}

TEST_F(NotificationServiceTest, StoredSwitchesAndIntervalsAndNoUser) {
  const std::string key = std::string(kNvr) + "_3";
  struct Row {
    int64_t set;
    bool storedAfter;
    int64_t read;
  };
  // The order matters. 45 and -30 are accepted but leave nothing stored, 1800 is kept, and the 0
  // after it has to delete the stored 1800 again.
  for (const Row& row : {Row{45, false, 0}, Row{-30, false, 0}, Row{1800, true, 1800}, Row{0, false, 0}}) {
    EXPECT_TRUE(testsupport::awaitTask(service_->setDeviceNotificationIntervalSeconds(key, row.set)).value_or(false));
    EXPECT_EQ(stores::Preferences::instance().contains("desktop_notification_device_interval_100001_" + key), row.storedAfter)
        << row.set;
    EXPECT_EQ(testsupport::awaitTask(service_->getDeviceNotificationIntervalSeconds(key)), row.read) << row.set;
  }
  // Written past the service, so the reading side has to reject the value on its own.
  ASSERT_TRUE(stores::Preferences::instance().writeRaw("desktop_notification_device_interval_100001_" + key,
                                                        core::KvValue(int64_t(45))));
  EXPECT_EQ(testsupport::awaitTask(service_->getDeviceNotificationIntervalSeconds(key)), 0) << "a stored 45 reads 0";
  // A blank device id is refused. value_or(true) gives the opposite of the expected answer, so a
  // task that does not finish cannot pass as a refusal.
  EXPECT_FALSE(testsupport::awaitTask(service_->setDeviceNotificationIntervalSeconds("  ", 30)).value_or(true));

  EXPECT_TRUE(testsupport::awaitTask(service_->isEnabledForCurrentUser()).value_or(false)) << "on when nothing is stored";
  // True means that the switch was stored; it is not the switch's new state.
  EXPECT_TRUE(testsupport::awaitTask(service_->setEnabledForCurrentUser(false)).value_or(false));
  EXPECT_FALSE(testsupport::awaitTask(service_->isEnabledForCurrentUser()).value_or(true));
  ASSERT_TRUE(runVoid(service_->startForCurrentUser()));
  EXPECT_FALSE(service_->isRunning()) << "switched off";

  signedIn_ = false;
  // Counted after signing out, so that any key written by the calls below would show as a
  // difference.
  const size_t keys = stores::Preferences::instance().keysWithPrefix("desktop_notification").size();
  EXPECT_FALSE(testsupport::awaitTask(service_->isEnabledForCurrentUser()).value_or(true));
  EXPECT_FALSE(testsupport::awaitTask(service_->setEnabledForCurrentUser(true)).value_or(true));
  EXPECT_EQ(testsupport::awaitTask(service_->getDeviceNotificationIntervalSeconds(key)), 0);
  EXPECT_FALSE(testsupport::awaitTask(service_->setDeviceNotificationIntervalSeconds(key, 60)).value_or(true));
  EXPECT_EQ(stores::Preferences::instance().keysWithPrefix("desktop_notification").size(), keys) << "nothing stored";
  // Starting without a user is no failure: the task completes and the service just does not run.
  ASSERT_TRUE(runVoid(service_->startForCurrentUser()));
  EXPECT_FALSE(service_->isRunning());
}

TEST_F(NotificationServiceTest, WhatTheMobileAppWouldHide) {
  // The poll's window: today from midnight, at most two hours back.
  struct Window {
    QTime now;
    QTime start;
  };
  // Two hours before 00:30 would be 22:30 of the day before, so the window starts at midnight; at
  // 15:00 it starts at 13:00.
  for (const Window& row : {Window{QTime(0, 30), QTime(0, 0)}, Window{QTime(15, 0), QTime(13, 0)}})
    EXPECT_EQ(notificationWindowStart(QDateTime(QDate(2024, 5, 10), row.now)), QDateTime(QDate(2024, 5, 10), row.start));

  // A device added at 10:00 and a device whose cloud was updated at 11:30, seen at 11:00.
  const QDate today = QDate::currentDate();
  // The window then starts at 09:00, and all four messages below lie inside it. What is missing
  // from the result was dropped by the visibility rules and not by the window.
  clock_.setNow(QDateTime(today, QTime(11, 0)));
  addEntry("NOTE-NEW-03", "New", "IPC", QDateTime(today, QTime(10, 0)), kOwner);
  addEntry("NOTE-UPD-04", "Updated", "IPC", QDateTime(today.addDays(-3), QTime(10, 0)), kOwner);
  // The update is stored as text and lies half an hour ahead of the clock.
  ASSERT_TRUE(stores::DeviceManager::getInstance().setCloudUpdateTime(
      "NOTE-UPD-04", QDateTime(today, QTime(11, 30)).toString("yyyy-MM-dd HH:mm:ss").toStdString()));
  // Only devices without messages later today: the provider answers the whole day.
  stores::DeviceManager::getInstance().removeDevice(kCamera);
  stores::DeviceManager::getInstance().removeDevice(kNvr);
  ASSERT_NO_FATAL_FAILURE(start());
  addMessage("NOTE-NEW-03", QDateTime(today, QTime(9, 59)), {{"fileid", "n1"}});
  // A message at the very minute the device was added is shown.
  addMessage("NOTE-NEW-03", QDateTime(today, QTime(10, 0)), {{"fileid", "n2"}});
  // This limit falls the other way: exactly one hour before the update is still hidden, and 10:31
  // is the first time shown.
  addMessage("NOTE-UPD-04", QDateTime(today, QTime(10, 30)), {{"fileid", "u1"}});
  addMessage("NOTE-UPD-04", QDateTime(today, QTime(10, 31)), {{"fileid", "u2"}});
  ASSERT_NO_FATAL_FAILURE(poll());
  const auto shown = bodies();
  std::vector<std::string> times;
  // The body ends with the time as HH:mm:ss, which is eight characters.
  for (const QString& body : shown) times.push_back(body.right(8).toStdString());
  // Sorted because the case does not check the order between the two devices.
  std::sort(times.begin(), times.end());
  EXPECT_EQ(times, (std::vector<std::string>{"10:00:00", "10:31:00"}))
      << "09:59 before the device was added, 10:30 an hour before the cloud's update";
}

TEST_F(NotificationServiceTest, AClickBringsTheWindowBackAndOpensTheDevice) {
  std::vector<NotificationTarget> opened;
  service_->setClickHandler([&](const NotificationTarget& target) { opened.push_back(target); });
  ASSERT_NO_FATAL_FAILURE(start());
  addMessage(kNvr, clock_.now().addSecs(-10), {{"type", "nvr"}, {"payload", R"({"ch":2})"}});
  addMessage(kCamera, clock_.now().addSecs(-5), {{"fileid", "x"}});
  ASSERT_NO_FATAL_FAILURE(poll());
  ASSERT_EQ(server_.shown().size(), 2u);
  // The recorder's message is five seconds older than the camera's, so it comes first.
  server_.click(server_.shown()[0].id);
  // The click travels over the bus and arrives later, so the case waits for the handler and does
  // not check at once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1; }, 3000));
  EXPECT_EQ(windowShown_, 1);
  EXPECT_EQ(opened[0].deviceId, kNvr);
  // The channel comes from the message's payload and lets the click open channel 2, not just the
  // recorder.
  EXPECT_EQ(opened[0].channel, 2);
  server_.close(server_.shown()[1].id);
  // Gives the close signal time to cross the bus. The count is zero afterwards, so the clicked
  // notification has been forgotten as well.
  QTest::qWait(100);
  EXPECT_EQ(service_->notifier().registeredCount(), 0u) << "a closed notification is forgotten";
  server_.click(server_.shown()[1].id);
  QTest::qWait(100);
  EXPECT_EQ(opened.size(), 1u) << "a closed one no longer opens anything";
}

// The app's own notifications (the Store update's): plain texts for a server that reads
// no markup, one button that runs its action, none without a label.
TEST_F(NotificationServiceTest, AnAppNotificationCarriesOneButtonThatRunsItsAction) {
  int opened = 0;
  // start() is not called in this case: the app's own notifications do not need the message
  // polling.
  auto shown = service_->showAppNotification("store_update_paused", QStringLiteral("版本更新"),
                                             QStringLiteral("<b>暂停</b> & \"继续\""), QStringLiteral("打开 Microsoft Store"),
                                             [&] { ++opened; });
  ASSERT_EQ(testsupport::awaitTask(std::move(shown), std::chrono::seconds(3)), std::optional<bool>(true));
  ASSERT_EQ(server_.shown().size(), 1u);
  const auto notification = server_.shown()[0];
  EXPECT_EQ(notification.summary, QStringLiteral("版本更新"));
  EXPECT_EQ(notification.body, QStringLiteral("<b>暂停</b> & \"继续\""));
  // Two pairs of key and label: "default" for a click on the body, then the button, whose key is
  // entry 2 and whose label is entry 3.
  ASSERT_EQ(notification.actions.size(), 4);
  EXPECT_EQ(notification.actions[0], QStringLiteral("default"));
  EXPECT_EQ(notification.actions[3], QStringLiteral("打开 Microsoft Store"));
  server_.click(notification.id);
  QTest::qWait(100);
  EXPECT_EQ(opened, 0) << "a click on the body is not the button";

  auto again = service_->showAppNotification("store_update_paused", QStringLiteral("版本更新"), QStringLiteral("x"),
                                             QStringLiteral("打开 Microsoft Store"), [&] { ++opened; });
  ASSERT_EQ(testsupport::awaitTask(std::move(again), std::chrono::seconds(3)), std::optional<bool>(true));
  // The key is taken from what was sent, so the case does not depend on its spelling. The second
  // notification has the same name as the first and is still recorded as a new one.
  server_.invoke(server_.shown()[1].id, server_.shown()[1].actions[2]);
  ASSERT_TRUE(QTest::qWaitFor([&] { return opened == 1; }, 3000));

  auto plain = service_->showAppNotification("store_update_installing", QStringLiteral("版本更新"), QStringLiteral("y"),
                                             QString(), {});
  ASSERT_EQ(testsupport::awaitTask(std::move(plain), std::chrono::seconds(3)), std::optional<bool>(true));
  // An empty label leaves only the default pair.
  EXPECT_EQ(server_.shown()[2].actions, (QStringList{QStringLiteral("default"), shell::trKey("打开")})) << "no button";
}

// A server that reads markup in bodies ("body-markup"): the body's "&", "<" and ">" go
// as entities, the summary and the labels still as plain text.
TEST_F(NotificationServiceTest, ABodyIsEscapedOnlyForAServerThatReadsMarkup) {
  // Set before the service sends its first notification.
  server_.setCapabilities({QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")});
  auto shown = service_->showAppNotification("store_update_paused", QStringLiteral("A & <B>"),
                                             QStringLiteral("<b>暂停</b> & 继续"), QStringLiteral("<继续>"), {});
  ASSERT_EQ(testsupport::awaitTask(std::move(shown), std::chrono::seconds(3)), std::optional<bool>(true));
  ASSERT_EQ(server_.shown().size(), 1u);
  const auto notification = server_.shown()[0];
  EXPECT_EQ(notification.summary, QStringLiteral("A & <B>"));
  EXPECT_EQ(notification.body, QStringLiteral("&lt;b&gt;暂停&lt;/b&gt; &amp; 继续"));
  // The button is sent although its action is empty, because it has a label. The label keeps its
  // "<" and ">" as they are.
  EXPECT_EQ(notification.actions, (QStringList{"default", shell::trKey("打开"), "app_button", "<继续>"}));
}

TEST_F(NotificationServiceTest, AnUnknownAppGetsNoNotificationsAndAPackageUsesItsIdentity) {
  appName_ = "Unknown";
  // A new service is built so that the changed name counts from its start.
  service_ = std::make_unique<DesktopNotificationService>(environment());
  EXPECT_FALSE(testsupport::awaitTask(service_->ensureInitialized()).value_or(true));
  ASSERT_TRUE(runVoid(service_->startForCurrentUser()));
  EXPECT_FALSE(service_->isRunning()) << "no brand: no polling";

  appName_ = "Corvane Durud";
  identity_ = PackageIdentity{true, "Tolmek.CorvaneDurud_8wekyb3d8bbwe"};
  service_ = std::make_unique<DesktopNotificationService>(environment());
  ASSERT_NO_FATAL_FAILURE(start());
  addMessage(kCamera, clock_.now().addSecs(-5), {{"fileid", "p"}});
  ASSERT_NO_FATAL_FAILURE(poll());
  ASSERT_EQ(server_.shown().size(), 1u);
  // For a package the hint is the identity's name followed by "!App", where the unpackaged app
  // sends its plain name.
  EXPECT_EQ(server_.shown()[0].hints.value("desktop-entry").toString(), "Tolmek.CorvaneDurud_8wekyb3d8bbwe!App");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path("applications/Corvane Durud.desktop").string())))
      << "a package needs no entry of ours";

  // From here on the server answers Notify with an error. The flag is atomic because the server
  // reads it on its own thread.
  server_.refuse = true;
  addMessage(kCamera, clock_.now().addSecs(-2), {{"fileid", "q"}});
  ASSERT_NO_FATAL_FAILURE(poll());
  // One notification is left registered: the one shown before the server began to refuse.
  EXPECT_EQ(service_->notifier().registeredCount(), 1u) << "the refused one is not kept, the shown one is";
  EXPECT_TRUE(service_->isRunning()) << "the session goes on";
}

}  // namespace
}  // namespace services
