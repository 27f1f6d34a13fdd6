#include "cloud_api/http/credential_mask.h"

#include <gtest/gtest.h>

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
  };
  for (const Case& entry : cases) EXPECT_EQ(maskText(entry.text), entry.expected) << entry.text;
}

TEST(CredentialMaskTest, JsonMaskingAndLeavingOutWorkAtEveryDepth) {
  const Json value = Json::parse(R"({"authkey":"k","list":[{"securityPwd":"p","did":"D"}],"AccessToken":null})");
  EXPECT_EQ(maskJson(value),
            Json::parse(R"({"authkey":"******","list":[{"securityPwd":"******","did":"D"}],"AccessToken":null})"));
  EXPECT_EQ(withoutCredentials(value), Json::parse(R"({"list":[{"did":"D"}]})"));
  EXPECT_TRUE(carriesCredentials(value));
  EXPECT_FALSE(carriesCredentials(Json::parse(R"({"did":"D","token":""})")));
}

}  // namespace
}  // namespace cloud_api::http
