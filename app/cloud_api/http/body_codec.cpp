#include "cloud_api/http/body_codec.h"

#include <algorithm>
#include <cctype>

#include "cloud_api/http/url_text.h"
#include "core/json_util.h"

namespace cloud_api::http {

namespace {

bool isJsonType(std::string_view contentType) {
  std::string type(contentType);
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
  return type.find("json") != std::string::npos;
}

}  // namespace

EncodedBody encodeBody(const RequestOptions& request) {
  const Json& data = request.data;
  if (data.is_null()) return {};
  if (data.is_string()) return {data.get<std::string>(), "text/plain; charset=utf-8"};
  if (request.encoding == BodyEncoding::FormUrlEncoded && data.is_object())
    return {encodeQuery(data), "application/x-www-form-urlencoded"};
  return {data.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json; charset=utf-8"};
}

bool jsonDepthWithin(std::string_view text, int maxDepth) { return core::json::depthWithin(text, maxDepth); }

Json decodeBody(std::string_view bytes, std::string_view contentType) {
  if (bytes.empty()) return nullptr;
  if (isJsonType(contentType) && jsonDepthWithin(bytes)) {
    Json parsed = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!parsed.is_discarded()) return parsed;
  }
  return std::string(bytes);
}

}  // namespace cloud_api::http
