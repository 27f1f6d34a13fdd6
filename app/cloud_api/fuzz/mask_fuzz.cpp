// Fuzz target for the credential masks of free text and the JSON depth check: any
// bytes (a server's answer, an error message) are masked without a crash, and for
// texts short enough for a pattern engine the result is the one of the plain
// patterns the scanner stands for (reference_mask.cpp).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cloud_api/http/body_codec.h"
#include "cloud_api/http/credential_mask.h"
#include "fuzz_target.h"

std::string referenceMask(std::string_view text);

int mask_fuzz_input(const uint8_t* data, size_t size) {
  using namespace cloud_api::http;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string masked = maskText(text);
  if (size <= 1024 && masked != referenceMask(text)) std::abort();
  const Json decoded = decodeBody(text, "application/json");
  if (!decoded.is_null() && !decoded.is_string() && !jsonDepthWithin(text)) std::abort();
  return 0;
}

// Inputs the smoke run starts from: addresses, pairs and JSON members with
// credentials, the shapes the scanner stops at.
std::vector<std::string> mask_fuzz_seeds() {
  return {
      R"({"uid":"7","token":"t0k","info":{"password":"p4ss"}})",
      "http://192.168.10.1:81/get_status.cgi?loginuse=admin&loginpas=888888",
      "Error transferring https://u:p@host/x?AccessKey=abc&a=1 - server replied",
      R"(body "authkey": "k1", "signatrue":"s2", "name":"cam")",
      "sign=ABC&timeStamp=20240305 designation=keep",
      R"(x "token": 1234, "pwd" : "a\"b" "sign": "appId":"LX" "secret":"unclosed\)",
      "svn+ssh://me@host ://x@y 1://z@w a.b-c://@",
      R"([[{"appid":["x",{"sign":null}]}]])",
  };
}

FuzzSmokePlan maskSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(mask_fuzz, maskSmokePlan(mask_fuzz_seeds()))
