/*
 * Compares the signatures for the SIM-card vendors and the main API with digests and cipher texts
 * from the openssl command line, so a mistake in the code cannot confirm itself. The helpers that
 * build times, random texts and signed texts are tested first, with a fake clock where the result
 * holds a time. The VEGG signature takes a longer path: the text crosses a method channel to a
 * cipher plugin, and the reply is then hashed. Those tests choose the plugin by choosing the
 * messenger the API is created with.
 */
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTest>
#include <cctype>
#include <set>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/app_web_api/vendor_signatures.h"
#include "cloud_api/encry_3des/encry_3des.h"
#include "core/fake_clock.h"
#include "engine/engine.h"
#include "engine/method_channel.h"
#include "openssl_cli.h"
#include "tdes_cipher/tdes_cipher_plugin_c_api.h"
#include "test_environment.h"

namespace cloud_api {
namespace {

using testing::opensslMd5;
using testing::upper;

TEST(SigningTest, TimeTextsUseTwoDigitsForEveryPartButTheYear) {
  EXPECT_EQ(AppWebApi::_twoDigits(0), "00");
  EXPECT_EQ(AppWebApi::_twoDigits(9), "09");
  EXPECT_EQ(AppWebApi::_twoDigits(10), "10");
  // Month, day, hour, minute and second are all below 10, so a missing leading zero would show in
  // both formats.
  core::FakeClock clock(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
  core::ScopedClock installed(clock);
  EXPECT_EQ(AppWebApi::_getNowTimString(), "2024-03-05 07:08:09");
  EXPECT_EQ(AppWebApi::_getNowTimStringBWLX(), "20240305070809");
  clock.setNow(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58)));
  EXPECT_EQ(AppWebApi::_getNowTimString(), "2024-12-31 23:59:58");
}

TEST(SigningTest, RandomTextsAreThirtyTwoLettersAndDigitsAndNoncesStayInRange) {
  // 200 draws must leave 200 different texts in the set; a generator that starts again from the
  // same state on each call would leave one.
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string text = AppWebApi::_generateRandomString();
    ASSERT_EQ(text.size(), 32u);
    for (char c : text) ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << text;
    seen.insert(text);
    const int64_t nonce = AppWebApi::_nonceNumber();
    ASSERT_GE(nonce, 0);
    ASSERT_LE(nonce, 999999);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(SigningTest, SignaturesMatchOpensslDgst) {
  const std::string secret = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
  // A nonce of 42 is signed (and sent) as "42", at the end of the signed text.
  EXPECT_EQ(AppWebApi::_encryptWithSecretKey(secret, 42, 1709622489000), opensslMd5(secret + "1709622489000" + "42"));

  // The signed text is the secret, then each name directly followed by its value in alphabetical
  // order of names, then the secret again. The digest is in upper case.
  EXPECT_EQ(vendor::lwlxSignature("SECRET32", "APPID32", "noncestr", "8986001", "2024-03-05 07:08:09"),
            upper(opensslMd5("SECRET32appIdAPPID32nonceStrnoncestrtarget8986001timestamp2024-03-05 07:08:09SECRET32")));
  // Unlike the LWLX signature, this digest stays in lower case and the signed text has neither
  // field names nor separators.
  EXPECT_EQ(vendor::bwlxSign("appid", "secret", "20240305070809"), opensslMd5("appidsecret20240305070809"));

  // The body and header builders below read the current time themselves, so it has to be fixed
  // before they run.
  core::FakeClock clock(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
  core::ScopedClock installed(clock);
  CloudSettings settings;
  settings.lwlxAppId = "LWLXAPPID";
  settings.lwlxAppSecret = "LWLXSECRET";
  settings.bwlxAppId = "bwlxappid";
  settings.bwlxSecret = "bwlxsecret";
  const http::Json body = vendor::lwlxBody(settings, "8986001");
  // The nonce differs on every run, so the expected signature is computed from the one found in
  // the body.
  const std::string nonceStr = body["nonceStr"];
  EXPECT_EQ(nonceStr.size(), 32u);
  for (char c : nonceStr) EXPECT_FALSE(std::isupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(body["timestamp"], "2024-03-05 07:08:09");
  EXPECT_EQ(body["signType"], 2);
  EXPECT_EQ(body["signature"],
            vendor::lwlxSignature("LWLXSECRET", "LWLXAPPID", nonceStr, "8986001", "2024-03-05 07:08:09"));

  // The session's uid and token must not reach the vendor, while an unrelated header such as
  // client_type passes through unchanged.
  const http::Json headers = vendor::bwlxHeaders(settings, {{"uid", "7"}, {"token", "t"}, {"client_type", 3}});
  EXPECT_FALSE(headers.contains("uid"));
  EXPECT_FALSE(headers.contains("token"));
  EXPECT_EQ(headers["client_type"], 3);
  EXPECT_EQ(headers["timeStamp"], "20240305070809");
  EXPECT_EQ(headers["sign"], opensslMd5("bwlxappidbwlxsecret20240305070809"));

  // The exact characters are signed, so the order of the fields and the absence of spaces matter
  // as much as the values.
  EXPECT_EQ(
      vendor::veggSignedText("veggapp", "89860000000000000001", "1709622489000"),
      R"({"appid":"veggapp","data":{"iccid":"89860000000000000001"},"messageId":"1709622489000","version":"V01"})");
}

// The VEGG signature through the real cipher plugin and through a fake one.
class TripleDesSigningTest : public ::testing::Test {
 protected:
  // The messenger decides who encrypts: an engine with the real plugin, one with a fake handler,
  // or one where nobody answers.
  std::shared_ptr<AppWebApi> apiOn(engine::BinaryMessenger* messenger) {
    testing::TestWorld world;
    CloudSettings settings;
    // 24 characters, one byte each, fill the three 8-byte keys of Triple DES.
    settings.veggCipherKey = "VeggKeyOfTwentyFourChars";
    AppWebApiEnvironment environment = world.environment(settings);
    environment.messenger = messenger;
    return AppWebApi::create(environment);
  }
  engine::Engine engine_;
};

TEST_F(TripleDesSigningTest, SignatureIsTheUpperCaseMd5OfOpensslsCipherText) {
  TdesCipherPluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("TdesCipherPluginCApi")->ref());
  const std::string text = vendor::veggSignedText("veggapp", "89860000000000000001", "1709622489000");
  // The key goes to openssl as hex digits. -A keeps the base64 text on one line and -nosalt leaves
  // out the salt header; either would change the text that is hashed.
  const std::string cipherText = testing::openssl({"enc", "-des-ede3", "-nosalt", "-base64", "-A", "-K",
                                                   QString::fromLatin1(QByteArray("VeggKeyOfTwentyFourChars").toHex())},
                                                  text);
  const auto signature = QCoro::waitFor(apiOn(engine_.app_messenger())->_getTripleEDS(text));
  ASSERT_TRUE(signature.ok()) << signature.errorMessage;
  EXPECT_EQ(*signature.value, upper(opensslMd5(cipherText)));
}

TEST_F(TripleDesSigningTest, LineBreaksAreRemovedAndFailuresReachTheCaller) {
  int calls = 0;
  // The handler captures this variable by reference, so assigning to it later changes what the
  // fake plugin answers.
  engine::EncodableValue reply("AB\r\nCD\n");
  // The channel object is a temporary, yet the handler stays registered with the messenger and
  // answers the calls below.
  engine::MethodChannel(engine_.native_messenger(), kEncry3desChannel)
      .SetMethodCallHandler([&](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
        ++calls;
        const auto* arguments = call.arguments()->GetIf<engine::EncodableMap>();
        EXPECT_EQ(std::get<std::string>(*engine::FindKey(*arguments, "key")), "VeggKeyOfTwentyFourChars");
        result->Success(reply);
      });
  auto api = apiOn(engine_.app_messenger());
  // The reply AB, CR LF, CD, LF must be hashed as ABCD. Base64 text broken into lines would
  // otherwise give a different signature.
  EXPECT_EQ(*QCoro::waitFor(api->_getTripleEDS("text")).value, upper(opensslMd5("ABCD")));

  // Empty input succeeds with no cipher text and does not reach the plugin: the count stays at 1,
  // from the signing above.
  const auto empty = QCoro::waitFor(Encry3des(engine_.app_messenger(), "k").encrypt(""));
  ASSERT_TRUE(empty.ok());
  EXPECT_FALSE(*empty.value);
  EXPECT_EQ(calls, 1);

  // A reply of the wrong type must come back as an error code and not be hashed as if it were
  // cipher text.
  reply = engine::EncodableValue(int32_t{7});
  EXPECT_EQ(QCoro::waitFor(api->_getTripleEDS("text")).errorCode, "type_error");
  // Nothing is registered on this engine's channel, so the call fails and the signing has to
  // report that.
  engine::Engine withoutPlugin;
  EXPECT_FALSE(QCoro::waitFor(apiOn(withoutPlugin.app_messenger())->_getTripleEDS("text")).ok());
}

}  // namespace
}  // namespace cloud_api
