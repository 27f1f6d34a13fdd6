// Bodies on the wire: encoding a request's data and decoding an answer's bytes.
#pragma once

#include <string>
#include <string_view>

#include "cloud_api/http/http_types.h"

namespace cloud_api::http {

struct EncodedBody {
  std::string bytes;
  std::string contentType;  // empty: none to set
};

// Null data: no body. A text as it is (text/plain unless the request names a type);
// objects and lists as JSON or, with FormUrlEncoded, as "k=v&..." (values in header
// text form).
EncodedBody encodeBody(const RequestOptions& request);

// Deepest nesting of JSON answers that is parsed: the values are walked
// recursively (masks, printing), so an outsider must not choose the depth.
inline constexpr int kMaxJsonDepth = 64;

// Whether the arrays and objects of the JSON text nest at most `maxDepth` deep (one
// pass over the text, strings skipped; the text need not be valid JSON).
bool jsonDepthWithin(std::string_view text, int maxDepth = kMaxJsonDepth);

// A JSON content type with a body that parses (and nests at most kMaxJsonDepth deep)
// gives the JSON value; an empty body gives null; anything else gives the body as text.
Json decodeBody(std::string_view bytes, std::string_view contentType);

}  // namespace cloud_api::http
