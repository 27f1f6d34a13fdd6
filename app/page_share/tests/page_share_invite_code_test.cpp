// Invite codes: encoding, the tolerant-but-strict decoder and the clock rule.
#include <gtest/gtest.h>

#include <QDateTime>
#include <string>

#include "core/fake_clock.h"
#include "page_share/page_share_base64.h"
#include "page_share/page_share_invite_code.h"

namespace page_share {
namespace {

class PageShareInviteCodes : public ::testing::Test {
 protected:
  static constexpr int64_t kNow = 1714555800;  // 2024-05-01T09:30:00Z

  PageShareInvitePayload payload() const {
    return PageShareInvitePayload{std::string(43, 'S'), std::string(22, 'i'), std::string(43, 'x'), kNow, true};
  }
  static std::string codeOf(const std::string& json) { return "torvik-share.1." + encodeBase64Url(json); }

  core::FakeClock clock_{QDateTime::fromSecsSinceEpoch(kNow, Qt::UTC)};
  core::ScopedClock scopedClock_{clock_};
};

TEST_F(PageShareInviteCodes, ACodeDecodesToItsPayloadWithBlanksAround) {
  const auto code = PageShareInviteCodec::encode(payload());
  ASSERT_TRUE(code);
  EXPECT_EQ(code.value->rfind("torvik-share.1.", 0), 0u);
  EXPECT_EQ(code.value->find('='), std::string::npos);
  const std::string json(code.value->begin() + 15, code.value->end());
  EXPECT_EQ(decodeBase64(json, Base64Alphabet::urlSafe).has_value(), true);
  for (const std::string& text : {*code.value, "  " + *code.value + "\n", "\t" + *code.value + "\r\n"}) {
    const auto decoded = PageShareInviteCodec::tryDecode(text);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->senderInstanceId, payload().senderInstanceId);
    EXPECT_EQ(decoded->sessionId, payload().sessionId);
    EXPECT_EQ(decoded->inviteSecret, payload().inviteSecret);
    EXPECT_EQ(decoded->issuedAtEpochSeconds, kNow);
    EXPECT_TRUE(decoded->requiresPassword);
  }
  EXPECT_EQ(core::json::dump(payload().toJson()).substr(0, 6), R"({"v":1)");
}

TEST_F(PageShareInviteCodes, MalformedCodesGiveNothing) {
  const std::string good = *PageShareInviteCodec::encode(payload()).value;
  const std::string body = good.substr(15);
  std::string padded = good;
  while ((padded.size() - 15) % 4 != 0) padded += '=';
  // A payload whose base64url has "-" and "_" (an ignored extra key), in the standard alphabet.
  std::string json = core::json::dump(payload().toJson());
  json.insert(json.size() - 1, R"(,"x":">>>???>>>???")");
  const std::string urlBody = encodeBase64Url(json);
  ASSERT_TRUE(PageShareInviteCodec::tryDecode("torvik-share.1." + urlBody));
  std::string standard = urlBody;
  for (char& c : standard) {
    if (c == '-') c = '+';
    if (c == '_') c = '/';
  }
  const std::string bad[] = {
      "",
      "   ",
      "TORVIK-SHARE.1." + body,
      "torvik-share.2." + body,
      "torvik-share.1." + body + ".x",
      "torvik-share." + body,
      "torvik-share..1" + body,
      "torvik-share.1.",
      "torvik-share.1.!" + body,
      "torvik-share.1.e30",  // {}
      "torvik-share.1." + encodeBase64Url(std::string("[1]")),
  };
  for (const std::string& text : bad) EXPECT_FALSE(PageShareInviteCodec::tryDecode(text)) << text;
  EXPECT_TRUE(PageShareInviteCodec::tryDecode(padded));
  ASSERT_NE(standard, urlBody);
  EXPECT_FALSE(PageShareInviteCodec::tryDecode("torvik-share.1." + standard));
}

TEST_F(PageShareInviteCodes, PayloadFieldsKeepTheirTypesAndTokenRules) {
  const std::string sender(43, 'S');
  const std::string session(22, 'i');
  const std::string secret(43, 'x');
  const auto json = [&](const std::string& senderId, const std::string& secretText, const Json& issuedAt,
                        const Json& password) {
    return Json{{"v", 1}, {"sender", senderId}, {"session", session}, {"secret", secretText}, {"issuedAt", issuedAt},
                {"password", password}}
        .dump();
  };
  EXPECT_TRUE(PageShareInviteCodec::tryDecode(codeOf(json(sender, secret, kNow, false))));
  const std::string refused[] = {
      json(sender, std::string(39, 'x'), kNow, false),
      json(std::string(42, 'S') + "=", secret, kNow, false),
      json(sender, std::string(129, 'x'), kNow, false),
      json(sender, secret, 0, false),
      json(sender, secret, -5, false),
      json(sender, secret, kNow, "false"),
      json(sender, secret, static_cast<double>(kNow), false),
      R"({"v":"1","sender":")" + sender + R"(","session":")" + session + R"(","secret":")" + secret +
          R"(","issuedAt":1,"password":false})",
  };
  for (const std::string& text : refused) EXPECT_FALSE(PageShareInviteCodec::tryDecode(codeOf(text))) << text;

  PageShareInvitePayload shortSecret = payload();
  shortSecret.inviteSecret = std::string(39, 'x');
  EXPECT_EQ(PageShareInviteCodec::encode(shortSecret).errorMessage, "invalid page share invite token");
  PageShareInvitePayload padded = payload();
  padded.senderInstanceId = std::string(42, 'S') + "=";
  EXPECT_EQ(PageShareInviteCodec::encode(padded).errorMessage, "invalid page share invite token");
  PageShareInvitePayload never = payload();
  never.issuedAtEpochSeconds = 0;
  EXPECT_EQ(PageShareInviteCodec::encode(never).errorMessage, "invalid page share invite timestamp");
}

TEST_F(PageShareInviteCodes, AtMostOneDayAheadOfTheClockAndNoLowerBound) {
  PageShareInvitePayload ahead = payload();
  ahead.issuedAtEpochSeconds = kNow + 86400;
  const auto code = PageShareInviteCodec::encode(ahead);
  ASSERT_TRUE(code);
  EXPECT_TRUE(PageShareInviteCodec::tryDecode(*code.value));
  ahead.issuedAtEpochSeconds = kNow + 86401;
  EXPECT_EQ(PageShareInviteCodec::encode(ahead).errorMessage, "invalid page share invite timestamp");
  EXPECT_FALSE(PageShareInviteCodec::tryDecode(codeOf(core::json::dump(ahead.toJson()))));
  // The same code becomes acceptable once the clock has moved on.
  clock_.setNow(QDateTime::fromSecsSinceEpoch(kNow + 1, Qt::UTC).addMSecs(999));
  EXPECT_TRUE(PageShareInviteCodec::tryDecode(codeOf(core::json::dump(ahead.toJson()))));

  PageShareInvitePayload old = payload();
  old.issuedAtEpochSeconds = 1;
  EXPECT_TRUE(PageShareInviteCodec::tryDecode(*PageShareInviteCodec::encode(old).value));
}

TEST_F(PageShareInviteCodes, CodesLongerThan2048CharactersAreRefused) {
  // Extra keys are ignored: a "pad" key sizes the payload JSON to `bytes`.
  const auto codeWithPayloadOf = [&](std::size_t bytes) {
    std::string json = core::json::dump(payload().toJson());
    json.insert(json.size() - 1, R"(,"pad":"")");
    json.insert(json.size() - 2, std::string(bytes - json.size(), 'p'));
    return codeOf(json);
  };
  // 1524 payload bytes make 2032 base64 characters, 1525 make 2034: codes of 2047 and 2049.
  const std::string longest = codeWithPayloadOf(1524);
  const std::string tooLong = codeWithPayloadOf(1525);
  ASSERT_EQ(longest.size(), 2047u);
  ASSERT_EQ(tooLong.size(), 2049u);
  EXPECT_TRUE(PageShareInviteCodec::tryDecode("  " + longest + "\n"));
  EXPECT_FALSE(PageShareInviteCodec::tryDecode(tooLong));
}

}  // namespace
}  // namespace page_share
