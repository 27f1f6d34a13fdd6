// The cloud-storage and AI-result endpoints of the main API client against cloudsim.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTemporaryDir>
#include <fstream>
#include <functional>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/http/cancel_token.h"
#include "cloudsim_fixture.h"
#include "cloudsim_suite.h"
#include "cloudsim_settings.h"
#include "core/fake_clock.h"
#include "core/secret_protector.h"
#include "logging/kq_log.h"
#include "logging/kq_log_config.h"
#include "logging/log_coder.h"
#include "probe_figures.h"
#include "test_environment.h"

using namespace std::chrono_literals;

namespace cloud_api {
namespace cloud_storage_test {

using Json = nlohmann::json;  // the request log's objects

// The account most calls here act for. Some endpoints take it as this number and others as the
// text "100001", so a change here also needs those literals and the expected uid header changed.
constexpr int64_t kOwner = 100001;
constexpr const char* kOwnerKey = "ak-owner-7f3c9e21b4";
constexpr const char* kDevice = "RVXA-000101-KQWTE";
// The licence key sent with the cloudarea requests. The log search in TearDown looks for it, and a
// different licence is expected to get 403.
constexpr const char* kLicense = "lk-101-c7e2a9f0d4";

// The simulator sim_ belongs to the suite, so its request log, forced statuses and delays outlive
// a single test. That is why the tests compare request counts with a number taken beforehand and
// put each forced status or delay back. The cache folder, protector and world are new for each
// test, so no cached answer passes from one test to the next.
class CloudStorageTest : public testing::CloudsimSuite<testing::SuiteLog::on> {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test talks to a simulator that did
  // not start. TearDown still runs. The user is set here, before a test builds its client.
  void SetUp() override {
    ASSERT_TRUE(sim_->started()) << sim_->error();
    *world_.signedIn = testing::user(kOwner, kOwnerKey);
    *world_.info = testing::appInfo("1", "CORVANE", "1");  // debug and verbose lines on
  }
  // No app log line carries the auth key or the licence key.
  void TearDown() override {
    // Lines not yet written would be missed by the search below, so the log is flushed before the
    // file is opened.
    KQLog::flush();
    std::ifstream in(KQLog::logFile());
    std::string everything;
    std::string encoded;
    while (std::getline(in, encoded)) everything += logDecode(encoded).value_or("") + "\n";
    // A missing or empty log would let the search below pass without proving anything.
    EXPECT_FALSE(everything.empty());
    // npos means the text was found nowhere. The search runs over the decoded lines, because the
    // encoded file would not show the keys as plain text.
    for (const char* secret : {kOwnerKey, kLicense}) EXPECT_EQ(everything.find(secret), std::string::npos) << secret;
  }
  // Builds a new client on each call, over this test's cache folder and protector. A test that
  // uses a fake clock for cache ages installs it before calling this.
  std::shared_ptr<AppWebApi> api() const {
    AppWebApiEnvironment environment =
        world_.environment(testing::cloudsimSettings(*sim_, cacheDir_.path().toStdString()));
    environment.cacheProtector = protector_;
    return testing::readyApi(environment);
  }
  std::string cloudUrl() const { return sim_->baseUrl() + "/cloudarea"; }
  // Runs the Qt event loop until the task ends, so replies and timers are still handled while the
  // test waits. A task already held in a variable has to be moved in.
  static HttpAnswer await(QCoro::Task<HttpAnswer>&& task) { return QCoro::waitFor(std::move(task)); }
  // Counts from the start of the suite's log, not of the test: take the number before the calls
  // and compare with before + n.
  static size_t count(const std::string& path) { return sim_->requestsTo(path).size(); }
  // Gives the newest request to the path, or a null value when there was none. Indexing that
  // temporary null value yields null again, so a missing request shows up as a failed comparison
  // and not as a read past the end of the list.
  static Json last(const std::string& path) {
    const auto found = sim_->requestsTo(path);
    return found.empty() ? Json() : found.back();
  }

  // Must stay above protector_, whose initialiser asks it for the key file's path. Members are
  // built in the order of declaration and destroyed in reverse, so the folder also outlasts the
  // protector.
  QTemporaryDir cacheDir_;
  std::shared_ptr<const core::SecretProtector> protector_{
      core::SecretProtector::open(cacheDir_.filePath("secret.key").toStdString())};
  testing::TestWorld world_;
};


// The last argument of requestCloudOneDay decides whether a cached list may answer. The request
// count, not the data, shows which calls reached the server.
TEST_F(CloudStorageTest, DayListsAreCachedForEightHours) {
  core::FakeClock clock(QDateTime::currentDateTime());
  // Installed before the client is built, so the entry's age follows this clock and eight hours
  // pass without waiting.
  core::ScopedClock installed(clock);
  const auto client = api();
  const std::string path = "/cloudarea/D004/group/show";
  const size_t before = count(path);
  const HttpAnswer first = await(client->requestCloudOneDay(cloudUrl(), kLicense, "2026-12-16", kDevice, nullptr, true));
  ASSERT_EQ(first.statusCode, 200) << first.data;
  EXPECT_EQ(first.data[0]["duration"], 90);
  EXPECT_EQ(last(path)["headers"]["api-version"], "2");
  EXPECT_EQ(last(path)["body"]["timeZone"], "Europe/Berlin");
  // 28,799 of the 28,800 seconds have passed: the entry still counts as fresh, the data is the
  // same and the request count stays at before + 1.
  clock.advance(8h - 1s);
  EXPECT_EQ(await(client->requestCloudOneDay(cloudUrl(), kLicense, "2026-12-16", kDevice, nullptr, true)).data,
            first.data);
  EXPECT_EQ(count(path), before + 1);
  // Two more seconds make 28,801, just past the limit, so the next call has to ask the server
  // again.
  clock.advance(2000ms);
  await(client->requestCloudOneDay(cloudUrl(), kLicense, "2026-12-16", kDevice, nullptr, true));
  EXPECT_EQ(count(path), before + 2);
  // With false, the entry stored a moment ago is passed over both times: 2 requests so far plus 2
  // make before + 4.
  await(client->requestCloudOneDay(cloudUrl(), kLicense, "2026-12-16", kDevice, nullptr, false));
  await(client->requestCloudOneDay(cloudUrl(), kLicense, "2026-12-16", kDevice, nullptr, false));
  EXPECT_EQ(count(path), before + 4);
  // This day has not been asked for yet, so no cached list can hide the refusal even though the
  // cache is allowed.
  EXPECT_EQ(await(client->requestCloudOneDay(cloudUrl(), "wrong-licence", "2026-12-15", kDevice, nullptr, true))
                .statusCode,
            403);
}

// The signature in a picture's address changes while the picture stays the same. If the whole
// address were the cache key, each newly signed link would fetch the cover again.
TEST_F(CloudStorageTest, CoversShareOneEntryWhateverFollowsTheirSignature) {
  const auto client = api();
  const std::string path = "/cloudarea/D004/cover";
  const size_t before = count(path);
  const HttpAnswer first =
      await(client->requestCloudCover(cloudUrl(), kLicense, "https://pics.example/c/1.jpg?e=100&token=a", kDevice));
  ASSERT_EQ(first.statusCode, 200) << first.data;
  // Same path with another e and token: the answer comes from the entry of the first call and no
  // request is added.
  EXPECT_EQ(await(client->requestCloudCover(cloudUrl(), kLicense, "https://pics.example/c/1.jpg?e=200&token=b",
                                            kDevice))
                .data,
            first.data);
  EXPECT_EQ(count(path), before + 1);
  // Here the e value is the same as in the first call but the path differs, so it needs its own
  // entry and a second request.
  await(client->requestCloudCover(cloudUrl(), kLicense, "https://pics.example/c/2.jpg?e=100", kDevice));
  EXPECT_EQ(count(path), before + 2);

  EXPECT_EQ(await(client->requestCloudSummary(cloudUrl(), kLicense, kDevice)).data["2026-12-16"], 1);
  const HttpAnswer files = await(client->requestCloudVideo(cloudUrl(), kLicense, {"k1", "k2"}, kDevice, nullptr));
  EXPECT_EQ(files.data.size(), 2u);
  // Both keys travel in one request, as an array in the order given.
  EXPECT_EQ(last("/cloudarea/D004/file/url")["body"]["time"], Json::parse(R"(["k1","k2"])"));
}

TEST_F(CloudStorageTest, AovTimesAreSecondsAndUniteTimesMillisecondTexts) {
  const auto client = api();
  // In seconds. The range start to start + 86399 spans 24 hours with both ends counted.
  const int64_t start = 1765872000;
  const HttpAnswer aov =
      await(client->requestAovCloudOneDay(client->baseUrl(), kDevice, kOwner, kOwnerKey, start, start + 86399, 7,
                                          nullptr, true));
  ASSERT_EQ(aov.statusCode, 200) << aov.data;
  EXPECT_EQ(aov.data[0]["key"], "aov-1");
  const Json sent = last("/d020/timeAxis/query")["body"];
  // Compared with a number: a time sent as text would fail here, while the Unite query further
  // down must hold texts.
  EXPECT_EQ(sent["start"], start);
  EXPECT_EQ(sent["end"], start + 86399);
  EXPECT_EQ(sent["cycle"], 7);
  EXPECT_EQ(sent["isHistory"], false);
  // The file of the record that starts in the asked range, asked for in seconds.
  const HttpAnswer urls =
      await(client->requestAovCloudVideoUrl(client->baseUrl(), kDevice, kOwner, kOwnerKey, start, start + 60, 7));
  ASSERT_EQ(urls.statusCode, 200) << urls.data;
  EXPECT_EQ(urls.data[0]["key"], "aov-1");
  EXPECT_EQ(last("/d020/file/url")["body"]["start"], start);
  EXPECT_EQ(last("/d020/file/url")["body"]["end"], start + 60);
  EXPECT_EQ(await(client->requestAovCloudSummary(client->baseUrl(), kDevice, kOwner, kOwnerKey)).data[0]["count"], 1);

  const std::string unite = client->getUniteHost();
  // The same moment as start, times 1000. Mixing the two units up would be off by that factor.
  const int64_t beginMs = 1765872000000;
  const HttpAnswer timelines = await(client->requestUniteCloudOneDay(unite + "/UCS/video/timelines", kDevice, "100001",
                                                                     2, beginMs, beginMs + 86399999, "qiNiu", "ucs-101",
                                                                     nullptr, true));
  ASSERT_EQ(timelines.statusCode, 200) << timelines.data;
  EXPECT_EQ(timelines.data["data"][0][0]["duration"], 30000);
  const Json query = last("/UCS/video/timelines")["query"];
  // Query values are texts. The end is 1765872000000 + 86399999 = 1765958399999, the last
  // millisecond of the 24 hours.
  EXPECT_EQ(query["begin"], "1765872000000");
  EXPECT_EQ(query["end"], "1765958399999");
  EXPECT_EQ(query["channelTotal"], "2");
  const HttpAnswer playlist = await(client->requestUniteCloudVideoUrl(unite + "/UCS/video/m3u8File", kDevice, "100001",
                                                                      0, beginMs, beginMs + 30000, "seg", "qiNiu",
                                                                      "ucs-101"));
  // A playlist is plain text and not JSON, so it arrives as a JSON string. The check must be
  // fatal, since get<std::string>() throws on another type.
  ASSERT_TRUE(playlist.data.is_string()) << playlist.data;
  // rfind with position 0 can only match at the very beginning, so this tests that the text starts
  // with the playlist marker.
  EXPECT_EQ(playlist.data.get<std::string>().rfind("#EXTM3U", 0), 0u);
  EXPECT_EQ(await(client->requestUniteCloudSummary(unite + "/UCS/video/summary", kDevice)).data["data"][0]["count"], 1);
  // Two moments asked for, so two entries are expected. The single-image call after it uses the
  // same address with a begin and an end.
  EXPECT_EQ(await(client->requestUniteCloudImageListUrls(unite + "/UCS/cover", kDevice, "100001", 0,
                                                         {beginMs, beginMs + 1000}, "qiNiu", "ucs-101"))
                .data["data"]
                .size(),
            2u);
  EXPECT_EQ(await(client->requestUniteCloudImageUrl(unite + "/UCS/cover", kDevice, "100001", 0, beginMs,
                                                    beginMs + 1000, "c", "qiNiu", "ucs-101"))
                .statusCode,
            200);
  EXPECT_EQ(await(client->requestBKMessageVideoUrl(unite + "/UCS/video/getURL", "100001", 0, kDevice, beginMs,
                                                   beginMs + 1000, "qiNiu", "ucs-101"))
                .data["code"],
            200);
}

// One call per endpoint against the simulator's stock answers. The expected values are the
// simulator's own data and change with it.
TEST_F(CloudStorageTest, ServiceStatePushAiAndBird) {
  const auto client = api();
  EXPECT_EQ(await(client->queryCloudSupport(kDevice)).data["isSupport"], true);
  EXPECT_EQ(await(client->getCloudInfo(kDevice)).data["cycle"], 7);
  EXPECT_EQ(await(client->controlCloudSwitch("100001", kOwnerKey, kDevice, "0")).statusCode, 200);
  EXPECT_EQ(await(client->queryDeviceCloudExpirationTime(kDevice)).data["info"]["expirationTime"], "2027-12-31");
  EXPECT_EQ(await(client->getPayCloudPackageInfo(kDevice)).data["result"][0]["startTime"], 1765929600);
  EXPECT_EQ(await(client->requestPayAovInfo(kDevice, kOwner, kOwnerKey)).data["info"]["cycle"], 7);
  EXPECT_EQ(await(client->requestD1ImageUrl(kOwner, kOwnerKey, "a.jpg")).data["url"], sim_->baseUrl() + "/files/a.jpg");
  EXPECT_EQ(await(client->requestCouldUrl(kOwner, kOwnerKey, "f-101-1", true)).data[0]["file_Type"], "video");
  const HttpAnswer ai = await(client->queryAIResult(kOwner, kOwnerKey, kDevice, "2026-12-16"));
  EXPECT_EQ(ai.data["data"][0]["tag"][0], "person");
  // The account went in as a number but must leave as text in the header.
  EXPECT_EQ(last("/aiTransfer/find/aiResult")["headers"]["uid"], "100001");
  EXPECT_EQ(await(client->queryAIRecognizeResult(kOwner, kOwnerKey, kDevice, "2026-12-16")).data["data"][0]["aiType"],
            "human");
  EXPECT_EQ(await(client->setRequestAiBirdState(kDevice, true, kOwner, kOwnerKey)).statusCode, 200);
  EXPECT_EQ(await(client->getRequestAiBirdShow(kDevice)).data["data"]["deadline"], "1797465600");
  // Shows that the request went to the simulator's address under the host name the client was
  // given.
  EXPECT_EQ(last("/birdai/D018/status/show")["host"], sim_->hostPort());
}

// For these endpoints a 401 is an ordinary answer: status and body reach the caller and the expiry
// listeners stay silent. The last step makes the opposite check with an endpoint that does report
// expiry.
TEST_F(CloudStorageTest, EndpointsWithoutExpiryCheckHandBack401Unchanged) {
  const auto client = api();
  int expiries = 0;
  const core::Subscription expiryListener = client->addListener([&](auto&&...) { ++expiries; });
  const std::string unite = client->getUniteHost();
  // The path must be the one its call really requests. Otherwise the forced status hits nothing
  // and the call returns its normal answer.
  struct Case {
    const char* path;
    // A function and not a task, because a QCoro task starts running as soon as it is created. The
    // request may only go out after the loop has forced the status.
    std::function<QCoro::Task<HttpAnswer>()> call;
  };
  const Case cases[] = {
      {"/D004/isSupport", [&] { return client->queryCloudSupport(kDevice); }},
      {"/D015/status/show", [&] { return client->queryDeviceCloudExpirationTime(kDevice); }},
      {"/D015/cycle/list", [&] { return client->getPayCloudPackageInfo(kDevice); }},
      {"/aiTransfer/find/aiResult", [&] { return client->queryAIResult(kOwner, kOwnerKey, kDevice, "2026-12-16"); }},
      {"/ai_100/log/find/V2", [&] { return client->queryAIRecognizeResult(kOwner, kOwnerKey, kDevice, "2026-12-16"); }},
      {"/UCS/video/getURL",
       [&] {
         return client->requestBKMessageVideoUrl(unite + "/UCS/video/getURL", "100001", 0, kDevice, 1, 2, "qiNiu",
                                                 "ucs-101");
       }},
      {"/birdai/D018/pause", [&] { return client->setRequestAiBirdState(kDevice, false, kOwner, kOwnerKey); }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(sim_->setStatus(c.path, 401, {{"code", 401}, {"msg", "forced"}}));
    const HttpAnswer answer = await(c.call());
    // Lifted before the answer is checked, since the simulator is shared and later tests need its
    // normal answers.
    EXPECT_TRUE(sim_->setStatus(c.path, 0));
    EXPECT_EQ(answer.statusCode, 401) << c.path;
    EXPECT_EQ(answer.data["msg"], "forced") << c.path;
  }
  // Checked once after all seven cases, so a single expiry report from one of them is enough to
  // fail.
  EXPECT_EQ(expiries, 0);
  // With the expiry check on, a 401 calls the listeners.
  ASSERT_TRUE(sim_->setStatus("/D004/info", 401));
  // This also proves that the listener works. Without it, the zero above could merely mean that
  // nothing was connected.
  EXPECT_EQ(await(client->getCloudInfo(kDevice)).statusCode, 401);
  EXPECT_TRUE(sim_->setStatus("/D004/info", 0));
  EXPECT_EQ(expiries, 1);
}

TEST_F(CloudStorageTest, ACancelledAlarmFileRequestAnswersZero) {
  const auto client = api();
  // Holds the answer back for two seconds, which leaves time to cancel while the request is open.
  ASSERT_TRUE(sim_->setDelay("/push/fileid", std::chrono::seconds(2)));
  auto cancel = std::make_shared<http::CancelToken>();
  const size_t before = count("/push/fileid");
  auto running = client->requestCouldUrl(kOwner, kOwnerKey, "f-101-9", false, cancel);
  // Cancelling before the server has the request would test a request that never left, so the test
  // waits for it to show up in the log.
  ASSERT_TRUE(sim_->waitForRequests("/push/fileid", before + 1));
  cancel->cancel();
  const HttpAnswer cancelled = await(std::move(running));
  sim_->setDelay("/push/fileid", std::chrono::milliseconds::zero());
  // Status 0 with null data marks a cancelled call, which callers can tell from a failed
  // connection, reported as -1.
  EXPECT_EQ(cancelled.statusCode, 0);
  EXPECT_TRUE(cancelled.data.is_null());
}

// A single-use client's request to a server that takes the connection and never
// answers ends with the one-call time-out (on the clock), not when the server wakes.
TEST_F(CloudStorageTest, AStalledSingleUseRequestEndsWithItsTimeOut) {
  const auto client = api();
  core::FakeClock clock(QDateTime::currentDateTimeUtc());
  core::ScopedClock scoped(clock);
  ASSERT_TRUE(sim_->setDelay("/UCS/cover", std::chrono::seconds(12)));
  const std::string unite = sim_->baseUrl() + "/UCS";
  const size_t before = count("/UCS/cover");
  // Real time, because the fake clock jumps ahead by 61 seconds and could not show how long the
  // test really waited.
  const auto started = std::chrono::steady_clock::now();
  const testsupport::ProbeFigures probe("stalled_cloud_route");
  auto running = client->requestUniteCloudImageUrl(unite + "/cover", kDevice, "100001", 0, 1765872777000,
                                                   1765872778000, "stalled", "qiNiu", "ucs-101");
  ASSERT_TRUE(sim_->waitForRequests("/UCS/cover", before + 1));
  // Moves the clock past the time-out at once. This comes after the server has logged the request,
  // so it is the wait for the answer that runs out.
  clock.advance(61s);
  const HttpAnswer answer = await(std::move(running));
  probe.answered();
  const auto waited = std::chrono::steady_clock::now() - started;
  sim_->setDelay("/UCS/cover", std::chrono::milliseconds::zero());
  EXPECT_NE(answer.statusCode, 200);
  // The server holds its answer for 12 real seconds. Ending below 9 means the time-out ended the
  // call, with some room for a slow machine.
  EXPECT_LT(waited, 9s);  // well before the server would have answered
}

}  // namespace cloud_storage_test
}  // namespace cloud_api
