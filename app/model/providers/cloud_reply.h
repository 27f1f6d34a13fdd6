// Reading the account API's replies: the body as an object, its "code", its "data",
// and the log line of one step (credentials masked).
#pragma once

#include <optional>
#include <string>

#include "cloud_api/http/http_types.h"

namespace model::cloud_reply {

using Answer = cloud_api::http::HttpResponse;
using Json = cloud_api::http::Json;

// 200 with a body that is a JSON object.
bool isObjectAt200(const Answer& answer);
// The body's integer "code" (a decimal text counts too); none otherwise.
std::optional<int64_t> codeOf(const Json& body);
// The body's "data" when it is an object; null otherwise.
const Json* objectData(const Json& body);
// The member `key` of an object; null when `value` is not an object or lacks it.
const Json* member(const Json& value, const char* key);
// A user id from "uid": an integer, or a text of decimal digits; none otherwise.
std::optional<int64_t> userIdOf(const Json& value);
// FILE line, tag "API": step + who + " statusCode:" + status + " data:" + masked body.
void logStep(const std::string& step, const std::string& who, const Answer& answer);

}  // namespace model::cloud_reply
