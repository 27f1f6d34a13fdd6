// Fuzz target for the readers of the AI services' answers: any bytes, decoded as the
// HTTP client decodes a JSON answer, go through the AI box's envelope rules, the
// reading of a token answer, and the reading of business answers (result, role list,
// bound role with its dates). None may crash, and what they give back must hold.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cloud_api/app_joyinside/joy_ai_credentials.h"
#include "cloud_api/app_joyinside/joy_ai_models.h"
#include "cloud_api/app_web_client/ai_box_envelope.h"
#include "cloud_api/http/body_codec.h"
#include "fuzz_target.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

int fuzz_ai_service_answers_input(const uint8_t* data, size_t size) {
  using namespace cloud_api;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const http::Json body = http::decodeBody(text, "application/json");

  http::HttpResponse answer;
  answer.statusCode = 200;
  answer.data = body;
  const http::HttpResponse normal = ai_box::compatibleResponse(answer);
  if (!body.is_object()) check(normal.statusCode == 200 && normal.data == body);
  (void)ai_box::isReloginCode(body);

  const auto credentials = joy::parseCredentials(body, 200, 1'700'000'000'000);
  if (credentials.ok()) check(!credentials.value().accessToken.empty());
  else check(credentials.error().code == "request_failed" && !credentials.error().message().empty());

  const joy::JoyAiResult<http::Json> result = joy::resultFromResponse(body);
  (void)result.isSuccess();
  (void)result.length();
  (void)result.type();
  (void)result.name();
  check(!joy::resultText(result).empty());
  for (const joy::JoyAiAgentRole& role : joy::rolesOf(result.data)) check(role.rawJson.is_object());
  if (const auto bound = joy::boundRoleOf(result)) {
    if (bound->createTime) check(!bound->createTime->toIsoString().empty());
    if (bound->modifyTime) check(joy::parseDateTime(bound->modifyTime->toIsoString()).has_value());
  }
  (void)joy::JoyAiBotBindRole::fromJson(body);
  (void)joy::parseDateTime(text);
  return 0;
}

// Inputs the smoke run starts from: both envelope forms, token answers, role lists in
// every form and bound roles with dates.
std::vector<std::string> fuzz_ai_service_answers_seeds() {
  return {
      R"({"Code":0,"Data":{"AccessToken":"t"}})",
      R"({"code":200,"data":{"List":[{"DeviceID":"A"}]}})",
      R"({"code":7,"data":null})",
      R"({"Code":"x","code":1.5})",
      R"({"code":"0","data":{"accessToken":"a","refreshToken":"r","expireIn":"7200","refreshExpireIn":99999999999999}})",
      R"({"code":0,"accessToken":"","msg":"m"})",
      R"({"state":"SUCCESS","code":"0000","data":{"records":[{"roleId":1,"name":"n"},3,"x"]}})",
      R"({"code":"0","data":{"id":"4","createTime":"2026-12-17 08:09:10","modifyTime":"2026-02-28T23:59:59.123+05:30"}})",
      R"([{"roleCode":"c","status":2.9e30}])",
      "2024-02-29T00:00:00Z",
      "plain text",
  };
}

FuzzSmokePlan aiServiceSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(fuzz_ai_service_answers, aiServiceSmokePlan(fuzz_ai_service_answers_seeds()))
