// The SIM-card endpoints of the main API client against cloudsim's payment hosts and
// card vendors; every vendor signature is recomputed from the request log with the
// openssl command line.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTemporaryDir>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloudsim_fixture.h"
#include "cloudsim_suite.h"
#include "engine/engine.h"
#include "openssl_cli.h"
#include "peer_settings.h"
#include "reserved_port.h"
#include "tdes_cipher/tdes_cipher_plugin_c_api.h"
#include "test_environment.h"

namespace cloud_api {
namespace sim_card_test {

using Json = nlohmann::json;  // the request log
using testing::openssl;
using testing::opensslMd5;
using testing::upper;

constexpr int64_t kOwner = 100001;
constexpr const char* kOwnerKey = "ak-owner-7f3c9e21b4";
// The simulator has a plan for the first card and none for the second, which the peers report in
// different ways: 404 from the payment host, code 2005 inside the body from BWLX.
constexpr const char* kPlanCard = "89860000000000000001";
constexpr const char* kBareCard = "89860000000000000002";

// The simulator and its request log are shared by the tests of the suite, while the engine, cache
// folder and listener count are new for each test. Expectations on the log therefore look at the
// last request to a path or at the growth of a count, not at totals.
class SimCardTest : public testing::CloudsimSuite<> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_->started()) << sim_->error();
    // The VEGG query encrypts through this engine's method channel, so the plugin has to be
    // registered before a client makes that query.
    TdesCipherPluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("TdesCipherPluginCApi")->ref());
  }

  // Signs in the owner, builds a client on this fixture's engine and counts its expiry events in
  // expiries_. The settings come by value, so replacing the cache folder leaves the caller's copy
  // alone.
  std::shared_ptr<AppWebApi> api(CloudSettings settings) {
    settings.cacheFolder = cacheDir_.path().toStdString();
    *world_.signedIn = testing::user(kOwner, kOwnerKey);
    AppWebApiEnvironment environment = world_.environment(std::move(settings));
    environment.messenger = engine_.app_messenger();
    auto made = testing::readyApi(environment);
    // The listener accepts whatever arguments the event carries, because the number of calls is
    // all that the tests look at.
    expiryListeners_.push_back(made->addListener([this](auto&&...) { ++expiries_; }));
    return made;
  }
  std::shared_ptr<AppWebApi> api() { return api(testing::peerSettings(*sim_)); }
  static HttpAnswer await(QCoro::Task<HttpAnswer>&& task) { return QCoro::waitFor(std::move(task)); }
  static Json lastRequest(const std::string& path) {
    const auto requests = sim_->requestsTo(path);
    // A path that was never requested gives a null value, so comparing it with an expected body
    // fails.
    return requests.empty() ? Json() : requests.back();
  }

  engine::Engine engine_;
  QTemporaryDir cacheDir_;
  testing::TestWorld world_;
  int expiries_ = 0;
  // Keeps the subscriptions until the fixture goes, so that expiries from each client made through
  // api() are counted.
  std::vector<core::Subscription> expiryListeners_;
};


TEST_F(SimCardTest, PaymentHostAnswersThePlanOrNone) {
  const auto client = api();
  const HttpAnswer bound = await(client->requestQuery4GCard(kOwner, kOwnerKey, kPlanCard));
  EXPECT_EQ(bound.statusCode, 200);
  EXPECT_EQ(bound.data["packageName"], "4G 10 GB");
  const Json sent = lastRequest("/pay4g/card/show");
  // Comparing the whole object also catches a field too many, which checks of single fields would
  // miss.
  EXPECT_EQ(sent["body"], (Json{{"authkey", kOwnerKey}, {"userid", kOwner}, {"iccId", kPlanCard}}));
  // Header values are logged as text, hence "3" and not the number 3.
  EXPECT_EQ(sent["headers"]["client_type"], "3");

  // Having no plan is an ordinary answer with status 404, not an exception or a missing result.
  EXPECT_EQ(await(client->requestQuery4GCardOther(kOwner, kOwnerKey, kBareCard)).statusCode, 404);
  // Every status of the payment host is an answer, a 401 never an expiry.
  EXPECT_EQ(await(client->requestQuery4GCard(kOwner, "wrong-key", kPlanCard)).statusCode, 401);
  // The wrong key above was answered with 401, which from this host must not be taken for the end
  // of the session.
  EXPECT_EQ(expiries_, 0);
}

TEST_F(SimCardTest, RegistrationAnsweredTwoHundredReturnsTheCardQuery) {
  const auto client = api();
  // Earlier tests may have queried the same path, so the count is taken first and compared by
  // difference.
  const size_t queriesBefore = sim_->requestsTo("/pay4g/card/show").size();
  const HttpAnswer added = await(client->requestAdd4GCard(kOwner, kOwnerKey, "89860000000000000005", "CUCC"));
  EXPECT_EQ(added.statusCode, 200);
  EXPECT_EQ(added.data["operator"], "CUCC");  // the plan the query answered, not {"code":200}
  // The same card number travels as cNo in the registration and as iccId in the query that follows
  // it.
  EXPECT_EQ(lastRequest("/card4g/G4/v1/card/add")["body"],
            (Json{{"authkey", kOwnerKey}, {"userid", kOwner}, {"cNo", "89860000000000000005"}, {"operator", "CUCC"}}));
  // One successful registration adds exactly one query. After the refused registration below the
  // count must still be one above the start.
  EXPECT_EQ(sim_->requestsTo("/pay4g/card/show").size(), queriesBefore + 1);
  EXPECT_EQ(lastRequest("/pay4g/card/show")["body"]["iccId"], "89860000000000000005");

  // Refused with 500: that answer comes back and no query follows.
  const HttpAnswer refused = await(client->requestAdd4GCard(kOwner, kOwnerKey, "89860000000000000009", "0"));
  EXPECT_EQ(refused.statusCode, 500);
  EXPECT_EQ(refused.data["msg"], "registration refused");
  EXPECT_EQ(sim_->requestsTo("/pay4g/card/show").size(), queriesBefore + 1);
}

TEST_F(SimCardTest, LwlxGoesOverPlainHttpWithASignatureOpensslAgreesWith) {
  const HttpAnswer answer = await(api()->requestQueryLWLX4GCard(kPlanCard));
  EXPECT_EQ(answer.statusCode, 200) << answer.data;
  EXPECT_EQ(answer.data["packageName"], "4G 10 GB");
  const Json sent = lastRequest("/smartiot/api/v1/getCardInfoFast.json");
  // The host header holds the port that was dialled, which shows that the request used the
  // plain-HTTP listener.
  EXPECT_EQ(sent["host"], "127.0.0.1:" + std::to_string(sim_->httpPort()));
  const Json& body = sent["body"];
  EXPECT_EQ(body["appId"], testing::kLwlxAppId);
  EXPECT_EQ(body["signType"], 2);
  EXPECT_EQ(body["target"], kPlanCard);
  // The nonce is random, so the expected signature is built from the value the vendor received.
  const std::string nonce = body["nonceStr"];
  EXPECT_EQ(nonce.size(), 32u);
  // The nonce must equal its own lower-case form, so an upper-case letter anywhere in it fails the
  // test.
  EXPECT_EQ(nonce, QString::fromStdString(nonce).toLower().toStdString());
  const std::string secret = testing::kLwlxSecret;
  // The signed text runs secret, appId, nonceStr, target, timestamp, secret, with each name
  // directly before its value. signType is sent but is not part of the signed text.
  EXPECT_EQ(body["signature"], upper(opensslMd5(secret + "appId" + testing::kLwlxAppId + "nonceStr" + nonce +
                                                "target" + kPlanCard + "timestamp" +
                                                body["timestamp"].get<std::string>() + secret)));
  // No header of the system goes to the vendor.
  for (const char* header : {"uid", "token", "client_version", "oemid"})
    EXPECT_FALSE(sent["headers"].contains(header)) << header;
}

TEST_F(SimCardTest, BwlxCarriesItsSignedHeadersAndNeverTheSession) {
  const HttpAnswer answer = await(api()->requestQueryBWLX4GCard(kPlanCard));
  EXPECT_EQ(answer.statusCode, 200);
  EXPECT_EQ(answer.data["respStatus"]["code"], "0000");
  const Json sent = lastRequest("/bwlx/open-api/query/toc/cardInfo");
  const Json& headers = sent["headers"];
  EXPECT_EQ(headers["appid"], testing::kBwlxAppId);
  const std::string timeStamp = headers["timeStamp"];
  // Fourteen digits are year, month, day, hour, minute and second without separators, such as
  // 20240305070809.
  EXPECT_EQ(timeStamp.size(), 14u);
  // The id, the secret and the time are joined without separators, and the digest is compared in
  // lower case. Using the time from the header avoids a mismatch when the second changes between
  // signing and checking.
  EXPECT_EQ(headers["sign"], opensslMd5(std::string(testing::kBwlxAppId) + testing::kBwlxSecret + timeStamp));
  // uid and token belong to the user's session and must stay out of a vendor's request, while
  // client_type below is still sent.
  EXPECT_FALSE(headers.contains("uid"));
  EXPECT_FALSE(headers.contains("token"));
  EXPECT_EQ(headers["client_type"], "3");
  EXPECT_EQ(sent["body"], (Json{{"seqId", "123456789"}, {"cardId", kPlanCard}, {"cardType", "0"}}));
  // The vendor reports a card without a plan by a code inside the body, so a caller has to look
  // there and not just at the HTTP status.
  EXPECT_EQ(await(api()->requestQueryBWLX4GCard(kBareCard)).data["respStatus"]["code"], "2005");
}

// A vendor refusing its own signature says nothing about the user's session.
TEST_F(SimCardTest, VendorRefusalsCallNoExpiryListener) {
  // The ids stay right and only the secrets are wrong, so the simulator knows the account but
  // finds a signature that does not match.
  CloudSettings wrongKeys = testing::peerSettings(*sim_);
  wrongKeys.lwlxAppSecret = "LWLXWRONGSECRET00000000000000000";
  wrongKeys.bwlxSecret = "ffffffffffffffffffffffffffffffff";
  const auto client = api(wrongKeys);
  EXPECT_EQ(await(client->requestQueryLWLX4GCard(kPlanCard)).statusCode, 401);
  EXPECT_EQ(await(client->requestQueryBWLX4GCard(kPlanCard)).statusCode, 401);

  // From here the keys are right and the status is forced, which tests the client's handling of
  // 401 and 601 apart from the signature check.
  ASSERT_TRUE(sim_->setStatus("/bwlx/open-api/query/toc/cardInfo", 401, {{"code", 401}}));
  EXPECT_EQ(await(api()->requestQueryBWLX4GCard(kPlanCard)).statusCode, 401);
  ASSERT_TRUE(sim_->setStatus("/bwlx/open-api/query/toc/cardInfo", 601, {{"code", 601}}));
  EXPECT_EQ(await(api()->requestQueryBWLX4GCard(kPlanCard)).statusCode, 601);
  // Status 0 ends the forced answers. The simulator is shared by the suite, so a forced status
  // left behind would also meet later BWLX queries.
  ASSERT_TRUE(sim_->setStatus("/bwlx/open-api/query/toc/cardInfo", 0));
  // One check after all four refusals is enough, since the count includes the events of each
  // client made in this test.
  EXPECT_EQ(expiries_, 0);
}

TEST_F(SimCardTest, VeggSignsTheOpensslCipherTextAndGivesNoneOnEveryFailure) {
  const auto client = api();
  const auto answer = QCoro::waitFor(client->requestQueryVEGG4GCard(kPlanCard));
  ASSERT_TRUE(answer.ok()) << answer.errorMessage;
  // There are two layers: ok() tells whether the request could be signed, and the optional inside
  // tells whether the vendor gave a plan. A missing plan is therefore not an error.
  ASSERT_TRUE(answer.value->has_value());
  EXPECT_EQ((**answer.value).statusCode, 200);
  EXPECT_EQ((**answer.value).data["packageName"], "4G 10 GB");

  const Json sent = lastRequest("/vegg/iot-open/v1/api/open/flowPackage/getFlowPackage");
  const Json& body = sent["body"];
  EXPECT_EQ(body["version"], "V01");
  // The text is put together by hand with the messageId that was sent, because the signature
  // covers these exact characters, including the order of the fields.
  const std::string text = R"({"appid":")" + std::string(testing::kVeggAppId) + R"(","data":{"iccid":")" + kPlanCard +
                           R"("},"messageId":")" + body["messageId"].get<std::string>() + R"(","version":"V01"})";
  // The same steps as in the client, done by openssl: Triple DES with the key as hex digits,
  // base64 on one line, then the MD5 below in upper case.
  const std::string cipherText = openssl(
      {"enc", "-des-ede3", "-nosalt", "-base64", "-A", "-K", QString::fromLatin1(QByteArray(testing::kVeggCipherKey).toHex())},
      text);
  // The signature travels in the query string, while the fields it covers are in the body.
  EXPECT_EQ(sent["query"]["sign"], upper(opensslMd5(cipherText)));
  EXPECT_TRUE(sent["headers"].find("uid") == sent["headers"].end());

  // A card without a plan (404) and a stopped service both give none.
  const auto none = QCoro::waitFor(client->requestQueryVEGG4GCard(kBareCard));
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none.value->has_value());
  // Has to stay alive until the request below is over, so that the port remains reserved and the
  // connection fails.
  const testsupport::ReservedPort nobody;  // nothing listens there
  CloudSettings stopped = testing::peerSettings(*sim_);
  stopped.veggServiceUrl = "https://127.0.0.1:" + std::to_string(nobody.port());
  const auto unreachable = QCoro::waitFor(api(stopped)->requestQueryVEGG4GCard(kPlanCard));
  // The signing worked and the connection did not, so the result is ok but holds no answer, just
  // as for a card without a plan.
  ASSERT_TRUE(unreachable.ok());
  EXPECT_FALSE(unreachable.value->has_value());

  // Without the cipher the signing fails and that failure reaches the caller.
  engine::Engine bare;
  // The environment is built by hand because api() would use the engine that has the cipher
  // plugin.
  CloudSettings settings = testing::peerSettings(*sim_);
  settings.cacheFolder = cacheDir_.path().toStdString();
  AppWebApiEnvironment environment = world_.environment(settings);
  environment.messenger = bare.app_messenger();
  const auto unsigned_ = QCoro::waitFor(testing::readyApi(environment)->requestQueryVEGG4GCard(kPlanCard));
  // Unlike a refused or unreachable query, a failed signing is reported as an error, so callers
  // can tell it from a card without a plan.
  EXPECT_FALSE(unsigned_.ok());
}

}  // namespace sim_card_test
}  // namespace cloud_api
