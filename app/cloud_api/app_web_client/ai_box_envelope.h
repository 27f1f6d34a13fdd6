// The AI box answers in two envelope forms ({"Code", "Data"} and {"code", "data"});
// these rules bring an answer to one form: the code becomes the status and the data
// the body. No logging and no Qt: the fuzz target runs it on arbitrary bodies.
#pragma once

#include <climits>
#include <optional>
#include <string>

#include "cloud_api/http/http_types.h"

namespace cloud_api::ai_box {

// The status of an answer whose body named no code at all: distinct from 200, from 0
// (cancelled) and from -1 (no answer).
inline constexpr int kAbsentStatus = INT_MIN;

// The answer normalised: a status other than 200 unchanged; else the first rule that
// matches the body b: "code" 200, "Code" 0 or "code" 0 give 200 and the data (or {});
// a present "Code" becomes the status with b unchanged; otherwise "code" (absent:
// kAbsentStatus) with "data", or b when there is none. A body that cannot be read so
// (not an object, a code that is not an integer where it becomes the status) stays.
http::HttpResponse compatibleResponse(http::HttpResponse answer);

// The body's "Code" as an integer, when it is one.
std::optional<int> bodyCode(const http::Json& body);
// Whether an error answer's "Code" asks for a new log-in: 401, 3101, 3002, 403 and 3006.
bool isReloginCode(const http::Json& body);

// A region or factory name becomes part of a host name and a path: 1 to 64 letters,
// digits, "-" and "_".
bool isSafeName(const std::string& text);

}  // namespace cloud_api::ai_box
