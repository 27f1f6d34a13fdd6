// Reading the configuration service's answers and the cached copies of them: cached
// texts parsed with a depth bound (not JSON, or not an object: absent), integers from
// numbers or decimal texts, the text form of a switch value.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace model::services::config_json {

using Json = nlohmann::ordered_json;

// A stored text as a non-empty object; none when absent, not JSON, nested too deep or
// not a non-empty object (`problem` names the first two kinds of failure).
std::optional<Json> parseStoredObject(const std::optional<std::string>& text, std::string* problem = nullptr);
// The same for a cached answer, a problem logged with `what` (config_cache.cpp).
std::optional<Json> cachedObject(const std::optional<std::string>& text, const std::string& what);
// The member `key` of an object, null when absent or not an object.
const Json* member(const Json& value, const char* key);
// An integer, or a text of a decimal integer; none otherwise.
std::optional<int64_t> integerOf(const Json* value);
std::optional<int64_t> integerOf(const Json& object, const char* key);
// A text member; empty when absent or another type.
std::string textOf(const Json& object, const char* key);
// "1" for 1 and "1", "true" for true: the value as the service's switches compare it.
std::string textForm(const Json& value);
// The answer's "status" of 200 and a non-empty object "data".
const Json* freshData(int httpStatus, const Json& body);

}  // namespace model::services::config_json
