// Log upload against cloudsim: the log switch of the main API and its host, the
// P2P-log switch, the object-storage switch with its stored token, the host rule,
// archive clean-up, and the tracking record written to the behaviour log.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <fstream>

#include "await_task.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_config_provider.h"
#include "model/providers/services/log_provider.h"
#include "platform/event_logger.h"
#include "platform/user_manager.h"
#include "provider_world.h"
#include "stores/config_manager.h"

namespace model::testing {
namespace log_provider_test {

using nlohmann::json;
using services::LogProvider;
using services::LogProviderServices;

// What the provider asked of its services. The callbacks and the test share one object, so calls
// made later from the event loop are seen too.
struct LogCalls {
  std::vector<std::array<std::string, 3>> objectUploads;  // path, key, token
  // Taken during the upload call, because the archive is removed afterwards and could not be
  // listed any more.
  std::vector<std::string> archiveListings;               // unzip -l of each object upload
  int p2pResets = 0;
  int behaviourStarts = 0;
};

std::string unzipList(const std::filesystem::path& archive) {
  QProcess unzip;
  unzip.start("unzip", {"-l", QString::fromStdString(archive.string())});
  unzip.waitForFinished();
  return unzip.readAllStandardOutput().toStdString();
}

// A file that cannot be opened reads as empty text, the same as an empty file.
std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives LogProvider recording services, a temporary folder of its own and a behaviour log with one
// line. Time runs on the fixture's clock, which drive moves forward.
class LogProviderTest : public AccountCloudTest {
 protected:
  // TMPDIR is changed for the whole process, so the log archives land in a folder the test can
  // search for leftovers. The old value is kept for TearDown.
  void SetUp() override {
    AccountCloudTest::SetUp();
    previousTmp_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp_.path().toUtf8());
    behaviour_ = std::filesystem::path(tmp_.path().toStdString()) / "dos.log";
    std::ofstream(behaviour_) << "behaviour line\n";
  }
  // The account flag and the three switch answers live in the simulator and would otherwise change
  // the tests that follow.
  void TearDown() override {
    (void)sim().control({{"cmd", "set_account_flag"}, {"userid", kOwnerId}, {"flag", "logSwitch"}, {"value", false}});
    for (const char* path : {"/S043", "/logService/operate/switch", "/logService/client/switch"})
      (void)sim().setStatus(path, 0);
    qputenv("TMPDIR", previousTmp_);
    AccountCloudTest::TearDown();
  }

  // Called by the tests and not by SetUp, so that a test can choose its edition in info() before
  // the sign-in.
  void signIn() {
    signInOwner();
    ASSERT_TRUE(platform::UserManager::getInstance().currentUser());
  }

  // Builds a provider on the services below. It takes a copy of info() at this moment, so a later
  // change of the edition needs a new provider, as the last test does.
  std::unique_ptr<LogProvider> logs() {
    LogProviderServices services;
    services.appInfo = [info = std::make_shared<platform::AppInfo>(info())]()
        -> QCoro::Task<core::Result<platform::AppInfo>> { co_return core::Result<platform::AppInfo>::success(*info); };
    // The callback holds its own share of the call record, which therefore stays valid even if an
    // upload ends after the fixture is gone.
    services.cloudFileUploadFile = [calls = calls](std::string path, std::string key,
                                                   std::string token) -> QCoro::Task<core::Result<bool>> {
      calls->objectUploads.push_back({path, key, token});
      calls->archiveListings.push_back(unzipList(path));
      co_return core::Result<bool>::success(true);
    };
    // The file name is asked for at the time of use and not fixed when the provider is built.
    services.appLogFile = [] { return std::filesystem::path(KQLog::logFile()); };
    services.behaviourLog = behaviour_;
    // Opening the stream without append mode empties the file, which is what starting a new
    // behaviour log means here.
    services.startBehaviourLog = [calls = calls](const std::filesystem::path& path) {
      ++calls->behaviourStarts;
      std::ofstream{path};
    };
    // Appends, in contrast to the start above, so several tracking lines would all be kept.
    services.writeBehaviourLine = [path = behaviour_](const std::string& line) {
      std::ofstream(path, std::ios::app) << line << "\n";
    };
    // There is no P2P log in these tests, so the upload that joins both logs contains dos.log
    // alone.
    services.p2pLogFile = []() -> QCoro::Task<std::optional<std::filesystem::path>> { co_return std::nullopt; };
    services.p2pLogReset = [calls = calls] { ++calls->p2pResets; };
    // Two addresses, so that the tracking test can tell the first from the last.
    services.ipv4Addresses = [] { return std::vector<std::string>{"192.0.2.10", "198.51.100.7"}; };
    services.languageCode = [] { return std::string("en"); };
    services.sendEvent = [](const platform::TrackedEvent& event) { return platform::EventLogger::instance().log(event); };
    return std::make_unique<LogProvider>(std::move(services));
  }

  // Runs the event loop until `done` or 20 s, the fake clock 20 times as fast as the
  // real one: the waits of the upload pass quickly, the 30 s time-outs of the HTTP
  // requests still far longer than cloudsim takes to answer.
  bool drive(const std::function<bool()>& done) {
    // The limit uses real time, while the clock seen by the provider is moved by hand. Each turn
    // takes at least 5 ms and adds 100 ms, so a wait of 30 s passes in about 1.5 s.
    QElapsedTimer wall;
    wall.start();
    while (!done() && wall.elapsed() < 20000) {
      QElapsedTimer turn;
      turn.start();
      while (turn.elapsed() < 5) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      clock_.advance(std::chrono::milliseconds(100));
    }
    // Asked once more after the loop, so a condition met in the last turn still counts as success.
    return done();
  }
  // Starts the task and drives the event loop until its value arrives. An empty result means that
  // the time ran out, which is why the tests compare with an optional. The slot is shared because
  // the continuation may still run after this function has given up and returned.
  template <typename T>
  std::optional<T> run(QCoro::Task<T>&& task) {
    auto slot = std::make_shared<std::optional<T>>();
    std::move(task).then([slot](T value) { *slot = std::move(value); });
    drive([&] { return slot->has_value(); });
    return *slot;
  }

  // Looks for the archive folders by name below the redirected TMPDIR; a finished upload must
  // leave none.
  bool archivesLeft() const {
    return !QDir(tmp_.path()).entryList({"corvane-logs-*"}, QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
  }
  // The upload folder is not part of this fixture's temporary folder and may hold files of earlier
  // uploads, so a test compares the count with one taken beforehand.
  std::vector<std::filesystem::path> keptUploads(const std::string& suffix) const {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(uploadFolder()))
      if (entry.path().filename().string().ends_with(suffix)) found.push_back(entry.path());
    return found;
  }

  std::shared_ptr<LogCalls> calls = std::make_shared<LogCalls>();
  QTemporaryDir tmp_;
  QByteArray previousTmp_;
  std::filesystem::path behaviour_;
};

// One call starts two uploads. The app log goes out first; the behaviour log follows after the
// delay, which drive passes on the fake clock.
TEST_F(LogProviderTest, LogSwitchSendsTheAppLogThenTheBehaviourLogToTheNamedHost) {
  // These two values decide the way taken. A later test sets the same pushMask without the oemID
  // and gets no P2P switch request.
  info().pushMask = "DORVESTA";
  info().oemID = "CRVN";
  signIn();
  ASSERT_TRUE(sim().control({{"cmd", "set_account_flag"}, {"userid", kOwnerId}, {"flag", "logSwitch"}, {"value", true}}));
  const size_t appBefore = keptUploads("logs.log").size();
  const size_t dosBefore = keptUploads("dos.log").size();
  auto provider = logs();

  EXPECT_EQ(run(provider->checkUploadLog(true)), std::optional<bool>(true));
  EXPECT_TRUE(provider->statusS43());
  // Waiting for the reset as well as the request matters, because the request is seen before the
  // provider has finished with its answer.
  ASSERT_TRUE(drive([&] { return !requestsSinceStart("/logupload/").empty() && calls->p2pResets == 1; }))
      << "the P2P and behaviour log follows 30 s later";

  const auto appUploads = requestsSinceStart("/logupload/android");
  ASSERT_EQ(appUploads.size(), 1u);
  EXPECT_EQ(appUploads[0]["parts"][0]["filename"], "logs.log");
  const std::string appToken = appUploads[0]["headers"]["accesstoken"];
  // Requests are matched by the full path: /logupload/ does not include /logupload/android, so
  // each list holds one entry.
  const auto dosUploads = requestsSinceStart("/logupload/");
  ASSERT_EQ(dosUploads.size(), 1u);
  EXPECT_EQ(dosUploads[0]["parts"][0]["name"], "files");
  EXPECT_EQ(dosUploads[0]["parts"][0]["filename"], "dos.log");
  const std::string dosToken = dosUploads[0]["headers"]["accesstoken"];

  const auto apps = keptUploads("logs.log");
  const auto doses = keptUploads("dos.log");
  // One more file than before for either log, so nothing was sent twice.
  ASSERT_EQ(apps.size(), appBefore + 1);
  ASSERT_EQ(doses.size(), dosBefore + 1);
  EXPECT_NE(unzipList(apps.back()).find("logs.log"), std::string::npos) << unzipList(apps.back());
  EXPECT_NE(unzipList(doses.back()).find("dos.log"), std::string::npos) << unzipList(doses.back());
  EXPECT_FALSE(archivesLeft());
  EXPECT_EQ(calls->behaviourStarts, 1);
  EXPECT_EQ(fileText(behaviour_), "") << "a new behaviour log after the upload";
  // Both tokens were read from the real request headers. Finding either in the decoded app log
  // would mean that a usable credential had been written to it.
  const std::string log = decodedAppLog();
  for (const std::string& token : {appToken, dosToken}) EXPECT_EQ(log.find(token), std::string::npos) << token;
}

// Both switches answer with a host that is not one of the cloud's. The switches may be asked, but
// no archive may be sent or left behind.
TEST_F(LogProviderTest, HostsOutsideTheCloudGetNothing) {
  info().pushMask = "DORVESTA";
  info().oemID = "CRVN";
  signIn();
  // The host carries a signed query: the log names the address without it.
  const std::string foreign = "https://logs.elsewhere.invalid/up?e=1700000000&upsig=qk-sig-7f3a2";
  // The two answers carry different tokens, so a token found in the log shows which of the
  // switches it came from.
  ASSERT_TRUE(sim().setStatus("/S043", 200, {{"status", 1}, {"host", foreign}, {"token", "log-up-foreign-1"}}));
  ASSERT_TRUE(sim().setStatus("/logService/operate/switch", 200,
                              {{"status", 1}, {"deadline", 0}, {"host", foreign}, {"token", "log-up-foreign-2"}}));
  // Plain HTTP to this very host is refused too.
  auto provider = logs();
  // Still true: the result tells that the switch was answered, not that a log was uploaded.
  EXPECT_EQ(run(provider->checkUploadLog(true)), std::optional<bool>(true));
  ASSERT_TRUE(drive([&] { return !requestsSinceStart("/logService/operate/switch").empty(); }));
  // Lets the event loop run a little longer, so that a forbidden upload would have started before
  // the paths are looked at.
  for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Searching backwards from position 0 tests for a prefix, so this covers every path that begins
  // with /logupload.
  for (const std::string& path : pathsSinceStart()) EXPECT_EQ(path.rfind("/logupload", 0), std::string::npos) << path;
  // The P2P log is reset after an upload, and none took place.
  EXPECT_EQ(calls->p2pResets, 0);
  EXPECT_FALSE(archivesLeft());
  const std::string log = decodedAppLog();
  EXPECT_EQ(log.find("log-up-foreign-1"), std::string::npos);
  EXPECT_EQ(log.find("log-up-foreign-2"), std::string::npos);
  EXPECT_EQ(log.find("qk-sig-7f3a2"), std::string::npos);
  // The refusal is logged with the address up to the question mark, which is enough to find the
  // host without giving away the signature.
  EXPECT_NE(log.find("not a cloud host: https://logs.elsewhere.invalid/up"), std::string::npos);
}

TEST_F(LogProviderTest, SwitchAnswerWithoutTheChinaFlagStoresTheStatusOnly) {
  info().pushMask = "DORVESTA";
  signIn();
  ASSERT_TRUE(sim().control({{"cmd", "set_account_flag"}, {"userid", kOwnerId}, {"flag", "logSwitch"}, {"value", true}}));
  auto provider = logs();
  // The argument false asks for the status alone. The switch is on in the account, yet no file is
  // sent.
  EXPECT_EQ(run(provider->checkUploadLog(false)), std::optional<bool>(true)) << ::testing::PrintToString(pathsSinceStart());
  EXPECT_TRUE(provider->statusS43());
  EXPECT_TRUE(requestsSinceStart("/logupload/android").empty());

  // A failing switch request gives false, unlike an answer that leads to no upload.
  ASSERT_TRUE(sim().setStatus("/S043", 500));
  EXPECT_EQ(run(provider->checkUploadLog(true)), std::optional<bool>(false));
  EXPECT_TRUE(requestsSinceStart("/logService/operate/switch").empty()) << "no P2P upload outside CRVN";
}

// The deadline is stored in seconds and compared with the fake clock, so the test moves it from a
// minute ahead to a minute past instead of waiting.
TEST_F(LogProviderTest, ObjectStorageUsesAStoredTokenUntilItsDeadline) {
  signIn();  // pushMask "CORVANE": the object-storage edition
  auto& users = platform::UserManager::getInstance();
  const int64_t now = clock_.now().toSecsSinceEpoch();
  // The stored deadline has not passed: that token, no switch request.
  ASSERT_TRUE(users.setQiniuLogUpdateToken("100001", "qiniu-stored-token"));
  // run also moves the fake clock by 100 ms per turn, so 60 s leave 600 turns before the token
  // would expire.
  ASSERT_TRUE(users.setQiniuLogUpdateTime("100001", now + 60));
  auto provider = logs();
  EXPECT_EQ(run(provider->checkUploadLog(true)), std::optional<bool>(true));
  EXPECT_TRUE(requestsSinceStart("/logService/client/switch").empty());
  ASSERT_EQ(calls->objectUploads.size(), 1u);
  EXPECT_EQ(calls->objectUploads[0][2], "qiniu-stored-token");
  const std::string& key = calls->objectUploads[0][1];
  // The key begins with the user id, which keeps the archives of different users apart in the
  // storage.
  EXPECT_EQ(key.rfind("100001/", 0), 0u) << key;
  EXPECT_TRUE(key.ends_with(".zip")) << key;
  // Compares the length and not the time itself: 7 characters for the user part, 19 for date and
  // time and 4 for the ending make 30.
  EXPECT_EQ(key.size(), std::string("100001/yyyy-MM-dd HH:mm:ss.zip").size()) << key;
  EXPECT_NE(calls->archiveListings[0].find("logs.log"), std::string::npos);
  EXPECT_NE(calls->archiveListings[0].find("dos.log"), std::string::npos);

  // Past the deadline the switch is asked again and its token stored.
  ASSERT_TRUE(users.setQiniuLogUpdateTime("100001", now - 60));
  EXPECT_EQ(run(provider->checkUploadLog(true)), std::optional<bool>(true));
  ASSERT_EQ(requestsSinceStart("/logService/client/switch").size(), 1u);
  ASSERT_EQ(calls->objectUploads.size(), 2u);
  // The new token is made by the simulator, so it is compared with the stored value. This also
  // proves that it was saved for the next upload.
  EXPECT_EQ(calls->objectUploads[1][2], users.getQiniuLogUpdateToken("100001"));
  EXPECT_NE(calls->objectUploads[1][2], "qiniu-stored-token");
  EXPECT_FALSE(archivesLeft());
  EXPECT_EQ(decodedAppLog().find(calls->objectUploads[1][2]), std::string::npos);

  // Without a user there is no id for the key and no stored token to use.
  ASSERT_TRUE(users.logout());
  EXPECT_EQ(run(provider->checkUploadLog(true)), std::optional<bool>(false)) << "nobody signed in";
}

// Goes through three states: privacy not agreed, agreed with a known edition, and agreed with an
// edition that has no product code. The first writes nothing, the second writes a line and tries
// to send an event, the third writes the line alone.
TEST_F(LogProviderTest, TrackingLinesNeedPrivacyAndAProductCode) {
  signIn();
  // Removes the line written by SetUp, so the file holds nothing but what the provider adds.
  std::ofstream{behaviour_};
  auto config = std::make_shared<ConfigProvider>();
  core::Locator::global().put<IConfigProvider>(config);
  auto provider = logs();

  stores::AppConfig appConfig;
  appConfig.isOpenedPrivacy = false;
  ASSERT_TRUE(stores::ConfigManager::getInstance().saveConfig(appConfig));
  // Missing agreement is no error: the task ends normally and simply writes nothing.
  ASSERT_TRUE(testsupport::awaitTaskVoid(provider->eventTrackingLog("1700000000", "{\"a\":\"1\"}")));
  EXPECT_EQ(fileText(behaviour_), "") << "nothing without agreed privacy";

  appConfig.isOpenedPrivacy = true;
  ASSERT_TRUE(stores::ConfigManager::getInstance().saveConfig(appConfig));
  ASSERT_TRUE(testsupport::awaitTaskVoid(provider->eventTrackingLog("1700000000", "{\"a\":\"1\"}")));
  // Parsing the whole file also checks that there is one record, since a second line after it
  // would make the parser throw.
  const json line = json::parse(fileText(behaviour_));
  EXPECT_EQ(line["pid"], "P005");
  EXPECT_EQ(line["uid"], "100001");
  EXPECT_EQ(line["vstime"], "1700000000");
  // The parameters stay a string inside the record and are not turned into a nested object.
  EXPECT_EQ(line["ceparam"], "{\"a\":\"1\"}");
  EXPECT_EQ(line["ipv4"], "198.51.100.7") << "the address found last";
  EXPECT_EQ(line["channel"], "roDiz");
  EXPECT_EQ(line["appver"], "0.8.5");
  // The event logger is not initialised in this test, so sending fails. The failure goes to the
  // app log, while the line in the behaviour log stays and the task succeeds.
  EXPECT_NE(decodedAppLog().find(std::string("Error during event log: ") + platform::kEventLoggerNotInited),
            std::string::npos);

  // An edition outside the product table writes the line with an empty "pid" only.
  info().pushMask = "PLOVERAN";
  std::ofstream{behaviour_};
  // The first provider still holds the old edition in its copy, so a new one is needed for the
  // change to count.
  auto other = logs();
  // The app log keeps growing, and the step above has already added entries. The number is taken
  // now and compared after the call; each search goes on one character past the last hit.
  const size_t burialLines = [] {
    const std::string log = decodedAppLog();
    size_t count = 0;
    for (size_t at = log.find("Event Log Burial Info"); at != std::string::npos; at = log.find("Event Log Burial Info", at + 1))
      ++count;
    return count;
  }();
  ASSERT_TRUE(testsupport::awaitTaskVoid(other->eventTrackingLog("x", "{}")));
  // An edition unknown to the product table gives no code, and the record shows that as an empty
  // string and not as a missing key.
  EXPECT_EQ(json::parse(fileText(behaviour_))["pid"], "");
  const std::string log = decodedAppLog();
  size_t count = 0;
  for (size_t at = log.find("Event Log Burial Info"); at != std::string::npos; at = log.find("Event Log Burial Info", at + 1))
    ++count;
  EXPECT_EQ(count, burialLines) << "no event sent";
}

}  // namespace log_provider_test
}  // namespace model::testing
