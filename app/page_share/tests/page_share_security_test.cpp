// Share passwords, credentials and tokens.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <algorithm>
#include <set>
#include <string>

#include "await_task.h"
#include "core/clock.h"
#include "page_share/page_share_base64.h"
#include "page_share/page_share_security.h"
#include "page_share/page_share_worker.h"

namespace page_share {
namespace {

using testsupport::awaitTask;

TEST(PageSharePasswords, TheRuleCountsUtf16UnitsAndNeverTrims) {
  struct Case {
    std::optional<std::string> password;
    bool valid;
  };
  // Valid lengths are 6 to 64 units, and at least one character must not be white space. " abcde"
  // passes only because its leading blank counts as the sixth unit.
  const Case cases[] = {
      {std::nullopt, false},
      {std::string(5, 'a'), false},
      {std::string(6, ' '), false},
      {std::string(6, 'a'), true},
      {std::string(64, 'a'), true},
      {std::string(65, 'a'), false},
      {" abcde", true},
      {"\t \xE3\x80\x80\n\r ", false},                 // white space only, U+3000 among it
      {"\xF0\x9F\x94\x91\xF0\x9F\x94\x91\xF0\x9F\x94\x91", true},  // three keys: six UTF-16 units
      {"\xE5\xAF\x86\xE7\xA0\x81\xE5\xAF\x86", false},  // three CJK characters: three units
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isValidPageSharePassword(c.password), c.valid) << c.password.value_or("<none>");
    // The check with a reason must agree with the plain yes-or-no form for each case, so callers
    // may use either.
    const auto check = validatePageSharePassword(c.password);
    EXPECT_EQ(check.ok(), c.valid);
    if (!c.valid) {
      EXPECT_EQ(check.errorCode, "argumentError");
      EXPECT_EQ(check.errorMessage, "invalid page share password");
    }
  }
}

TEST(PageSharePasswords, CredentialKeepsTheLeadingBlankAndVerifiesOnlyTheSamePassword) {
  // The outer optional tells whether the task finished within 30 seconds, the inner result whether
  // the credential was made. Both are tested before the value is taken.
  const auto made = awaitTask(PageSharePasswordCredential::create(" secret-1"), std::chrono::seconds(30));
  ASSERT_TRUE(made && made->ok());
  const PageSharePasswordCredential credential = *made->value;
  EXPECT_EQ(credential.iterations, 210000);
  // 16 bytes of salt make 22 Base64 characters without padding, and a 32-byte key makes 43.
  EXPECT_EQ(credential.salt.size(), 22u);
  EXPECT_EQ(credential.derivedKey.size(), 43u);
  EXPECT_EQ(awaitTask(credential.verify(" secret-1"), std::chrono::seconds(30)), true);
  // Dropping the leading blank gives another password, so this fails if trimming creeps in on
  // either side.
  EXPECT_EQ(awaitTask(credential.verify("secret-1"), std::chrono::seconds(30)), false);

  // The credential goes through JSON text and must still verify, so nothing needed for the
  // derivation is lost when it is stored.
  const auto read = PageSharePasswordCredential::fromJson(Json::parse(core::json::dump(credential.toJson())));
  ASSERT_TRUE(read);
  EXPECT_EQ(awaitTask(read->verify(" secret-1"), std::chrono::seconds(30)), true);
}

TEST(PageSharePasswords, CreateRefusesABadPasswordAtOnceWithoutAWorker) {
  // The counter carries on from test to test, so only the difference from this value means
  // anything.
  const int before = pageShareWorkersStarted();
  auto task = PageSharePasswordCredential::create("short");
  // The task must be complete before anything waits on it, which shows that the refusal does not
  // pass through the event loop.
  ASSERT_TRUE(task.isReady());
  const auto refused = awaitTask(std::move(task));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->errorMessage, "invalid page share password");
  EXPECT_EQ(pageShareWorkersStarted(), before);
}

TEST(PageSharePasswords, VerifyOfARuleBreakingPasswordStartsNoWorker) {
  // The salt and key have the right lengths and are otherwise arbitrary, as no password here is
  // meant to match.
  const PageSharePasswordCredential credential{std::string(22, 'A'), std::string(43, 'A'), 1000};
  const int before = pageShareWorkersStarted();
  // An empty text, five characters and six blanks each break the password rule, so the answer is
  // false without deriving a key.
  for (const char* password : {"", "12345", "      "}) {
    auto task = credential.verify(password);
    EXPECT_TRUE(task.isReady()) << password;
    EXPECT_EQ(awaitTask(std::move(task)), false);
  }
  EXPECT_EQ(pageShareWorkersStarted(), before);
  // "123456" satisfies the rule, so it can only be rejected by deriving its key, and that costs
  // exactly one worker.
  EXPECT_EQ(awaitTask(credential.verify("123456")), false);
  EXPECT_EQ(pageShareWorkersStarted(), before + 1);
}

TEST(PageSharePasswords, TheUiThreadKeepsRunningWhileAKeyIsDerived) {
  QObject context;
  int ticks = 0;
  // The timer ticks on this thread's event loop, so ticks add up only while awaitTask keeps that
  // loop running. The callback holds a reference to the local counter, and the timer is cancelled
  // before the count is read.
  auto timer = core::Clock::instance().repeating(std::chrono::milliseconds(2), &context, [&] { ++ticks; });
  const auto made = awaitTask(PageSharePasswordCredential::create("a long password"), std::chrono::seconds(30));
  timer.cancel();
  ASSERT_TRUE(made && made->ok());
  // 210000 rounds of HMAC-SHA-256 take tens of milliseconds at the least: a UI thread that
  // waited on them would see no tick at all.
  EXPECT_GE(ticks, 3);
}

TEST(PageSharePasswords, CredentialReaderChecksByteCountsAndTypes) {
  Bytes salt;
  // The bytes repeat FB FF BF, whose 24 bits split into 62, 63, 62, 63: the two characters in
  // which the Base64 alphabets differ.
  for (int i = 0; i < 16; ++i) salt.push_back(i % 3 == 2 ? 0xBF : 0xFB + (i % 3) * 4);  // "-_-_..."
  const Bytes key(32, 0x5A);
  const std::string saltText = encodeBase64Url(salt);
  std::string standardSalt = saltText;
  std::replace(standardSalt.begin(), standardSalt.end(), '-', '+');
  std::replace(standardSalt.begin(), standardSalt.end(), '_', '/');
  // Guards the test itself: if the salt had neither character, the two spellings would be equal
  // and the alphabet check would prove nothing.
  ASSERT_NE(standardSalt, saltText);
  const std::string keyText = encodeBase64Url(key);
  const auto read = [](const Json& json) { return PageSharePasswordCredential::fromJson(json); };
  EXPECT_TRUE(read({{"salt", saltText}, {"derivedKey", keyText}, {"iterations", 1000}}));
  // Padded, and in the standard alphabet, they read alike.
  const auto padded = read({{"salt", saltText + "=="}, {"derivedKey", keyText + "="}, {"iterations", 1}});
  ASSERT_TRUE(padded);
  EXPECT_EQ(decodeBase64(padded->salt, Base64Alphabet::urlSafeOrStandard), salt);
  // The salt is kept as it was spelled, not rewritten in the URL alphabet, so the stored text
  // survives a read unchanged.
  EXPECT_EQ(read({{"salt", standardSalt}, {"derivedKey", keyText}, {"iterations", 5}})->salt, standardSalt);
  // A salt of 15 bytes and a key of 31 are each one byte short. The single '=' fails because 22
  // characters need two or none, and 210000.0 fails for its type although its value is whole.
  const Json refused[] = {
      {{"salt", encodeBase64Url(Bytes(15, 1))}, {"derivedKey", keyText}, {"iterations", 210000}},
      {{"salt", saltText}, {"derivedKey", encodeBase64Url(Bytes(31, 1))}, {"iterations", 210000}},
      {{"salt", saltText}, {"derivedKey", keyText}, {"iterations", 0}},
      {{"salt", saltText}, {"derivedKey", keyText}, {"iterations", "210000"}},
      {{"salt", saltText}, {"derivedKey", keyText}, {"iterations", 210000.0}},
      {{"salt", ""}, {"derivedKey", keyText}, {"iterations", 210000}},
      {{"salt", saltText + "="}, {"derivedKey", keyText}, {"iterations", 210000}},
      {{"salt", saltText + "!"}, {"derivedKey", keyText}, {"iterations", 210000}},
      {{"salt", saltText}, {"derivedKey", keyText}},
  };
  for (const Json& json : refused) EXPECT_FALSE(read(json)) << json.dump();
}

TEST(PageSharePasswords, AStoredCountOtherThanTheDefaultIsUsed) {
  const Bytes salt(16, 7);
  // The key is derived directly with 1000 rounds, a count that create() does not use, to build a
  // credential as if it had been stored with it.
  const auto key = _deriveKey("password-9", salt, 1000);
  ASSERT_TRUE(key);
  const PageSharePasswordCredential credential{encodeBase64Url(salt), encodeBase64Url(*key), 1000};
  EXPECT_EQ(awaitTask(credential.verify("password-9")), true);
  // Salt, key and password are the same and only the count is one higher, so verify must use the
  // stored number to get a different key and answer false.
  const PageSharePasswordCredential otherCount{credential.salt, credential.derivedKey, 1001};
  EXPECT_EQ(awaitTask(otherCount.verify("password-9")), false);
}

TEST(PageShareTokens, AreUnpaddedBase64UrlOfTheirByteCount) {
  // '=' is not in this set, so padding would fail the check along with '+' and '/'.
  const auto isUrlAlphabet = [](const std::string& text) {
    return text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") ==
           std::string::npos;
  };
  std::set<std::string> seen;
  for (int draw = 0; draw < 2000; ++draw) {
    const auto sessionId = _createSecureToken(kSessionIdBytes);
    const auto secret = _createSecureToken(kInviteSecretBytes);
    ASSERT_TRUE(sessionId && secret);
    EXPECT_EQ(sessionId.value->size(), 22u);
    EXPECT_EQ(secret.value->size(), 43u);
    EXPECT_TRUE(isUrlAlphabet(*sessionId.value) && isUrlAlphabet(*secret.value));
    seen.insert(*secret.value);
  }
  // With 32 random bytes a repeat among 2000 draws is practically impossible, so a smaller set
  // would point to a fault in the generator.
  EXPECT_EQ(seen.size(), 2000u);
  EXPECT_EQ(_createSecureToken(kAccessTokenBytes).value->size(), 43u);
  EXPECT_EQ(_createSecureToken(kPersistentAccessTokenBytes).value->size(), 43u);
}

TEST(PageShareTokens, ConstantTimeComparisonNeedsEqualLengthAndEqualBytes) {
  // The unequal pairs differ in the last byte, in length with a common start, and in the first
  // byte, so a comparison that skips either end or stops at the shorter text is caught.
  EXPECT_TRUE(constantTimeEquals(std::string_view("token-A"), std::string_view("token-A")));
  EXPECT_FALSE(constantTimeEquals(std::string_view("token-A"), std::string_view("token-B")));
  EXPECT_FALSE(constantTimeEquals(std::string_view("token"), std::string_view("token-A")));
  EXPECT_FALSE(constantTimeEquals(std::string_view("Aoken-A"), std::string_view("token-A")));
  EXPECT_TRUE(constantTimeEquals(std::string_view(""), std::string_view("")));
  EXPECT_TRUE(constantTimeEquals(Bytes{1, 2, 3}, Bytes{1, 2, 3}));
  EXPECT_FALSE(constantTimeEquals(Bytes{1, 2, 3}, Bytes{1, 2}));
}

TEST(PageShareBase64, RestoresPaddingAndRefusesWhatNoBytesEncodeTo) {
  // The 24 bits of FB FF FE split into 62, 63, 63, 62, which the URL alphabet writes as "-__-".
  const std::string text = "\xfb\xff\xfe";
  EXPECT_EQ(encodeBase64Url(text), "-__-");
  EXPECT_EQ(encodeBase64Url(std::string_view("ab")), "YWI");
  const Bytes ab{'a', 'b'};
  for (const char* good : {"YWI", "YWI="}) EXPECT_EQ(decodeBase64(good, Base64Alphabet::urlSafe), ab) << good;
  // Surplus padding, a lone character with just 6 bits, '=' in the middle, padding after a full
  // group of four, a blank, and the standard alphabet where only the URL one is allowed.
  for (const char* bad : {"YWI==", "Y", "YW=I", "YWJj=", "YW I", "+/+/"}) {
    EXPECT_FALSE(decodeBase64(bad, Base64Alphabet::urlSafe)) << bad;
  }
  // Both spellings stand for the same three bytes, so the wider mode changes which characters are
  // accepted and not the result.
  EXPECT_EQ(decodeBase64("+/+/", Base64Alphabet::urlSafeOrStandard), decodeBase64("-_-_", Base64Alphabet::urlSafe));
}

}  // namespace
}  // namespace page_share
