// CGI request reading and the masking of secrets before logging.
#include <gtest/gtest.h>

#include "cgi_text.h"

namespace camsim {
namespace {

TEST(CgiTextTest, ParsesNameAndDecodedParametersIgnoringChannelTail) {
  // "%20" becomes a space, while "x=" and the bare "flag" both give an empty value. The "#3" tail
  // adds no parameter, so the list has three entries.
  const auto cgi = parseCgi("set_alias.cgi?alias=front%20door&x=&flag&#3");
  EXPECT_EQ(cgi.name, "set_alias.cgi");
  const ValueList expected{{"alias", "front door"}, {"x", ""}, {"flag", ""}};
  EXPECT_EQ(cgi.params, expected);
  EXPECT_EQ(parseCgi("get_status.cgi?").name, "get_status.cgi");
  EXPECT_TRUE(parseCgi("get_status.cgi?").params.empty());
  // "%zz" and "%4" are not complete hex escapes. Such text stays as it was written, and the
  // parameter is kept rather than dropped.
  EXPECT_EQ(parseCgi("bad%zzname.cgi?a=%4").params.front().second, "%4");
  // The client's CGI builder sends spaces as "+" and may end a value with an escape.
  EXPECT_EQ(parseCgi("set_alias.cgi?alias=front+door%21").params.front().second, "front door!");
}

TEST(CgiTextTest, SecretsAreMasked) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"set_users.cgi?pwd_change_realtime=1&user3=admin&pwd3=s3cret&app_id=7&",
       "set_users.cgi?pwd_change_realtime=****&user3=admin&pwd3=****&app_id=7&"},
      {"tam9_authentication.cgi?loginAccount=5&loginToken=abc&", "tam9_authentication.cgi?loginAccount=5&loginToken=****&"},
      {"set_wifi.cgi?ssid=home&wifikey=hunter2&", "set_wifi.cgi?ssid=home&wifikey=****&"},
      {"set_wifi.cgi?ssid=a+b&wpa_psk=hunter2&enable=1&", "set_wifi.cgi?ssid=a+b&wpa_psk=****&enable=1&"},
      {"get_status.cgi?", "get_status.cgi?"},
  };
  // The parameter's name decides, not its value: pwd_change_realtime=1 is masked as well. The mask
  // is four asterisks whatever the secret's length, and the rest of the text stays as sent, so
  // "a+b" is not decoded.
  for (const auto& c : cases) EXPECT_EQ(maskCgi(c.in), c.out);

  // The CGI text inside "data" is masked by parameter while "chn" beside it stays readable. The
  // ordered JSON type keeps the members in input order; the plain one would sort "U" before
  // "authkey" and the dump would differ.
  const auto masked = maskJson(nlohmann::ordered_json::parse(
      R"({"bind":{"authkey":"K","security":"S","U":"7"},"ipc_trans":{"chn":1,"data":"set_users.cgi?pwd3=x&"}})"));
  EXPECT_EQ(masked.dump(),
            R"({"bind":{"authkey":"****","security":"****","U":"7"},"ipc_trans":{"chn":1,"data":"set_users.cgi?pwd3=****&"}})");
}

}  // namespace
}  // namespace camsim
