#include "page_share/page_share_lan_messages.h"

#include "page_share/page_share_text.h"

namespace page_share {

namespace {

bool isVersionOne(const Json& object) {
  const std::optional<int64_t> version = json_read::intField(object, "v");
  return version && *version == 1;
}

bool isRequestId(const std::string& id) {
  const std::size_t length = utf16Length(id);
  return length >= 1 && length <= kMaxLanRequestIdCharacters;
}

}  // namespace

PageShareResult<PageShareLanHello> readPageShareLanHello(std::string_view text) {
  const std::optional<Json> parsed = parsePageShareJson(text);
  if (!parsed || !parsed->is_object()) {
    return PageShareResult<PageShareLanHello>::failure(PageShareError::format("invalid page share handshake"));
  }
  const Json& object = *parsed;
  const auto type = json_read::stringField(object, "type");
  const auto id = json_read::stringField(object, "id");
  const auto key = json_read::stringField(object, "clientKey");
  const auto nonce = json_read::stringField(object, "clientNonce");
  if (!isVersionOne(object) || type != "hello" || !id || !isRequestId(*id) || !key || !nonce) {
    return PageShareResult<PageShareLanHello>::failure(PageShareError::format("invalid page share handshake fields"));
  }
  return PageShareResult<PageShareLanHello>::success({*id, *key, *nonce});
}

PageShareResult<PageShareLanRequestHeader> readPageShareLanRequestHeader(const Json& object) {
  const auto type = object.is_object() ? json_read::stringField(object, "type") : std::nullopt;
  const auto id = object.is_object() ? json_read::stringField(object, "id") : std::nullopt;
  if (!object.is_object() || !isVersionOne(object) || !type || !id) {
    return PageShareResult<PageShareLanRequestHeader>::failure(
        PageShareError::format("invalid page share message header"));
  }
  if (!isRequestId(*id)) {
    return PageShareResult<PageShareLanRequestHeader>::failure(
        PageShareError::format("invalid page share request id"));
  }
  return PageShareResult<PageShareLanRequestHeader>::success({*type, *id});
}

OrderedJson pageShareLanHelloAck(const std::string& id, const std::string& senderId, const std::string& serverNonce) {
  OrderedJson ack;
  ack["v"] = 1;
  ack["type"] = "helloAck";
  ack["id"] = id;
  ack["senderId"] = senderId;
  ack["serverNonce"] = serverNonce;
  return ack;
}

OrderedJson pageShareLanInvalidRequest() {
  OrderedJson error;
  error["v"] = 1;
  error["type"] = "error";
  error["code"] = "invalid_request";
  return error;
}

OrderedJson pageShareLanRateLimited(const std::string& id) {
  OrderedJson error;
  error["v"] = 1;
  error["type"] = "error";
  error["id"] = id;
  error["code"] = "rateLimited";
  return error;
}

OrderedJson pageShareLanPong(const std::string& id) {
  OrderedJson pong;
  pong["v"] = 1;
  pong["type"] = "pong";
  pong["id"] = id;
  return pong;
}

}  // namespace page_share
