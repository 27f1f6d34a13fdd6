// The client policy against cloudsim: the client headers only to the system's own
// hosts and only after init, the start-up check's body, server notices read from any
// answer (a refused one included) and shown once each, in order, their actions, and
// the reading of notices as one table.
#include <gtest/gtest.h>

#include <QTest>
#include <deque>

#include "await_task.h"
#include "cloud_api/http/http_client.h"
#include "cloud_api/http/tls_config.h"
#include "cloudsim_fixture.h"
#include "core/fake_clock.h"
#include "services/policy/client_policy_service.h"
#include "shell/startup/process_exit.h"
#include "translations/tr.h"

namespace services {
namespace {

using cloud_api::http::ClientSettings;
using cloud_api::http::HttpClient;
using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// Tests loop over the whole set, so one header missing on an own host, or one leaking to another
// host, is a failure.
constexpr const char* kHeaders[] = {"X-App-Platform", "X-App-Channel", "X-App-Version-Name",
                                    "X-App-Build-Number", "X-App-Protocol-Version", "X-App-Locale"};

// What the service asked of the window and the session.
struct Recorder {
  std::vector<ClientServerNotice> shown;
  // Filled together with shown and primaries, so one index means the same dialog in all three.
  // True when pressing the primary button closes the dialog.
  std::vector<bool> primaryCloses;
  std::vector<std::function<QCoro::Task<void>()>> primaries;
  std::vector<QUrl> opened;
  // The answer openLink gives the service. The link is recorded either way, so a failed attempt
  // can still be counted.
  bool openSucceeds = true;
  int pageShareStops = 0;
  int extensionCloses = 0;
  int logins = 0;
  // The page the service believes is open; logout behaves differently when it is "/login".
  QString route = QStringLiteral("/home");
  // Exit codes caught by the handler set in SetUp, so that an exit action does not end the test
  // process.
  std::vector<int> exits;
  // While true, a dialog stays open until `release`.
  bool holdDialogs = false;
  // One flag for each held dialog, in the order of showing. The waiting coroutine shares it, and
  // setting it to true lets that dialog's task finish.
  std::deque<std::shared_ptr<bool>> open;
};

// The pointer is taken by value so that the coroutine frame owns a share of the flag across its
// suspensions. The flag is polled, so a release takes effect up to about 10 ms later.
QCoro::Task<bool> waitUntilReleased(std::shared_ptr<bool> released) {
  while (!*released) co_await core::sleepFor(10ms);
  co_return true;
}

QCoro::Task<void> nothing() { co_return; }

// One simulator serves the whole suite, while each test gets a new recorder and a new service.
// Answers overridden in the simulator therefore outlive a test unless it puts them back, but
// notice ids remembered by a service do not.
class ClientPolicyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testsupport::CloudsimFixture::Options options;
    // The same server answers on three loopback addresses. SetUp lists the first two as own hosts
    // and leaves out the third, which lets it play a foreign host.
    options.listen = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
    options.fixture = testsupport::CloudsimFixture::defaultFixture();
    // The start-up check's answer carries a notice with markup in its content, so the test can see
    // that the text reaches the dialog unchanged.
    options.fixture["clientPolicy"] = {
        {"status", 200},
        {"body", {{"code", "SERVER_NOTICE"}, {"serverNotice", {{"noticeId", "startup-1"}, {"title", "维护通知"},
                                                                {"content", "今晚 <b>22:00</b> 维护"}}}}}};
    sim_ = new testsupport::CloudsimFixture(options);
    ASSERT_TRUE(sim_->started()) << sim_->error();
    // Must come before the first request: the clients speak HTTPS and have to accept a certificate
    // issued by the simulator's own authority.
    ASSERT_TRUE(cloud_api::http::setExtraCaFile(sim_->caPath()));
  }
  static void TearDownTestSuite() {
    delete sim_;
    sim_ = nullptr;
  }

  void SetUp() override {
    // The handler captures this fixture, so TearDown has to clear it before the fixture is gone.
    shell::setExitHandler([this](int code) { recorder_.exits.push_back(code); });
    ClientPolicyEnvironment environment = ClientPolicyEnvironment::processDefaults();
    environment.settingsAtInit = nullptr;  // the test's settings, not the configuration file's
    environment.settings.ownExactHosts = {"127.0.0.1", "127.0.0.2"};
    environment.settings.ownHostDomains = {"corvane-cloud.invalid", "corvane-policy.invalid", "b.invalid", "c.invalid"};
    environment.settings.policyGatewayHostPrefix = "127.0.0.";
    environment.settings.policyGatewayHostDomain = ":" + std::to_string(sim_->port());
    environment.storedRegion = [] { return std::optional<std::string>("2"); };
    // With "Unknown" here and for the package build number, the fallbacks are exercised: the
    // channel becomes "official" and the build number comes from the version, 2.4.1 giving 241.
    environment.installerStore = [] { return std::string("Unknown"); };
    environment.packageBuildNumber = [] { return std::string("Unknown"); };
    environment.softwareVersion = [] { return std::string("2.4.1"); };
    environment.localeName = [] { return std::string("zh_Hans_CN"); };
    environment.osVersion = [] { return std::string("Debian GNU/Linux 12"); };
    environment.openLink = [this](const QUrl& url) {
      recorder_.opened.push_back(url);
      return recorder_.openSucceeds;
    };
    environment.navigatorReady = [] { return true; };
    // Records the request and returns the dialog's lifetime as a task. The primary action is only
    // stored; a test that wants the button pressed runs it itself.
    environment.showNotice = [this](ClientServerNotice notice, bool primaryCloses,
                                    std::function<QCoro::Task<void>()> onPrimary) -> QCoro::Task<bool> {
      recorder_.shown.push_back(notice);
      recorder_.primaryCloses.push_back(primaryCloses);
      recorder_.primaries.push_back(onPrimary);
      // The closure is destroyed at the end of this statement. That does no harm to the coroutine
      // because the lambda captures nothing.
      if (!recorder_.holdDialogs) return []() -> QCoro::Task<bool> { co_return true; }();
      auto released = std::make_shared<bool>(false);
      recorder_.open.push_back(released);
      return waitUntilReleased(released);
    };
    environment.stopPageShares = [this] {
      ++recorder_.pageShareStops;
      return nothing();
    };
    environment.closeExtensionWindows = [this] {
      ++recorder_.extensionCloses;
      return nothing();
    };
    environment.currentRoute = [this] { return recorder_.route; };
    environment.goToLogin = [this] { ++recorder_.logins; };
    policy_ = std::make_unique<ClientPolicyService>(std::move(environment));
  }
  void TearDown() override {
    // The service goes first, while the recorder and the exit handler that its callbacks reach
    // still exist.
    policy_.reset();
    shell::setExitHandler(nullptr);
  }

  // Builds a client of its own, unconnected to policy_, so headers or notices that result from it
  // show that init works on HTTP traffic in general. The outer wait is longer than the client's
  // timeout, which leaves the client time to report a failure as a result.
  cloud_api::http::HttpResult post(const std::string& base, const std::string& path, Json body = Json::object()) {
    HttpClient client(ClientSettings::withTimeouts(base, 10s));
    return *testsupport::awaitTask(client.post(path, std::move(body)), 15s);
  }
  // The newest request on the path, since earlier ones may come from the same test. Null when
  // there was none.
  static Json lastRequestTo(const std::string& path) {
    const auto all = sim_->requestsTo(path);
    return all.empty() ? Json() : Json(all.back());
  }
  // Runs the event loop for up to five seconds and accepts more notices than asked for. Tests that
  // need an exact number wait a little longer and then compare the size.
  bool waitForShown(size_t count) {
    return QTest::qWaitFor([&] { return recorder_.shown.size() >= count; }, 5000);
  }

  static testsupport::CloudsimFixture* sim_;
  Recorder recorder_;
  std::unique_ptr<ClientPolicyService> policy_;
};

testsupport::CloudsimFixture* ClientPolicyTest::sim_ = nullptr;

TEST(ClientPolicyRules, WhichHostsAreTheSystemsOwn) {
  // The first list holds domains, which match only their subdomains; the second holds hosts that
  // must match in full.
  const OwnHosts hosts{{"corvane-cloud.invalid", "corvane-gateway.invalid"}, {"api.corvane-cloud.invalid", "127.0.0.1"}};
  struct Row {
    const char* url;
    bool own;
  };
  // A bare path counts as own, letter case and port do not matter, and a domain needs a dot before
  // it: "evilcorvane-cloud.invalid" merely ends in the same letters. The domain itself is refused
  // because it is not in the exact list, and so is a host that only begins with an own name.
  const Row rows[] = {
      {"/device/v2/show", true},
      {"https://api.corvane-cloud.invalid/x", true},
      {"https://API.Corvane-Cloud.invalid/x", true},
      {"https://gw-r2.corvane-gateway.invalid:8443/x", true},
      {"https://corvane-cloud.invalid/x", false},
      {"https://evilcorvane-cloud.invalid/x", false},
      {"https://corvane-cloud.invalid.evil.example/x", false},
      {"https://127.0.0.1:4433/x", true},
      {"https://127.0.0.3:4433/x", false},
      {"https://agent-api.joyinside.invalid/x", false},
  };
  for (const auto& row : rows) EXPECT_EQ(shouldAttachClientHeaders(row.url, hosts), row.own) << row.url;

  EXPECT_EQ(resolveLocale("zh_Hans_CN"), "zh-CN") << "no script";
  // Withdrawn codes are replaced by the current ones: language iw by he, in by id, and region DD
  // by DE.
  EXPECT_EQ(resolveLocale("iw_IL"), "he-IL");
  EXPECT_EQ(resolveLocale("in"), "id");
  EXPECT_EQ(resolveLocale("de-DD"), "de-DE");
  // A usable package number wins. Otherwise the digits of the version are joined, so 1.2.3 becomes
  // 123, and a version without digits gives 0.
  EXPECT_EQ(resolveBuildNumber("57", "1.2.3"), 57);
  EXPECT_EQ(resolveBuildNumber("Unknown", "1.2.3"), 123);
  EXPECT_EQ(resolveBuildNumber("0", "v"), 0);
  // A store name is put in lower case with an underscore for the space; "Unknown" falls back to
  // "official".
  EXPECT_EQ(resolveChannel("Microsoft Store"), "microsoft_store");
  EXPECT_EQ(resolveChannel("Unknown"), "official");
}

TEST(ClientPolicyRules, ReadingNoticesAsATable) {
  // Expected texts go through the same translation keys as the service's, so the test does not
  // depend on the language in use.
  const std::string ok = shell::trKey("确定").toStdString();
  const std::string exitText = shell::trKey("退出应用").toStdString();
  const std::string restricted = shell::trKey("当前请求被服务器策略限制").toStdString();
  struct Row {
    const char* what;
    Json body;
    int status;
    std::optional<ClientServerNotice> notice;
  };
  // Builds the notice expected when the answer has a policy code but no notice of its own. The
  // title is the same for these, and fields not set here keep their defaults.
  const auto fallback = [](std::string id, std::string type, std::string content, std::string button, bool dismissible,
                           ClientNoticeActionType action) {
    ClientServerNotice notice;
    notice.noticeId = std::move(id);
    notice.type = std::move(type);
    notice.title = shell::trKey("应用提示").toStdString();
    notice.content = std::move(content);
    notice.primaryButtonText = std::move(button);
    notice.dismissible = dismissible;
    notice.action.type = action;
    return notice;
  };
  // A body that is not an object, or has an unrelated code, yields nothing. A policy code alone
  // yields a notice whose id joins code and status, such as
  // "fallback-CLIENT_VERSION_UNSUPPORTED-403". A given msg becomes the content; without one the
  // general restriction text is used.
  const Row rows[] = {
      {"an array", Json::array({1}), 200, std::nullopt},
      {"a string", Json("CLIENT_VERSION_UNSUPPORTED"), 200, std::nullopt},
      {"empty", Json(), 200, std::nullopt},
      {"a code outside the policy codes", Json{{"code", "OTHER"}}, 200, std::nullopt},
      {"deprecated with a short msg", Json{{"code", "CLIENT_VERSION_DEPRECATED"}, {"msg", "请升级"}}, 200,
       fallback("fallback-CLIENT_VERSION_DEPRECATED-200", "server_message", "请升级", ok, true,
                ClientNoticeActionType::none)},
      {"unsupported, nothing else", Json{{"code", "CLIENT_VERSION_UNSUPPORTED"}}, 403,
       fallback("fallback-CLIENT_VERSION_UNSUPPORTED-403", "force_update", restricted, exitText, false,
                ClientNoticeActionType::exitApp)},
  };
  for (const auto& row : rows) {
    const auto read = ClientPolicyResponse::fromResponseData(row.body, row.status);
    // Presence is asserted first because the next line dereferences both optionals.
    ASSERT_EQ(read.notice.has_value(), row.notice.has_value()) << row.what;
    if (row.notice) { EXPECT_EQ(*read.notice, *row.notice) << row.what; }
  }

  const auto notice = [](Json map) { return ClientPolicyResponse::fromResponseData(Json{{"serverNotice", map}}, 200).notice; };
  // The blocking level alone settles the rest: no dismissing, exit as the action, the exit text on
  // the button and no second button.
  const auto blocking = notice({{"level", "blocking"}, {"title", "t"}});
  EXPECT_FALSE(blocking->dismissible);
  EXPECT_EQ(blocking->action.type, ClientNoticeActionType::exitApp);
  EXPECT_EQ(blocking->primaryButtonText, exitText);
  EXPECT_EQ(blocking->secondaryButtonText, "");
  // An explicit boolean text, in capitals too, overrides the default of a type that otherwise
  // cannot be dismissed.
  EXPECT_TRUE(notice({{"dismissible", "TRUE"}, {"type", "force_update"}})->dismissible);
  EXPECT_TRUE(notice({{"dismissible", "yes"}})->dismissible) << "not a boolean text: the level's default";
  // A number is not read as a boolean, so 1 is ignored and force_update keeps its default of
  // false.
  EXPECT_FALSE(notice({{"dismissible", 1}, {"type", "force_update"}})->dismissible);
  EXPECT_EQ(notice({{"title", "t"}})->secondaryButtonText, shell::trKey("取消").toStdString());
  // Trimming comes before cutting: 74 characters become 70 without the blanks, then 60. Cutting
  // first would leave only 58 letters.
  EXPECT_EQ(notice({{"title", "  " + std::string(70, 'x') + "  "}})->title, std::string(60, 'x'));
  // Without a button text of its own, the notice takes one that suits its action.
  EXPECT_EQ(notice({{"title", std::string(70, 'x')}, {"action", {{"type", "open_store"}}}})->primaryButtonText,
            shell::trKey("立即更新").toStdString());
  // 21 characters go in and 20 stay. Each takes three bytes in UTF-8, so a limit of 20 bytes would
  // have ended inside the seventh.
  EXPECT_EQ(notice({{"title", std::string(30, 'x')}, {"primaryButtonText", "一二三四五六七八九十一二三四五六七八九十二"}})
                ->primaryButtonText,
            "一二三四五六七八九十一二三四五六七八九十") << "20 characters, not bytes";
  // Blank texts trim to nothing. The notice is still returned, and isValid is what tells that
  // there is nothing to show.
  EXPECT_FALSE(notice({{"title", "   "}, {"content", "\t"}})->isValid());
  // Inside "data" only the key "serverNotice" is looked for. The key "notice" is accepted at the
  // top level, as the action test below relies on, but not here.
  EXPECT_TRUE(ClientPolicyResponse::fromResponseData(Json{{"data", {{"serverNotice", {{"title", "t"}}}}}}, 200).notice);
  EXPECT_FALSE(ClientPolicyResponse::fromResponseData(Json{{"data", {{"notice", {{"title", "t"}}}}}}, 200).notice);
  // The capitalised key is accepted as well, and a numeric code is turned into text.
  EXPECT_EQ(ClientPolicyResponse::fromResponseData(Json{{"Code", 5}, {"message", "m"}}, 200).code, "5");
}

TEST_F(ClientPolicyTest, TheSixHeadersGoOnlyToOwnHostsAndOnlyAfterInit) {
  (void)post(sim_->baseUrl("127.0.0.1"), "/device/v2/show");
  EXPECT_FALSE(lastRequestTo("/device/v2/show")["headers"].contains("X-App-Platform")) << "before init";
  // Creating the service in SetUp changed nothing about requests; init is the step that makes the
  // headers appear.
  ASSERT_TRUE(testsupport::awaitTaskVoid(policy_->init()));
  EXPECT_EQ(policy_->startupPolicyBaseUrl(), "https://127.0.0.2:" + std::to_string(sim_->port()));

  (void)post(sim_->baseUrl("127.0.0.1"), "/device/v2/show");
  const Json listed = lastRequestTo("/device/v2/show")["headers"];
  for (const char* header : kHeaders) EXPECT_TRUE(listed.contains(header)) << header;
  EXPECT_EQ(listed["X-App-Platform"], "windows");
  EXPECT_EQ(listed["X-App-Channel"], "official");
  EXPECT_EQ(listed["X-App-Version-Name"], "2.4.1");
  // Header values are text, so the number is compared as "241" here and as 241 in the start-up
  // check's body.
  EXPECT_EQ(listed["X-App-Build-Number"], "241");
  EXPECT_EQ(listed["X-App-Protocol-Version"], "1");
  EXPECT_EQ(listed["X-App-Locale"], "zh-CN");

  (void)post(sim_->baseUrl("127.0.0.3"), "/device/v2/show");
  // The third address reaches the same server; it differs only in being absent from ownExactHosts.
  const Json unlisted = lastRequestTo("/device/v2/show")["headers"];
  for (const char* header : kHeaders) EXPECT_FALSE(unlisted.contains(header)) << "unlisted cloudsim address";
}

TEST_F(ClientPolicyTest, TheStartupCheckPostsTheClientAndShowsItsNoticeOnce) {
  ASSERT_TRUE(testsupport::awaitTaskVoid(policy_->init()));
  ASSERT_TRUE(testsupport::awaitTaskVoid(policy_->checkStartupPolicy()));
  const Json check = lastRequestTo("/api/client/v1/policy/check");
  ASSERT_TRUE(check.is_object());
  EXPECT_EQ(check["host"], "127.0.0.2:" + std::to_string(sim_->port())) << "region 2's gateway";
  const Json client = check["body"]["client"];
  // The body holds the client object and nothing beside it.
  EXPECT_EQ(check["body"].size(), 1u);
  EXPECT_EQ(client["platform"], "windows");
  EXPECT_EQ(client["channel"], "official");
  EXPECT_EQ(client["versionName"], "2.4.1");
  EXPECT_EQ(client["buildNumber"], 241);
  EXPECT_EQ(client["protocolVersion"], 1);
  EXPECT_EQ(client["locale"], "zh-CN");
  EXPECT_EQ(client["osVersion"], "Debian GNU/Linux 12");
  for (const char* header : kHeaders) EXPECT_TRUE(check["headers"].contains(header)) << header;
  ASSERT_TRUE(waitForShown(1));
  // waitForShown returns at the first notice. The extra wait gives a wrongly repeated one time to
  // appear before the exact count.
  QTest::qWait(100);
  ASSERT_EQ(recorder_.shown.size(), 1u) << "the hook and the check read the same answer: shown once";
  EXPECT_EQ(recorder_.shown[0].content, "今晚 <b>22:00</b> 维护") << "the text as sent (the dialog shows it as text)";
}

TEST_F(ClientPolicyTest, AForcedUpdateOnTheDeviceListEndsTheProcessWithZero) {
  ASSERT_TRUE(testsupport::awaitTaskVoid(policy_->init()));
  // The status stays 200, so it is the code in the body, not a failed request, that brings up the
  // notice.
  ASSERT_TRUE(sim_->setStatus("/device/v2/show", 200, {{"code", "CLIENT_VERSION_UNSUPPORTED"}}));
  (void)post(sim_->baseUrl("127.0.0.1"), "/device/v2/show");
  ASSERT_TRUE(sim_->setStatus("/device/v2/show", 0));
  ASSERT_TRUE(waitForShown(1));
  const ClientServerNotice& shown = recorder_.shown[0];
  EXPECT_EQ(shown.type, "force_update");
  EXPECT_FALSE(shown.dismissible);
  EXPECT_EQ(shown.primaryButtonText, shell::trKey("退出应用").toStdString());
  EXPECT_TRUE(recorder_.primaryCloses[0]) << "exit closes the dialog first";
  // The recorder's dialog finishes without pressing anything, so the button's action is run by
  // hand. It stops page shares and closes extension windows once each, then the exit handler is
  // found to have received 0.
  ASSERT_TRUE(testsupport::awaitTaskVoid(recorder_.primaries[0]()));
  EXPECT_EQ(recorder_.exits, std::vector<int>{0});
  EXPECT_EQ(recorder_.pageShareStops, 1);
  EXPECT_EQ(recorder_.extensionCloses, 1);

  // A refused answer (an error status) is read too; another host's never.
  ASSERT_TRUE(sim_->setStatus("/device/v2/show", 503, {{"code", "SERVER_MAINTENANCE"}, {"msg", "maintenance"}}));
  // The foreign host is asked first: the count must stay at 1 for the very answer that raises a
  // second notice when it comes from an own host.
  EXPECT_FALSE(post(sim_->baseUrl("127.0.0.3"), "/device/v2/show").ok());
  QTest::qWait(200);
  EXPECT_EQ(recorder_.shown.size(), 1u) << "a host outside the list shows nothing";
  EXPECT_FALSE(post(sim_->baseUrl("127.0.0.1"), "/device/v2/show").ok());
  ASSERT_TRUE(sim_->setStatus("/device/v2/show", 0));
  ASSERT_TRUE(waitForShown(2));
  // The id is made of the code and the status. It differs from the first notice's id, so it is not
  // dropped as a repeat.
  EXPECT_EQ(recorder_.shown[1].noticeId, "fallback-SERVER_MAINTENANCE-503");
}

TEST_F(ClientPolicyTest, OneIdShowsOnceAndABurstShowsInOrder) {
  ASSERT_TRUE(testsupport::awaitTaskVoid(policy_->init()));
  // Held dialogs make the queue visible; otherwise each would finish at once and overlapping could
  // not be told from waiting.
  recorder_.holdDialogs = true;
  const auto withNotice = [](const char* id, const char* title) {
    return Json{{"serverNotice", {{"noticeId", id}, {"title", title}}}};
  };
  EXPECT_TRUE(policy_->handleResponseData(withNotice("n-1", "first"), 200));
  EXPECT_TRUE(policy_->handleResponseData(withNotice("n-2", "second"), 200));
  // True means that the answer held a notice, not that a dialog will follow: the repeated id is
  // accepted here and then never shown.
  EXPECT_TRUE(policy_->handleResponseData(withNotice("n-1", "first again"), 200));
  EXPECT_TRUE(policy_->handleResponseData(withNotice("n-3", "third"), 200));
  ASSERT_TRUE(waitForShown(1));
  QTest::qWait(100);
  EXPECT_EQ(recorder_.shown.size(), 1u) << "one dialog at a time";
  // Releasing dialog i must bring up the next, which makes i + 2 in all. open[i] exists by then
  // because the callback fills shown and open without suspending in between.
  for (size_t i = 0; i < 2; ++i) {
    *recorder_.open[i] = true;
    ASSERT_TRUE(waitForShown(i + 2));
  }
  *recorder_.open[2] = true;
  QTest::qWait(100);
  ASSERT_EQ(recorder_.shown.size(), 3u) << "n-1 once";
  EXPECT_EQ(recorder_.shown[0].title, "first");
  EXPECT_EQ(recorder_.shown[1].title, "second");
  EXPECT_EQ(recorder_.shown[2].title, "third");
  // Once the last dialog closes with nothing waiting, the service reports itself idle.
  EXPECT_FALSE(policy_->noticeShowing());
  recorder_.holdDialogs = false;
  EXPECT_TRUE(policy_->handleResponseData(withNotice("n-1", "a minute later"), 200));
  QTest::qWait(100);
  EXPECT_EQ(recorder_.shown.size(), 3u) << "still remembered after its dialog closed";
  EXPECT_FALSE(policy_->handleResponseData(Json{{"code", "OK"}}, 200));
}

TEST_F(ClientPolicyTest, ActionsOpenOnlyWebLinksAndSignOutOnlyAwayFromTheLoginPage) {
  ASSERT_TRUE(testsupport::awaitTaskVoid(policy_->init()));
  // Sends a notice with the given action, waits for its dialog, presses the primary button and
  // returns whether that press closes the dialog. The notice cannot be dismissed unless the caller
  // says so.
  const auto press = [&](Json action, bool dismissible = false) {
    // Each press needs a new id, since the service shows an id only once.
    static int n = 0;
    const size_t before = recorder_.shown.size();
    Json map{{"noticeId", "action-" + std::to_string(n++)}, {"title", "t"}, {"dismissible", dismissible}, {"action", action}};
    EXPECT_TRUE(policy_->handleResponseData(Json{{"notice", map}}, 200));
    EXPECT_TRUE(waitForShown(before + 1));
    EXPECT_TRUE(testsupport::awaitTaskVoid(recorder_.primaries.back()()));
    return bool(recorder_.primaryCloses.back());
  };
  EXPECT_FALSE(press({{"type", "open_url"}, {"url", "ftp://files.example/x"}})) << "a notice that cannot close stays";
  EXPECT_FALSE(press({{"type", "open_url"}, {"url", ""}}));
  EXPECT_TRUE(recorder_.opened.empty()) << "ftp or empty: nothing opened";
  (void)press({{"type", "open_url"}, {"url", "https://update.example/download?v=2"}});
  ASSERT_EQ(recorder_.opened.size(), 1u);
  EXPECT_EQ(recorder_.opened[0].toString(), "https://update.example/download?v=2");

  // With the opener failing, one press shows both attempts: the Store link is tried first and the
  // plain URL follows because it was not taken.
  recorder_.openSucceeds = false;
  (void)press({{"type", "open_store"}, {"storeId", "9N&x y"}, {"url", "https://store.example/app"}});
  ASSERT_EQ(recorder_.opened.size(), 3u) << "the Store link, then the URL";
  // The store id is percent-encoded: "&" becomes %26 and the space %20, so the id cannot add a
  // parameter of its own to the link.
  EXPECT_EQ(recorder_.opened[1].toString(QUrl::FullyEncoded), "ms-windows-store://pdp/?ProductId=9N%26x%20y");
  EXPECT_EQ(recorder_.opened[2].toString(), "https://store.example/app");
  recorder_.openSucceeds = true;

  recorder_.route = QStringLiteral("/login");
  EXPECT_TRUE(press({{"type", "logout"}}));
  // Only the navigation is skipped on the login page; the shares and extension windows are still
  // closed, as the next two counts show.
  EXPECT_EQ(recorder_.logins, 0) << "already on the login page: no navigation";
  EXPECT_EQ(recorder_.pageShareStops, 1);
  EXPECT_EQ(recorder_.extensionCloses, 1);
  recorder_.route = QStringLiteral("/home");
  EXPECT_TRUE(press({{"type", "logout"}}));
  EXPECT_EQ(recorder_.logins, 1);
  EXPECT_TRUE(press({{"type", "retry"}}, true));
  // Covers all the presses above: none of these actions ends the process.
  EXPECT_TRUE(recorder_.exits.empty());

  // The opener the settings page's web links take too: web links with a host only, and
  // true only when the opener took the link.
  const size_t opened = recorder_.opened.size();
  for (const char* refused : {"javascript:alert(1)", "file:///etc/passwd", "https:///no-host", "mailto:a@b.example"})
    EXPECT_FALSE(policy_->openExternalUrl(refused)) << refused;
  // The count is unchanged, so refused links were turned away before the opener was asked.
  EXPECT_EQ(recorder_.opened.size(), opened);
  EXPECT_TRUE(policy_->openExternalUrl("https://partner.example/welcome"));
  recorder_.openSucceeds = false;
  EXPECT_FALSE(policy_->openExternalUrl("http://partner.example/welcome")) << "the opener did not take it";
  recorder_.openSucceeds = true;
  // Two more, because the link the opener declined was handed to it as well and only the result
  // was false.
  EXPECT_EQ(recorder_.opened.size(), opened + 2);
}

// A notice's texts are cut by code points: a character outside the basic plane (two
// UTF-16 units, four UTF-8 bytes) counts once and is never split.
TEST(ClientNoticeTextTest, LimitCountsCodePointsAfterTrimming) {
  // The limit is in code points: three bells with a limit of 2 keep two bells, which are eight
  // bytes or four UTF-16 units. A text shorter than the limit, or empty, comes back whole.
  struct Case {
    const char* text;
    size_t limit;
    const char* kept;
  } const cases[] = {
      {"  门铃提示  ", 2, "门铃"},
      {"\U0001F514\U0001F514\U0001F514", 2, "\U0001F514\U0001F514"},
      {"a\U0001F514b", 2, "a\U0001F514"},
      {"short", 10, "short"},
      {"", 3, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(limitText(c.text, c.limit), c.kept) << c.text << " / " << c.limit;
}

}  // namespace
}  // namespace services
