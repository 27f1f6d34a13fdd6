#include "cloud_api/app_web_client/ai_box_envelope.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace cloud_api::ai_box {

namespace {

using http::Json;

// An integral JSON number that fits an int.
std::optional<int> integerOf(const Json& value) {
  if (value.is_number_integer()) {
    if (value.is_number_unsigned()) {
      const auto number = value.get<uint64_t>();
      if (number > static_cast<uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
      return static_cast<int>(number);
    }
    const auto number = value.get<int64_t>();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(number);
  }
  return std::nullopt;
}

bool memberEquals(const Json& body, const char* key, int expected) {
  const auto found = body.find(key);
  if (found == body.end()) return false;
  const auto number = integerOf(*found);
  return number && *number == expected;
}

Json dataOr(const Json& body, const char* key, Json fallback) {
  const auto found = body.find(key);
  return found == body.end() || found->is_null() ? fallback : *found;
}

}  // namespace

std::optional<int> bodyCode(const Json& body) {
  if (!body.is_object()) return std::nullopt;
  const auto found = body.find("Code");
  return found == body.end() ? std::nullopt : integerOf(*found);
}

bool isReloginCode(const Json& body) {
  const auto code = bodyCode(body);
  // Every request of the sub-client goes to an AI-box host, where 3006 is one too.
  return code && (*code == 401 || *code == 3101 || *code == 3002 || *code == 403 || *code == 3006);
}

http::HttpResponse compatibleResponse(http::HttpResponse answer) {
  if (answer.statusCode != 200 || !answer.data.is_object()) return answer;
  const Json& body = answer.data;
  if (memberEquals(body, "code", 200)) {
    answer.data = dataOr(body, "data", Json::object());
    return answer;
  }
  if (memberEquals(body, "Code", 0)) {
    answer.data = dataOr(body, "Data", Json::object());
    return answer;
  }
  if (memberEquals(body, "code", 0)) {
    answer.data = dataOr(body, "data", Json::object());
    return answer;
  }
  if (body.contains("Code")) {
    const auto code = integerOf(body["Code"]);
    if (code) answer.statusCode = *code;
    return answer;
  }
  std::optional<int> status = kAbsentStatus;
  if (const auto found = body.find("code"); found != body.end()) {
    status = integerOf(*found);
    if (!status) return answer;  // a code that is not an integer: unreadable, unchanged
  }
  Json data = dataOr(body, "data", body);
  answer.statusCode = *status;
  answer.data = std::move(data);
  return answer;
}

bool isSafeName(const std::string& text) {
  return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_';
  });
}

}  // namespace cloud_api::ai_box
