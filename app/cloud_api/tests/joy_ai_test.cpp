// The AI-agent client's lower layer without a server: token reuse on a FakeClock,
// the single token operation in flight, reading token and business answers, the
// error model and the success rule.
#include <gtest/gtest.h>

#include <QCoroTask>

#include "cloud_api/app_joyinside/joy_ai.h"
#include "cloud_api/app_joyinside/joy_ai_auth_service.h"
#include "cloud_api/app_joyinside/joy_ai_logger.h"
#include "cloud_api/app_joyinside/joy_ai_models.h"
#include "core/fake_clock.h"
#include "platform/shared_reply.h"

namespace cloud_api::joy {
namespace joy_ai_unit_test {

// Checks when the token layer reuses, refreshes or requests a token, and how JSON answers and HTTP
// failures become credentials, errors, results and roles. The token cases store credentials whose
// expiry lies a chosen distance from the fake clock's present time, resolve them, and tell from
// the token's name and the counters which operation ran. The other cases mostly pass literal JSON
// straight to the reading functions. Times are in milliseconds, so seconds are multiplied by this
// constant.
constexpr int64_t kSecond = 1000;

// Token operations that count their calls; a held reply makes them wait.
struct FakeTokenService {
  int newTokens = 0;
  int refreshes = 0;
  bool refreshFails = false;
  std::shared_ptr<platform::SharedReply<bool>> gate;

  // The expiry is 7200 s ahead, well over the 1800 s reuse margin, so a granted token counts as
  // fresh. It is read from the global clock, which must be the fixture's. The refresh token gets
  // no expiry.
  JoyAiCredentials grant(const std::string& token) const {
    JoyAiCredentials credentials;
    credentials.accessToken = token;
    credentials.refreshToken = "refresh-" + token;
    credentials.accessTokenExpiresAt = core::Clock::instance().nowMsSinceEpoch() + 7200 * kSecond;
    return credentials;
  }
  // Both lambdas keep a plain pointer to this object, so it must outlive the service. A suspended
  // operation also reads that pointer through its lambda, so the service must outlive the
  // operation.
  std::shared_ptr<JoyAiAuthService> service() {
    return std::make_shared<JoyAiAuthService>(
        [this]() -> QCoro::Task<CredentialsReply> {
          // Counted before the wait, so a second overlapping operation would show up even while
          // the gate is closed.
          ++newTokens;
          // The local copy keeps the gate alive during the wait, even if the test resets the
          // member. Without a gate the operation finishes at once.
          if (auto waitFor = gate) co_await platform::SharedReply<bool>::wait(waitFor);
          co_return grant("new-" + std::to_string(newTokens));
        },
        [this](JoyAiCredentials) -> QCoro::Task<CredentialsReply> {
          ++refreshes;
          // Counted above even when it fails, and returned as an error reply, not thrown.
          if (refreshFails) co_return JoyAiException::requestFailed("refresh refused", 200);
          co_return grant("refreshed-" + std::to_string(refreshes));
        });
  }
};

class JoyAiAuthTest : public ::testing::Test {
 protected:
  CredentialsReply resolve(bool force = false) { return QCoro::waitFor(service_->resolveCredentials(force)); }
  // Lifetimes are seconds from the clock's present time: a negative one has already expired, and
  // nullopt leaves the expiry unknown. By default there is a refresh token without a known expiry.
  void hold(std::optional<int64_t> accessLeftSeconds, std::optional<std::string> refreshToken = "r",
            std::optional<int64_t> refreshLeftSeconds = std::nullopt) {
    JoyAiCredentials credentials;
    credentials.accessToken = "held";
    credentials.refreshToken = std::move(refreshToken);
    const int64_t now = clock_.nowMsSinceEpoch();
    if (accessLeftSeconds) credentials.accessTokenExpiresAt = now + *accessLeftSeconds * kSecond;
    if (refreshLeftSeconds) credentials.refreshTokenExpiresAt = now + *refreshLeftSeconds * kSecond;
    QCoro::waitFor(service_->writeCredentials(credentials));
  }

  // Members are built in this order and destroyed in reverse. The clock must exist before it is
  // installed, and the fake tokens must outlive the service that points to them.
  core::FakeClock clock_;
  core::ScopedClock installed_{clock_};
  FakeTokenService tokens_;
  std::shared_ptr<JoyAiAuthService> service_ = tokens_.service();
};

TEST_F(JoyAiAuthTest, HeldTokenIsReusedUntilThirtyMinutesBeforeItsExpiry) {
  // The margin is 30 minutes, or 1800 s. One second more than that is still reused; exactly 1800,
  // tested below, is not.
  hold(1801);
  EXPECT_EQ(resolve().value().accessToken, "held");
  hold(std::nullopt);  // no expiry known: reused until the service refuses it
  EXPECT_EQ(resolve().value().accessToken, "held");
  EXPECT_EQ(tokens_.refreshes + tokens_.newTokens, 0);

  hold(1800);
  EXPECT_EQ(resolve().value().accessToken, "refreshed-1");
  // The refreshed credentials must also replace the held ones, or the next call would refresh
  // again.
  EXPECT_EQ(service_->tokenStore().held()->accessToken, "refreshed-1");

  hold(-5, "r", 3600);  // expired access token, live refresh token
  EXPECT_EQ(resolve().value().accessToken, "refreshed-2");
  // An expired access token alone does not lead to a new token as long as the refresh token is
  // usable.
  EXPECT_EQ(tokens_.newTokens, 0);

  hold(100, "  ");  // blank refresh token: a new token
  EXPECT_EQ(resolve().value().accessToken, "new-1");
  hold(100, "r", -1);  // expired refresh token: a new token
  EXPECT_EQ(resolve().value().accessToken, "new-2");
  hold(7200);  // forced with a live refresh token: refreshed even though fresh
  EXPECT_EQ(resolve(true).value().accessToken, "refreshed-3");

  tokens_.refreshFails = true;  // a failed refresh is dropped for a new token
  hold(10);
  // The refresh is tried and refused first; the number is 3 because the blank and the expired
  // refresh token used up new-1 and new-2.
  EXPECT_EQ(resolve().value().accessToken, "new-3");
}

TEST_F(JoyAiAuthTest, OneTokenOperationServesOverlappingCallers) {
  // An unset gate holds the first operation open, so the next two calls are sure to overlap it.
  tokens_.gate = std::make_shared<platform::SharedReply<bool>>();
  // The store is empty, so this call starts a new-token operation and stops at the gate. The two
  // calls after it must join that operation.
  auto first = service_->resolveCredentials();
  auto second = service_->resolveCredentials();
  auto login = service_->login();
  // Must come before the first waitFor, which would otherwise never return.
  tokens_.gate->set(true);
  EXPECT_EQ(QCoro::waitFor(std::move(first)).value().accessToken, "new-1");
  EXPECT_EQ(QCoro::waitFor(std::move(second)).value().accessToken, "new-1");
  EXPECT_EQ(QCoro::waitFor(std::move(login)).value().accessToken, "new-1");
  EXPECT_EQ(tokens_.newTokens, 1);
  // Once it is done, a login asks again.
  tokens_.gate.reset();
  // new-1 is still fresh and resolveCredentials would reuse it, but login() does not settle for a
  // held token.
  EXPECT_EQ(QCoro::waitFor(service_->login()).value().accessToken, "new-2");
}

TEST(JoyAiCredentialsTest, TokenAnswersAreRead) {
  const int64_t now = 1'000'000;
  const auto read = [now](const Json& body) { return parseCredentials(body, 200, now); };
  // The fields may sit under data, and a lifetime may be text: "60" gives 1,000,000 + 60 * 1000 =
  // 1,060,000.
  const auto nested = read({{"code", "0"}, {"data", {{"accessToken", "a"}, {"expireIn", "60"}, {"refreshToken", "r"}}}});
  ASSERT_TRUE(nested.ok());
  EXPECT_EQ(nested.value().accessToken, "a");
  EXPECT_EQ(nested.value().accessTokenExpiresAt, now + 60 * kSecond);
  EXPECT_EQ(nested.value().refreshToken, "r");
  EXPECT_FALSE(nested.value().refreshTokenExpiresAt);
  // The fields may also sit at the top level. A code of 0.9 is taken as 0 and so as success.
  const auto top = read({{"code", 0.9}, {"accessToken", "b"}, {"refreshExpireIn", 5}});
  ASSERT_TRUE(top.ok());
  EXPECT_EQ(top.value().refreshTokenExpiresAt, now + 5 * kSecond);

  // A token without a code is refused, unlike a business answer, where a missing code passes. The
  // server's msg or message is used when there is one; a good code with an empty token has its own
  // error.
  const std::pair<Json, std::string> failures[] = {
      {Json(), "Auth response is empty"},
      {{{"accessToken", "a"}}, "Request failed"},
      {{{"msg", "denied"}, {"accessToken", "a"}}, "denied"},
      {{{"code", 401}, {"message", "bad key"}}, "bad key"},
      {{{"code", "zero"}}, "Request failed"},
      {{{"code", 0}, {"data", {{"accessToken", ""}}}}, "Auth response missing accessToken"},
      {Json::array(), "Request failed"},
  };
  for (const auto& [body, message] : failures) {
    const auto reply = read(body);
    ASSERT_FALSE(reply.ok()) << body;
    EXPECT_EQ(reply.error().code, "request_failed");
    EXPECT_EQ(reply.error().message(), message) << body;
    EXPECT_EQ(reply.error().statusCode(), 200);
  }
}

TEST(JoyAiExceptionTest, HttpErrorsBecomeTheRightKind) {
  http::HttpError expired;
  expired.type = http::HttpError::Type::BadResponse;
  expired.message = "status 401";
  expired.response = http::HttpResponse{};
  expired.response->statusCode = 401;
  expired.response->data = Json{{"msg", "token gone"}};
  const JoyAiException fromExpired = JoyAiException::fromHttpError(expired);
  EXPECT_EQ(fromExpired.code, "token_expired");
  EXPECT_EQ(fromExpired.message(), "token gone");
  EXPECT_EQ(fromExpired.statusCode(), 401);
  // A blank server message is not shown; the kind's default text takes its place.
  expired.response->data = Json{{"msg", "  "}};
  EXPECT_EQ(JoyAiException::fromHttpError(expired).message(), "Token expired");

  // The copy keeps the message "status 401", which is why that text turns up again below beside a
  // status of 500.
  http::HttpError server = expired;
  server.response->statusCode = 500;
  // A plain text body serves as the message as it stands, blanks included.
  server.response->data = "  overloaded ";
  EXPECT_EQ(JoyAiException::fromHttpError(server).code, "request_failed");
  EXPECT_EQ(JoyAiException::fromHttpError(server).message(), "  overloaded ");
  // A number is not usable as message text, so the HttpError's own message is used.
  server.response->data = Json{{"error", 7}};
  EXPECT_EQ(JoyAiException::fromHttpError(server).message(), "status 401");

  http::HttpError gone;
  // No response is set, and that makes it a network failure without a status.
  gone.type = http::HttpError::Type::ReceiveTimeout;
  gone.message = "timed out";
  const JoyAiException network = JoyAiException::fromHttpError(gone);
  EXPECT_EQ(network.code, "network_failed");
  EXPECT_FALSE(network.statusCode());
  EXPECT_EQ(network.toString(),
            "[JoyAI ERROR] JoyAiException(network_failed, statusCode: null): timed out, cause: HttpError "
            "[receiveTimeout]: timed out");
  // With no underlying error the text ends after the message, without a cause part.
  EXPECT_EQ(JoyAiException::requestFailed("x", 400).toString(),
            "[JoyAI ERROR] JoyAiException(request_failed, statusCode: 400): x");
  EXPECT_EQ(JoyAiLogger::line(JoyAiException::requestFailed("x"), "POST /a", "ctx"),
            "[JoyAI ERROR] code=request_failed statusCode=null message=x context=ctx request=POST /a");
}

TEST(JoyAiResultTest, SuccessRuleAndAccessors) {
  struct Case {
    Json body;
    bool success;
  };
  // The comparison is case-sensitive: "ok" passes and "OK" does not. A state of FAIL outweighs a
  // good code. A blank code counts as absent, and an answer with neither code nor state is a
  // success.
  const Case cases[] = {
      {{{"state", "success"}}, true},          {{{"code", "OK"}}, false},
      {{{"code", "ok"}}, true},                {{{"code", 0}}, true},
      {{{"code", "0000"}, {"state", "FAIL"}}, false},
      {{{"code", " "}}, true},                 {{{"code", "2001"}}, false},
      {Json::array({1, 2}), true},             {"text", true},
  };
  for (const Case& c : cases) EXPECT_EQ(resultFromResponse(c.body).isSuccess(), c.success) << c.body;

  const auto list = resultFromResponse(Json::array({1, 2}));
  EXPECT_EQ(list.length(), 2u);
  // A body that is not an object is wrapped under data, so rawJson is an object here too.
  EXPECT_EQ(list.rawJson, (Json{{"data", Json::array({1, 2})}}));
  const auto map = resultFromResponse({{"code", 0}, {"message", "m"}, {"data", {{"type", 3}, {"name", "n"}}}});
  EXPECT_EQ(map.msg, "m");
  EXPECT_EQ(map.type(), "3");
  EXPECT_EQ(map.name(), "n");
  EXPECT_EQ(map["type"], Json(3));
  // A missing key gives an empty value, not an error.
  EXPECT_FALSE(map["none"]);
  // The text takes three bytes in UTF-8, so the length is not a byte count.
  EXPECT_EQ(resultFromResponse({{"data", "äb"}}).length(), 2u);
  // The missing state is written as null, and data keeps the order in which its keys were given.
  EXPECT_EQ(resultText(map), R"(JoyAiResult(state: null, code: 0, msg: m, data: {"type":3,"name":"n"}))");
}

TEST(JoyAiModelsTest, RolesAreReadFromEveryListForm) {
  // Uses the alternative key names, and a status given as text, which must come out as a number.
  const Json role = {{"roleCode", "c"}, {"title", "T"}, {"remark", "R"}, {"status", "7"}, {"extra", true}};
  for (const char* key : {"data", "records", "rows", "items", "list"}) {
    // The entries 5 and "x" are not objects and are skipped, leaving one role.
    const auto roles = rolesOf(Json{{key, {role, 5, "x"}}});
    ASSERT_EQ(roles.size(), 1u) << key;
    EXPECT_EQ(roles[0].roleId, "c");
    EXPECT_EQ(roles[0].roleName, "T");
    EXPECT_EQ(roles[0].roleDesc, "R");
    EXPECT_EQ(roles[0].status, 7);
    EXPECT_EQ(JoyAiAgentRole::fromJson(roles[0].rawJson).roleId, "c");  // rebuilt from rawJson
  }
  EXPECT_EQ(rolesOf(Json::array({role})).size(), 1u);
  EXPECT_TRUE(rolesOf("text").empty());
  // roleId wins over code, and a number is turned into text.
  EXPECT_EQ(JoyAiAgentRole::fromJson({{"roleId", 12}, {"code", "z"}, {"status", 2.9}}).roleId, "12");
  // The fraction is cut off, not rounded.
  EXPECT_EQ(JoyAiAgentRole::fromJson({{"status", 2.9}}).status, 2);

  const auto bound = JoyAiBotBindRole::fromJson(
      {{"id", "4"}, {"roleCode", "rc"}, {"createTime", "2026-12-17 08:09:10"}, {"modifyTime", "2026-12-17T08:09:10.5Z"},
       {"yn", "x"}});
  EXPECT_EQ(bound.id, 4);
  EXPECT_EQ(bound.roleId, "rc");
  ASSERT_TRUE(bound.createTime);
  // The blank between date and time is accepted, milliseconds are filled in, and no zone is added.
  // The Z of modifyTime below is kept.
  EXPECT_EQ(bound.createTime->toIsoString(), "2026-12-17T08:09:10.000");
  ASSERT_TRUE(bound.modifyTime);
  EXPECT_EQ(bound.modifyTime->toIsoString(), "2026-12-17T08:09:10.500Z");
  // Text that is not a number leaves the field empty without spoiling the rest of the role.
  EXPECT_FALSE(bound.yn);
  // A day that does not exist is refused, not carried over into March.
  EXPECT_FALSE(parseDateTime("2026-02-30 00:00:00"));
  EXPECT_FALSE(parseDateTime("2026-12-17X"));
  // The data holds a role, but the code says failure, so no role is returned.
  EXPECT_FALSE(boundRoleOf(resultFromResponse({{"code", "9"}, {"data", {{"id", 1}}}})));
  EXPECT_TRUE(boundRoleOf(resultFromResponse({{"code", "0"}, {"data", {{"id", 1}}}})));
}

TEST(JoyAiFacadeTest, OneFacadePerTrimmedAppId) {
  // Instances are shared by the whole process, so they are cleared before the case and again at
  // its end.
  JoyAi::resetInstances();
  JoyAiConfig config;
  config.baseUrl = "https://agent.invalid";
  const auto blank = JoyAi::create("   ", config);
  EXPECT_FALSE(blank.ok());
  EXPECT_EQ(blank.errorMessage, "appId cannot be empty");
  const auto a = JoyAi::create(" app-1 ", config);
  const auto b = JoyAi::create("app-1", config);
  ASSERT_TRUE(a.ok() && b.ok());
  // The pointers themselves are compared: both names trim to "app-1" and must give the same
  // object.
  EXPECT_EQ(*a.value, *b.value);
  EXPECT_EQ((*a.value)->api().appId(), "app-1");
  // Each part is trimmed and the address loses its trailing slashes, so different spellings of one
  // account share a token.
  EXPECT_EQ(JoyAiAuthService::scopeKey(" k ", " 1 ", " https://x// "), "k|1|https://x");
  JoyAi::resetInstances();
}

}  // namespace joy_ai_unit_test
}  // namespace cloud_api::joy
