/*
 * Picks values out of a reply by checking the JSON type before each read, so an unexpected shape
 * gives none or null instead of an exception. The returned pointers point into the caller's JSON
 * and must not outlive it. logStep masks the body before turning it into text.
 */
#include "model/providers/cloud_reply.h"

#include <charconv>

#include "cloud_api/http/credential_mask.h"
#include "core/json_util.h"
#include "logging/kq_log.h"

namespace model::cloud_reply {

bool isObjectAt200(const Answer& answer) { return answer.statusCode == 200 && answer.data.is_object(); }

namespace {
std::optional<int64_t> decimal(const std::string& text) {
  int64_t value = 0;
  if (text.empty()) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed: "12a" stops at the letter and gives none, as does a number
  // too large for 64 bits. A leading minus is accepted, so "-1" reads as -1.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}
}  // namespace

std::optional<int64_t> codeOf(const Json& body) {
  if (!body.is_object()) return std::nullopt;
  const auto found = body.find("code");
  if (found == body.end()) return std::nullopt;
  if (found->is_number_integer()) return found->get<int64_t>();
  if (found->is_string()) return decimal(found->get<std::string>());
  return std::nullopt;
}

const Json* objectData(const Json& body) {
  if (!body.is_object()) return nullptr;
  const auto found = body.find("data");
  return found != body.end() && found->is_object() ? &*found : nullptr;
}

const Json* member(const Json& value, const char* key) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(key);
  return found != value.end() ? &*found : nullptr;
}

std::optional<int64_t> userIdOf(const Json& value) {
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    // The digit test comes first because decimal alone would accept "-5" as an id.
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) return decimal(text);
  }
  return std::nullopt;
}

void logStep(const std::string& step, const std::string& who, const Answer& answer) {
  KQLog::file(step + who + " statusCode:" + std::to_string(answer.statusCode) +
                  " data:" + core::json::dump(cloud_api::http::maskJson(answer.data)),
              "API");
}

}  // namespace model::cloud_reply
