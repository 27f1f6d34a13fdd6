// Header values of the account and configuration client.
#include <gtest/gtest.h>

#include "cloud_api/app_web_client/client_headers.h"
#include "openssl_cli.h"

namespace cloud_api {
namespace {

TEST(WebClientHeaders, SafeHeaderValueKeepsPrintableAscii) {
  struct Case {
    std::optional<std::string> value;
    std::string expected;
  };
  // Bytes outside printable ASCII drop out, tab and newline become spaces, and the ends are
  // trimmed: the two UTF-8 bytes of the accented letter vanish, which leaves "caf PC". A value
  // with nothing left, like a missing one, gives "unknown" unless the caller passes its own
  // fallback.
  for (const Case& c : {Case{std::nullopt, "unknown"}, Case{"  22H2 ", "22H2"}, Case{"a\tb\nc", "a b c"},
                        Case{"\x7f", "unknown"}, Case{"caf\xc3\xa9 PC", "caf PC"}, Case{"\xe6\xa1\x8c", "unknown"},
                        Case{"Windows 10 Pro", "Windows 10 Pro"}})
    EXPECT_EQ(safeHeaderValue(c.value), c.expected) << c.value.value_or("<none>");
  EXPECT_EQ(safeHeaderValue("\x01", "19045"), "19045");
}

TEST(WebClientHeaders, OperatingSystemHeaders) {
  http::Json headers = http::Json::object();
  appendOsHeaders(headers, SystemInfo{"22H2", "19045", "Windows 10 Pro", "DESK-01"}, "desk");
  EXPECT_EQ(headers["os_version"], "windows 22H2");
  EXPECT_EQ(headers["os_type"], "Windows 10 Pro/DESK-01");
  // The first field cleans to nothing, so 19045 takes its place in os_version. The empty third
  // field becomes "windows", and the fourth, which holds no ASCII at all, becomes "unknown".
  appendOsHeaders(headers, SystemInfo{"\x02", "19045", "", "\xe6\xa1\x8c"}, "desk");
  EXPECT_EQ(headers["os_version"], "windows 19045");
  EXPECT_EQ(headers["os_type"], "windows/unknown");
  appendOsHeaders(headers, std::nullopt, "desk\x01");
  EXPECT_EQ(headers["os_version"], "windows");
  EXPECT_EQ(headers["os_type"], "desk");
}

TEST(WebClientHeaders, AnonymousSignatureMatchesOpenssl) {
  // 1765972800999 ms is cut to 1765972800 s, and the offset of 3600 s makes the timestamp
  // 1765976400. The digest covers the secret, that timestamp and 42, joined without separators.
  const http::Json signature = anonymousSignature("0123456789abcdef", "secret47", 1765972800999, 3600, 42);
  EXPECT_EQ(signature["AccessKey"], "0123456789abcdef");
  EXPECT_EQ(signature["timestamp"], "1765976400");
  EXPECT_EQ(signature["ran"], "42");
  EXPECT_EQ(signature["encryp"], testing::opensslMd5("secret47176597640042"));
  // Seconds are rounded towards minus infinity.
  EXPECT_EQ(anonymousSignature("", "", -1, 0, 0)["timestamp"], "-1");
  EXPECT_EQ(signature.size(), 4u);
}

}  // namespace
}  // namespace cloud_api
