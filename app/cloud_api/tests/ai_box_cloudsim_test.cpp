// The AI-box sub-client of the account client against cloudsim's AI box: log-in in
// flight shared, re-login and replay counted down by "try_count", regional and
// factory addresses, and refusals.
#include <gtest/gtest.h>

#include <QCoroTask>

#include "cloud_api/app_web_client/ai_box_envelope.h"
#include "cloud_api/app_web_client/app_web_client.h"
#include "cloudsim_fixture.h"
#include "cloudsim_suite.h"
#include "peer_settings.h"
#include "web_client_test_environment.h"

namespace cloud_api {
namespace ai_box_test {

using http::Json;
using LogJson = nlohmann::json;  // the request log

constexpr const char* kUid = "100001";
constexpr const char* kKey = "ak-owner-7f3c9e21b4";
const std::string kBase = "/aibox/abc";

// Each test gets a fresh world and client, while the simulator is a static member that outlives
// the single test. Its request log may therefore hold earlier entries, which is why tests read the
// last entry or compare counts taken before and after.
class AiBoxTest : public testing::CloudsimSuite<> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_->started()) << sim_->error();
    // This value comes back as the "Area" header of the log-in, checked in the first test.
    world_.map().values["userid_region"] = std::string("1");
    client_ = testing::readyClient(world_.environment(testing::peerSettings(*sim_)));
    // Given in upper case on purpose: kBase ends in "abc", so the requests only match when the
    // client lowers the name for the address.
    client_->aiFactoryName("ABC");
  }
  void TearDown() override {
    // Sets both paths on which tests force an answer back to 0, so that a forced 401 or 500 does
    // not reach the next test.
    for (const char* path : {"/auth/account/TokenLogin", "/user/device/Lists"})
      EXPECT_TRUE(sim_->setStatus(kBase + path, 0));
  }
  static HttpAnswer await(QCoro::Task<HttpAnswer>&& task) { return QCoro::waitFor(std::move(task)); }
  static size_t logins() { return sim_->requestsTo(kBase + "/auth/account/TokenLogin").size(); }
  // For tests that must begin with a token the box has accepted. ASSERT here only leaves this
  // helper, so the calling test goes on after a failed log-in.
  void logIn() {
    const HttpAnswer login = await(client_->requestAiLogin(kKey, kUid));
    ASSERT_EQ(login.statusCode, 200) << login.data;
    client_->aiToken(login.data["AccessToken"].get<std::string>());
  }

  testing::WebClientWorld world_;
  std::shared_ptr<AppWebClient> client_;
};


TEST_F(AiBoxTest, LogInAndTheFourOperationsReachTheFactoryPath) {
  EXPECT_EQ(client_->aiClientSettings().baseUrl, sim_->baseUrl() + kBase);
  // No log-in is made beforehand: the list call receives key and user id and logs in by itself,
  // which produces the TokenLogin entry read below.
  const HttpAnswer list = await(client_->requestAiAgentList(kKey, kUid));
  ASSERT_EQ(list.statusCode, 200) << list.data;
  EXPECT_EQ(list.data["List"][0]["DeviceID"], "AIBX-000001");
  const LogJson login = sim_->requestsTo(kBase + "/auth/account/TokenLogin").back();
  // The log-in authorizes with user id and key joined by a colon; the operations after it send the
  // token instead.
  EXPECT_EQ(login["headers"]["Authorization"], std::string(kUid) + ":" + kKey);
  EXPECT_EQ(login["headers"]["Area"], "1");
  EXPECT_EQ(login["headers"]["try_count"], "3");
  const LogJson sent = sim_->requestsTo(kBase + "/user/device/Lists").back();
  EXPECT_EQ(sent["headers"]["Authorization"], *client_->aiToken());
  EXPECT_EQ(sent["headers"]["platform"], "app");
  EXPECT_FALSE(sent["headers"].contains("client_version"));  // no common header

  EXPECT_EQ(await(client_->requestBindAIDevice("AIBX-000777")).statusCode, 200);
  EXPECT_EQ(sim_->requestsTo(kBase + "/user/device/Bind").back()["body"], (LogJson{{"DeviceID", "AIBX-000777"}}));
  const HttpAnswer language = await(client_->requestQueryDeviceTypeLanguage("K1"));
  EXPECT_EQ(language.statusCode, 200);
  EXPECT_EQ(language.data["Language"], "en");
  // A 404 from the box reaches the caller as 404; it is not turned into -1.
  EXPECT_EQ(await(client_->requestQueryDeviceTypeLanguage("K9")).statusCode, 404);
  EXPECT_EQ(await(client_->requestResetAiUserConfig()).statusCode, 200);
  EXPECT_EQ(sim_->requestsTo(kBase + "/user/device/UnBindAll").back()["method"], "DELETE");
  // The reset is confirmed by its effect as well: the device listed at the start and the one bound
  // above are both gone.
  EXPECT_TRUE(await(client_->requestAiAgentList(kKey, kUid)).data["List"].empty());
}

// Setting the same region again keeps the token, another region empties it. The token becomes an
// empty string, and the next list call still succeeds because it obtains a new one from the new
// host.
TEST_F(AiBoxTest, RegionChoosesTheHostAndAnotherRegionEmptiesTheToken) {
  client_->aiRegion("EU");
  client_->aiToken("held");
  client_->aiRegion("EU");
  EXPECT_EQ(client_->aiToken(), "held");
  client_->aiRegion("US");
  EXPECT_EQ(client_->aiToken(), "");
  EXPECT_EQ(client_->aiClientSettings().baseUrl, sim_->baseUrl() + "/aibox-us/abc");
  EXPECT_EQ(await(client_->requestAiAgentList(kKey, kUid)).statusCode, 200);
  // One entry means the list was not sent first with the empty token and then replayed.
  EXPECT_EQ(sim_->requestsTo("/aibox-us/abc/user/device/Lists").size(), 1u);
}

// Region and factory name become part of the address: only plain names are used.
TEST_F(AiBoxTest, UnsafeRegionOrFactoryNameAnswersMinusOneWithoutARequest) {
  // Counts requests to all paths, so a log-in sent on the way would show as well.
  const size_t before = sim_->requests().size();
  // A slash, a space and excess length are tried in turn. The last name consists of plain letters,
  // so only its 65 characters can be the reason for refusing it.
  for (const std::string& name : {std::string("evil.example/"), std::string("a b"), std::string(65, 'a')}) {
    client_->aiRegion(name);
    EXPECT_EQ(await(client_->requestAiLogin(kKey, kUid)).statusCode, -1) << name;
    // Each name is tried as region and then as factory name, with the other one put back to a good
    // value in between. That way exactly one part of the address is at fault in each call.
    client_->aiRegion(std::nullopt);
    client_->aiFactoryName(name);
    EXPECT_EQ(await(client_->requestResetAiUserConfig()).statusCode, -1) << name;
    client_->aiFactoryName("abc");
  }
  EXPECT_EQ(sim_->requests().size(), before);
}

TEST_F(AiBoxTest, OverlappingLogInsShareOneRequest) {
  const size_t before = logins();
  auto first = client_->requestAiLogin(kKey, kUid);
  // Both tasks are created before either is awaited, so this call finds the first log-in in
  // flight. Its different key and user id show that joining does not depend on them: the second
  // caller receives the first one's answer.
  auto second = client_->requestAiLogin("other-key", "200002");
  const HttpAnswer a = QCoro::waitFor(std::move(first));
  const HttpAnswer b = QCoro::waitFor(std::move(second));
  EXPECT_EQ(logins(), before + 1);
  EXPECT_EQ(a.statusCode, 200);
  EXPECT_EQ(a.data, b.data);
}

// The course is list with the old token, refusal, one log-in, list with the new token: one more
// log-in and two more list requests. The log-in carries "try_count" 2, one less than a first
// log-in, while the replayed list carries 3.
TEST_F(AiBoxTest, ExpiredTokenLogsInOnceAndReplaysWithTheNewToken) {
  logIn();
  const std::string old = *client_->aiToken();
  // Only the box forgets the token; the client still holds it and sends it with the next list
  // request.
  ASSERT_TRUE(sim_->control({{"cmd", "ai_box_expire_tokens"}}));
  const size_t before = logins();
  const size_t listsBefore = sim_->requestsTo(kBase + "/user/device/Lists").size();
  const HttpAnswer list = await(client_->requestAiAgentList(kKey, kUid));
  EXPECT_EQ(list.statusCode, 200) << list.data;
  EXPECT_EQ(logins(), before + 1);
  EXPECT_EQ(sim_->requestsTo(kBase + "/auth/account/TokenLogin").back()["headers"]["try_count"], "2");
  const auto lists = sim_->requestsTo(kBase + "/user/device/Lists");
  ASSERT_EQ(lists.size(), listsBefore + 2);
  EXPECT_EQ(lists.back()["headers"]["Authorization"], *client_->aiToken());
  EXPECT_NE(*client_->aiToken(), old);
  EXPECT_EQ(lists.back()["headers"]["try_count"], "3");
}

TEST_F(AiBoxTest, LogInsRefusedForeverEndAfterSevenAndAnswerMinusOne) {
  logIn();
  ASSERT_TRUE(sim_->control({{"cmd", "ai_box_expire_tokens"}}));
  // Only the log-in path is forced to 401. The list request itself is refused because its token
  // expired, which sets off the log-ins counted here.
  ASSERT_TRUE(sim_->setStatus(kBase + "/auth/account/TokenLogin", 401, {{"Code", 401}}));
  const size_t before = logins();
  const HttpAnswer list = await(client_->requestAiAgentList(kKey, kUid));
  EXPECT_EQ(list.statusCode, -1);
  // The total for one list call, over all repeats. A change to how "try_count" is counted down or
  // passed on shows up in this number.
  EXPECT_EQ(logins() - before, 7u);
}

TEST_F(AiBoxTest, RefusalsThatAreNotRepaired) {
  // 403 "Code" 403 on a request without a token: -1, no log-in.
  client_->aiToken("");
  size_t before = logins();
  const HttpAnswer bind = await(client_->requestBindAIDevice("AIBX-1"));
  EXPECT_EQ(bind.statusCode, -1);
  EXPECT_EQ(logins(), before);

  // A log-in sent with "try_count" 0 is not retried.
  ASSERT_TRUE(sim_->setStatus(kBase + "/auth/account/TokenLogin", 401, {{"Code", 401}}));
  before = logins();
  // Called directly to hand in the count. Zero still sends the request once; it only rules out a
  // repeat.
  EXPECT_EQ(await(client_->_requestAiLoginUnlocked(kKey, kUid, 0)).statusCode, -1);
  EXPECT_EQ(logins(), before + 1);

  // Another code comes back as the server sent it.
  client_->aiToken("some-token");
  ASSERT_TRUE(sim_->setStatus(kBase + "/user/device/Lists", 500, {{"Code", 1}}));
  before = logins();
  const HttpAnswer list = await(client_->requestAiAgentList(kKey, kUid));
  EXPECT_EQ(list.statusCode, 500);
  EXPECT_EQ(list.data, (Json{{"Code", 1}}));
  EXPECT_EQ(logins(), before);
}

// The envelope forms of the AI box, one table.
TEST(AiBoxEnvelopeTest, AnswersComeToOneForm) {
  // `body` is what the server sends; `status` and `data` are what the caller should see.
  struct Case {
    Json body;
    int status;
    Json data;
  };
  const Json token = {{"AccessToken", "t-1"}};
  // Codes 0 and 200 mean success in either spelling and yield the inner data, or an empty object
  // when there is none. Another number becomes the status: 7 with data [1, 2] gives status 7 and
  // [1, 2], but with null data the whole body is kept.
  const Case cases[] = {
      {{{"Code", 0}, {"Data", token}}, 200, token},
      {{{"code", 200}, {"data", token}}, 200, token},
      {{{"code", 0}, {"data", token}}, 200, token},
      {{{"Code", 0}}, 200, Json::object()},
      {{{"Code", 5001}, {"Msg", "busy"}}, 5001, {{"Code", 5001}, {"Msg", "busy"}}},
      {{{"code", 7}, {"data", nullptr}}, 7, {{"code", 7}, {"data", nullptr}}},
      {{{"code", 7}, {"data", {1, 2}}}, 7, {1, 2}},
      {{{"msg", "no code"}}, ai_box::kAbsentStatus, {{"msg", "no code"}}},
      {{{"Code", "0x"}}, 200, {{"Code", "0x"}}},   // unreadable code: unchanged
      {{{"code", "abc"}}, 200, {{"code", "abc"}}},
      {"plain text", 200, "plain text"},
      {Json::array({1}), 200, Json::array({1})},
  };
  for (const Case& c : cases) {
    http::HttpResponse answer;
    // The HTTP status is 200 for every row, so any other status in the result was taken from the
    // envelope.
    answer.statusCode = 200;
    answer.data = c.body;
    const http::HttpResponse normal = AppWebClient::compatibleResponse(answer);
    EXPECT_EQ(normal.statusCode, c.status) << c.body;
    EXPECT_EQ(normal.data, c.data) << c.body;
  }
  http::HttpResponse failed;
  // A failed HTTP status leaves the body wrapped, even though its "Code" 0 would count as success
  // under status 200.
  failed.statusCode = 404;
  failed.data = Json{{"Code", 0}, {"Data", token}};
  EXPECT_EQ(AppWebClient::compatibleResponse(failed).data, failed.data);
  // The status for a missing code must stay distinct from -1, which refused calls answer, and from
  // 0, a success code.
  EXPECT_NE(ai_box::kAbsentStatus, -1);
  EXPECT_NE(ai_box::kAbsentStatus, 0);
}

}  // namespace ai_box_test
}  // namespace cloud_api
