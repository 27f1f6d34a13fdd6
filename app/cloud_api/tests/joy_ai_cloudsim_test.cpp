// The AI-agent client against cloudsim's AI-agent service: the signed token request
// (cross-checked with openssl), one token per scope, the replay after 401, time-outs,
// argument checks, the bindUser flow and the error line.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <algorithm>
#include <set>

#include "cloud_api/app_joyinside/joy_ai.h"
#include "cloud_api/http/tls_config.h"
#include "cloudsim_fixture.h"
#include "cloudsim_suite.h"
#include "openssl_cli.h"
#include "peer_settings.h"
#include "stdout_capture.h"

namespace cloud_api::joy {
namespace joy_ai_net_test {


// Sends real calls to the simulator the whole suite shares, then checks both the reply and the
// requests the simulator logged. The log outlives a case, so counts are compared with a value read
// just before the step, and the newest entries are read from its end. Facades are dropped before
// and after a case, because a token left by an earlier one would upset the token counts. Forced
// answers and delays live in the simulator too, and are cleared after the case.
class JoyAiNetTest : public testing::CloudsimSuite<> {
 protected:
  // The process trusts the simulator's CA as the main client sets it up.
  static void SetUpTestSuite() {
    // The base has to run first: the simulator must exist before it can be asked for its CA. If it
    // did not start, the CA step is passed over and SetUp reports the error.
    CloudsimSuite::SetUpTestSuite();
    if (sim_->started()) {
      EXPECT_TRUE(http::setExtraCaFile(sim_->caPath()));
    }
  }
  void SetUp() override {
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(sim_->started()) << sim_->error();
    JoyAi::resetInstances();
  }
  void TearDown() override {
    JoyAi::resetInstances();
    // These are the two paths whose answers the cases below change; 0 removes a forced status. A
    // case that forces another path has to add it here, or later cases inherit the answer.
    for (const char* path : {"/joy/device/unbindUser", "/joy/agent/roles/query"}) {
      EXPECT_TRUE(sim_->setStatus(path, 0));
      EXPECT_TRUE(sim_->setDelay(path, std::chrono::milliseconds::zero()));
    }
  }

  // The settings do not depend on an appId, so facades built from them fall into one token scope.
  static JoyAiConfig config(bool debug = false) {
    JoyAiConfig made = JoyAiConfig::fromSettings(testing::peerSettings(*sim_), debug);
    return made;
  }
  static std::shared_ptr<JoyAi> facade(const std::string& appId, bool debug = false) {
    auto made = JoyAi::create(appId, config(debug));
    EXPECT_TRUE(made.ok());
    return *made.value;
  }
  // Counts over the whole log, including earlier cases, so only the difference between two
  // readings means anything.
  static size_t tokenRequests() { return sim_->requestsTo("/joy/auth/getToken").size(); }
  template <typename T>
  static T await(QCoro::Task<T>&& task) {
    // waitFor runs a nested event loop until the task is done, so other tasks already started make
    // progress meanwhile.
    return QCoro::waitFor(std::move(task));
  }

};


TEST_F(JoyAiNetTest, TokenRequestIsSignedAsOpensslSignsIt) {
  const auto credentials = await(facade("app-sign")->initialize());
  ASSERT_TRUE(credentials.ok()) << credentials.error().toString();
  EXPECT_FALSE(credentials.value().accessToken.empty());
  const auto body = sim_->requestsTo("/joy/auth/getToken").back()["body"];
  std::vector<std::string> keys;
  for (const auto& [key, value] : body.items()) keys.push_back(key);
  std::sort(keys.begin(), keys.end());  // the log's objects do not keep the order sent
  // The complete key list is compared, so a field too many, such as the secret itself, fails as
  // well as a missing one.
  EXPECT_EQ(keys, (std::vector<std::string>{"accessKeyId", "accessNonce", "accessSign", "accessTimestamp",
                                            "accessVersion", "vendorId"}));
  EXPECT_EQ(body["vendorId"], testing::kAgentVendor);
  const std::string nonce = body["accessNonce"];
  EXPECT_EQ(nonce.size(), 32u);
  // npos means that no character outside the lower-case hex digits was found.
  EXPECT_EQ(nonce.find_first_not_of("0123456789abcdef"), std::string::npos);
  // Four of the six fields are signed, with names in lower case and in alphabetical order.
  // vendorId and accessSign are sent but are not part of the text.
  const std::string signedText = "accesskeyid=" + std::string(testing::kAgentKeyId) + "&accessnonce=" + nonce +
                                 "&accesstimestamp=" + body["accessTimestamp"].get<std::string>() +
                                 "&accessversion=V2";
  // The pairs are passed in reverse order and with mixed-case names; the text must come out the
  // same.
  EXPECT_EQ(JoyAiSigner::signedText({{"accessVersion", "V2"},
                                     {"accessTimestamp", body["accessTimestamp"]},
                                     {"accessNonce", nonce},
                                     {"accessKeyId", testing::kAgentKeyId}}),
            signedText);
  // With -r openssl prints the hex digest, a space and the input's name, so the part before the
  // first space is the digest.
  const std::string line = testing::openssl({"dgst", "-md5", "-hmac", testing::kAgentSecret, "-r"}, signedText);
  EXPECT_EQ(body["accessSign"], line.substr(0, line.find(' ')));
}

TEST_F(JoyAiNetTest, FacadesOfOneScopeShareOneTokenRequest) {
  const size_t before = tokenRequests();
  // A QCoro::Task starts running when it is called, so the second query begins while the first
  // still waits for its token. Awaiting the first before starting the second would test reuse of a
  // held token instead.
  auto first = facade("app-a")->api().queryAgentRoles();
  auto second = facade("app-b")->api().queryAgentRoles();
  const auto a = await(std::move(first));
  const auto b = await(std::move(second));
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(tokenRequests(), before + 1);
  // The fixture answers the roles under "records"; the second role by its other keys.
  ASSERT_EQ(a.value().data.size(), 2u);
  EXPECT_EQ(a.value().data[1].roleId, "role-2");
  EXPECT_EQ(a.value().data[1].roleName, "Guard");
  const auto sent = sim_->requestsTo("/joy/agent/roles/query");
  // A set is used because the two role queries may reach the simulator in either order.
  const std::set<std::string> appIds = {sent[sent.size() - 2]["body"]["appId"], sent.back()["body"]["appId"]};
  EXPECT_EQ(appIds, (std::set<std::string>{"app-a", "app-b"}));
  EXPECT_EQ(sent.back()["body"]["roleType"], "SYSTEM");
  // rfind with position 0 can only match at the start, which makes this a prefix check.
  EXPECT_EQ(sent.back()["headers"]["Authorization"].get<std::string>().rfind("Bearer ", 0), 0u);
}

TEST_F(JoyAiNetTest, ExpiredTokenCostsOneTokenRequestAndOneReplay) {
  auto joy = facade("app-expire");
  ASSERT_TRUE(await(joy->initialize()).ok());
  // Copied as a string now, because the replay puts other credentials into the store.
  const std::string old = joy->authService()->tokenStore().held()->accessToken;
  // Only the simulator forgets the token. The client still takes it for fresh and sends it once
  // more, which brings about the 401.
  ASSERT_TRUE(sim_->control({{"cmd", "ai_agent_expire_tokens"}}));
  const size_t before = tokenRequests();
  const auto roles = await(joy->api().queryAgentRoles());
  ASSERT_TRUE(roles.ok()) << roles.error().toString();
  EXPECT_EQ(tokenRequests(), before + 1);
  const auto sent = sim_->requestsTo("/joy/agent/roles/query");
  // The last two entries are the refused request with the old token and its replay with the new
  // one.
  EXPECT_EQ(sent[sent.size() - 2]["headers"]["Authorization"], "Bearer " + old);
  const std::string fresh = joy->authService()->tokenStore().held()->accessToken;
  EXPECT_NE(fresh, old);
  EXPECT_EQ(sent.back()["headers"]["Authorization"], "Bearer " + fresh);
}

TEST_F(JoyAiNetTest, TwoRefusalsEndAsTokenExpiredWithAnEmptyStore) {
  auto joy = facade("app-refused");
  ASSERT_TRUE(await(joy->initialize()).ok());
  // The forced 401 stays in place for every request to this path, so the replay with a fresh token
  // is refused as well.
  ASSERT_TRUE(sim_->setStatus("/joy/agent/roles/query", 401, {{"code", "401"}, {"msg", "token expired"}}));
  const auto refused = await(joy->api().queryAgentRoles());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, "token_expired");
  EXPECT_EQ(refused.error().message(), "token expired");
  // The refused token must not stay held, or the next call would send it again.
  EXPECT_FALSE(joy->authService()->tokenStore().held());
  ASSERT_TRUE(sim_->setStatus("/joy/agent/roles/query", 0));
  // Read after the refused call, whose replay needed a token request of its own. The one counted
  // below comes from the emptied store.
  const size_t before = tokenRequests();
  EXPECT_TRUE(await(joy->api().queryAgentRoles()).ok());
  EXPECT_EQ(tokenRequests(), before + 1);
}

TEST_F(JoyAiNetTest, SlowAnswerIsANetworkFailure) {
  auto joy = facade("app-slow");
  ASSERT_TRUE(await(joy->initialize()).ok());
  // Set after initialize() and on the roles path only, so the token request is not slowed. The
  // delay has to outlast the time-out in the client's settings.
  ASSERT_TRUE(sim_->setDelay("/joy/agent/roles/query", std::chrono::seconds(2)));
  const auto slow = await(joy->api().queryAgentRoles());
  ASSERT_FALSE(slow.ok());
  EXPECT_EQ(slow.error().code, "network_failed");
  // No answer arrived, so there is no status to report.
  EXPECT_FALSE(slow.error().statusCode());
}

TEST_F(JoyAiNetTest, ArgumentChecksSendNothing) {
  auto joy = facade("app-checks");
  // Counts requests to all paths. No token is held yet, so this also shows that arguments are
  // checked before a token is asked for.
  const size_t before = sim_->requests().size();
  JoyAiApi& api = joy->api();
  // Text of blanks only counts as missing. Where both ids of bindBotRole are blank, botId is the
  // one reported, so it is checked first.
  const std::pair<JoyAiResultReply<>, std::string> failures[] = {
      {await(api.registerDevice("dev-1", "  ")), "name is required"},
      {await(api.registerDevice(" ", "n")), "deviceId is required"},
      {await(api.bindBotRole("bot-1", " ")), "roleId is required for bot role binding"},
      {await(api.bindBotRole(" ", " ")), "botId is required for bot role binding"},
      {await(api.unbindUser("bot-1", "")), "uid is required"},
      {await(api.queryBotBindUid("")), "botId is required for bot role binding"},
      {await(api.bindUser("", "u")), "botId is required for bot role binding"},
  };
  for (const auto& [reply, message] : failures) {
    ASSERT_FALSE(reply.ok()) << message;
    EXPECT_EQ(reply.error().code, "request_failed");
    EXPECT_EQ(reply.error().message(), message);
    EXPECT_FALSE(reply.error().statusCode());
  }
  JoyAiConfig noVendor = config();
  // config() returns a new object each time, so blanking the vendor here affects this facade
  // alone.
  noVendor.vendorId = " ";
  auto vendorless = JoyAi::create("app-no-vendor", noVendor);
  ASSERT_TRUE(vendorless.ok());
  const auto roles = await((*vendorless.value)->api().queryAgentRoles());
  EXPECT_EQ(roles.error().message(), "botId or vendorId is required");
  EXPECT_EQ(await((*vendorless.value)->api().queryBotBindRole("b")).error().message(),
            "vendorId is required for timbre requests");
  EXPECT_EQ(sim_->requests().size(), before);
}

TEST_F(JoyAiNetTest, RegisterBindUserAndRole) {
  JoyAiApi& api = facade("app-flow")->api();
  const auto registered = await(api.registerDevice("RVXA-000101-KQWTE", "Front door"));
  ASSERT_TRUE(registered.ok() && registered.value().isSuccess());
  // The answer's data is the bot's id as plain JSON text; the later calls need it.
  const std::string bot = registered.value().data.get<std::string>();
  // The facade's appId travels as productId in this request.
  EXPECT_EQ(sim_->requestsTo("/joy/device/register").back()["body"]["productId"], "app-flow");

  // Nobody bound yet: bound at once, no unbind.
  const size_t unbinds = sim_->requestsTo("/joy/device/unbindUser").size();
  ASSERT_TRUE(await(api.bindUser(bot, "100001")).value().isSuccess());
  EXPECT_EQ(sim_->requestsTo("/joy/device/unbindUser").size(), unbinds);
  // Bound to another user: that user is unbound first.
  ASSERT_TRUE(await(api.bindUser(bot, "100002")).value().isSuccess());
  EXPECT_EQ(sim_->requestsTo("/joy/device/unbindUser").back()["body"]["uid"], "100001");
  EXPECT_EQ(await(api.queryBotBindUid(bot)).value().data, "100002");

  // An unbind that fails is returned and nothing is bound.
  ASSERT_TRUE(sim_->setStatus("/joy/device/unbindUser", 200, {{"code", "5000"}, {"msg", "unbind refused"}}));
  const size_t binds = sim_->requestsTo("/joy/device/bindUser").size();
  const auto stopped = await(api.bindUser(bot, "100003"));
  ASSERT_TRUE(stopped.ok());
  EXPECT_FALSE(stopped.value().isSuccess());
  EXPECT_EQ(stopped.value().msg, "unbind refused");
  EXPECT_EQ(sim_->requestsTo("/joy/device/bindUser").size(), binds);

  // No role yet; the first role of the list is bound and read back.
  const auto none = await(api.queryBotBindRole(bot));
  ASSERT_TRUE(none.ok());
  // A bot without a role is a good reply with empty data, not an error.
  EXPECT_FALSE(none.value().data);
  const auto roles = await(api.queryAgentRoles());
  ASSERT_TRUE(await(api.bindBotRole(bot, *roles.value().data.front().roleId)).value().isSuccess());
  const auto bound = await(api.queryBotBindRole(bot));
  ASSERT_TRUE(bound.ok() && bound.value().data);
  EXPECT_EQ(bound.value().data->roleName, "Companion");
  // The time carries no zone, so the text ends without a Z.
  EXPECT_EQ(bound.value().data->createTime->toIsoString(), "2026-12-17T08:00:00.000");
  // The raw JSON kept with a bound role can also be read as an agent role.
  EXPECT_EQ(JoyAiAgentRole::fromJson(bound.value().data->rawJson).roleId, "role-1");
}

TEST_F(JoyAiNetTest, ErrorLinesOnlyWithDebugAndNeverASecret) {
  {
    // The block ends this capture before the second one begins.
    StdoutCapture quiet;
    auto joy = facade("app-quiet");
    // Stays in force after the block, so the loud facade below meets the same 500.
    ASSERT_TRUE(sim_->setStatus("/joy/agent/roles/query", 500, {{"msg", "broken"}}));
    EXPECT_FALSE(await(joy->api().queryAgentRoles()).ok());
    // Fails in the argument check, so both sources of errors, server and client, are covered.
    EXPECT_FALSE(await(joy->api().registerDevice("d", "")).ok());
    EXPECT_EQ(quiet.finish().find("[JoyAI ERROR]"), std::string::npos);
  }
  StdoutCapture loud;
  auto joy = facade("app-loud", true);
  const auto failed = await(joy->api().queryAgentRoles());
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().code, "request_failed");
  EXPECT_EQ(failed.error().statusCode(), 500);
  EXPECT_FALSE(await(joy->api().registerDevice("d", "")).ok());
  const std::string text = loud.finish();
  // The request is shown without the /joy prefix under which the simulator logs it.
  EXPECT_NE(text.find("[JoyAI ERROR] code=request_failed statusCode=500 message=broken request=POST "
                      "/agent/roles/query"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("message=name is required context=_requiredTrimmed"), std::string::npos) << text;
  // A 500 does not empty the store as a repeated 401 does, so the token just used can still be
  // read and searched for.
  const std::string token = joy->authService()->tokenStore().held()->accessToken;
  for (const std::string& secret : {token, std::string(testing::kAgentSecret), std::string(testing::kAgentKeyId)})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

}  // namespace joy_ai_net_test
}  // namespace cloud_api::joy
