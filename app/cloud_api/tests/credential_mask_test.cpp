/*
 * Checks how credential values are hidden in free text, in addresses and in parsed JSON, and that
 * body decoding refuses JSON nested too deeply. The text tests compare whole outputs, so a change
 * to harmless text fails them just as a leaked value does. Large inputs guard the cost of masking,
 * and the depth tests guard the parser, since both receive whatever a server sends.
 */
#include "cloud_api/http/credential_mask.h"

#include <gtest/gtest.h>

#include "cloud_api/http/body_codec.h"

namespace cloud_api::http {
namespace {

TEST(CredentialMaskTest, TextsLoseEveryCredentialValueAndKeepTheRest) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {R"({"uid":"7","token":"t0k","info":{"password":"p4ss"}})",
       R"({"uid":"7","token":"******","info":{"password":"******"}})"},
      {"http://192.168.10.1:81/get_status.cgi?loginuse=admin&loginpas=888888",
       "http://192.168.10.1:81/get_status.cgi?loginuse=admin&loginpas=******"},
      {"Error transferring https://u:p@host/x?AccessKey=abc&a=1 - server replied",
       "Error transferring https://******@host/x?AccessKey=******&a=1 - server replied"},
      {R"(body "authkey": "k1", "signatrue":"s2", "name":"cam")",
       R"(body "authkey": "******", "signatrue":"******", "name":"cam")"},
      {"sign=ABC&timeStamp=20240305", "sign=******&timeStamp=20240305"},
      {"designation=keep", "designation=keep"},
      {"plain words", "plain words"},
      {R"(headers "appid": "0123abcd", "appId":"LX99" appid=bw1&x=2)",
       R"(headers "appid": "******", "appId":"******" appid=******&x=2)"},
      {R"({"appId":"LX99","target":"8986"})", R"({"appId":"******","target":"8986"})"},
      {R"(x "token": 1234, "pwd" : "a\"b" "sign":)", R"(x "token": "******", "pwd" : "******" "sign":)"},
      {"svn+ssh://me@host ://x@y 1://z@w", "svn+ssh://******@host ://x@y 1://z@w"},
  };
  for (const Case& entry : cases) EXPECT_EQ(maskText(entry.text), entry.expected) << entry.text;
}

TEST(CredentialMaskTest, AnAddressForTheLogLeavesItsQueryOut) {
  // The address is cut at the first '?' or '#', whichever comes earlier, and user info before the
  // host is still masked.
  const std::pair<std::string, std::string> cases[] = {
      {"https://logs.example.test/up?e=17&upsig=s1", "https://logs.example.test/up"},
      {"https://u:p@logs.example.test/a#frag?x", "https://******@logs.example.test/a"},
      {"https://logs.example.test/plain", "https://logs.example.test/plain"},
      {"", ""},
  };
  for (const auto& [address, expected] : cases) EXPECT_EQ(addressForLog(address), expected) << address;
}

// Answers of any length and shape are masked in one pass: a hostile 401 body must
// neither exhaust the stack nor take time beyond its length.
TEST(CredentialMaskTest, LongAndDeepTextsAreMaskedInOnePass) {
  struct Case {
    std::string name;
    std::string text;
    std::string expected;
  };
  // `unit` as many times as fit in `bytes`.
  const auto repeat = [](std::string_view unit, size_t bytes, std::string_view as = {}) {
    // The number of copies always follows from the length of `unit`, even when `as` is written
    // instead. Input and expected text thus hold the same number of pairs: 10 MB of "pwd=1&" is
    // 1747626 of them in both.
    const std::string_view written = as.empty() ? unit : as;
    std::string out;
    out.reserve(bytes / unit.size() * written.size());
    for (size_t count = bytes / unit.size(); count > 0; --count) out += written;
    return out;
  };
  const size_t kHundredKb = 100 * 1024, kTenMb = 10 * 1024 * 1024;
  // In the unclosed string the backslash escapes the first 'q' and no closing quote follows, so
  // the value runs to the end of the text and the mask supplies the quote.
  const Case cases[] = {
      {"token pair, 30000 characters", "token=" + std::string(30000, 'a'), "token=******"},
      {"quoted member, 100 kB", R"(body "authkey": ")" + std::string(kHundredKb, 'k') + R"(" end)",
       R"(body "authkey": "******" end)"},
      {"address with user, 100 kB", "see https://" + std::string(kHundredKb, 'u') + "@host/x",
       "see https://******@host/x"},
      {"pairs, 10 MB", repeat("pwd=1&", kTenMb), repeat("pwd=1&", kTenMb, "pwd=******&")},
      {"unclosed string, 10 MB", R"(x "token": "\)" + std::string(kTenMb, 'q'), R"(x "token": "******")"},
      {"schemes without user, 10 MB", repeat("a://b/", kTenMb), repeat("a://b/", kTenMb)},
      {"names without values, 10 MB", repeat(R"("token")", kTenMb), repeat(R"("token")", kTenMb)},
      {"nested lists, 100 kB", std::string(kHundredKb, '['), std::string(kHundredKb, '[')},
  };
  for (const Case& entry : cases) EXPECT_EQ(maskText(entry.text), entry.expected) << entry.name;
}

TEST(CredentialMaskTest, JsonNestedBeyondTheLimitStaysText) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_FALSE(jsonDepthWithin(deep));
  // Text beyond the depth limit is kept as a string even though its type says JSON; it is not an
  // error. The limit is inclusive, as the next case with exactly kMaxJsonDepth levels shows.
  EXPECT_TRUE(decodeBody(deep, "application/json").is_string());
  const std::string shallow = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  EXPECT_TRUE(decodeBody(shallow, "application/json").is_array());
  // Brackets inside a string are no nesting, and the escaped quote does not end the string. The
  // real depth here is 1, within the limit of 2.
  EXPECT_TRUE(jsonDepthWithin(R"({"a":"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\""})", 2));
}

TEST(CredentialMaskTest, JsonMaskingAndLeavingOutWorkAtEveryDepth) {
  const Json value = Json::parse(R"({"authkey":"k","list":[{"securityPwd":"p","did":"D"}],"AccessToken":null})");
  EXPECT_EQ(maskJson(value),
            Json::parse(R"({"authkey":"******","list":[{"securityPwd":"******","did":"D"}],"AccessToken":null})"));
  // Masking keeps a null credential as null, whereas leaving out removes the member whatever its
  // value.
  EXPECT_EQ(withoutCredentials(value), Json::parse(R"({"list":[{"did":"D"}]})"));
  EXPECT_TRUE(carriesCredentials(value));
  // An empty token holds nothing to protect, so it does not count as a credential.
  EXPECT_FALSE(carriesCredentials(Json::parse(R"({"did":"D","token":""})")));
}

}  // namespace
}  // namespace cloud_api::http
