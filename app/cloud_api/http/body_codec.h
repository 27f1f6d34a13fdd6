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

// A JSON content type with a body that parses gives the JSON value; an empty body
// gives null; anything else gives the body as text.
Json decodeBody(std::string_view bytes, std::string_view contentType);

}  // namespace cloud_api::http
