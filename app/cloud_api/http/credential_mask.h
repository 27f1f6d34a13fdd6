// Keeps credentials out of log and console lines: names of header, body and query
// fields that hold tokens, passwords, keys or signatures, and the masks that replace
// their values.
#pragma once

#include <string>
#include <string_view>

#include "cloud_api/http/http_types.h"

namespace cloud_api::http {

inline constexpr std::string_view kCredentialMask = "******";

// Whether a field of this name (any case) holds a credential.
bool isCredentialName(std::string_view name);
// Whether a field of this name (any case) holds a session token or auth key: what
// may never travel over plain HTTP.
bool isTokenName(std::string_view name);

// Whether the value has a credential member with a value, at any depth.
bool carriesCredentials(const Json& value);
// The value with every credential member (at any depth) replaced by the mask.
Json maskJson(const Json& value);
// The value with every credential member (at any depth) left out.
Json withoutCredentials(const Json& value);
// An address with the values of credential query parameters and any user
// information ("user:pass@") masked.
std::string maskUrl(std::string_view url);
// An address an outsider named (a server-given upload host): everything from its "?"
// or "#" on is left out, and any user information is masked.
std::string addressForLog(std::string_view url);
// Free text (a body, an error message): JSON text is masked as JSON; otherwise
// "name=value" pairs, "name": "value" pairs and addresses inside it are masked.
std::string maskText(std::string_view text);
// A request body as the logs show it: a text masked as text, anything else as masked JSON.
std::string maskedBodyText(const Json& data);

// Whether a member of the request's headers, query or body (at any depth; the text
// fields of a multipart form) has a name that `matches` and a value.
bool requestHasMember(const RequestOptions& request, bool (*matches)(std::string_view name));

// Non-empty when the request would carry a token or auth key over plain HTTP: the
// reason to refuse it.
std::string plainHttpCredentialProblem(const RequestOptions& request);

}  // namespace cloud_api::http
