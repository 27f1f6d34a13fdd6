// The Content-Encoding of answers. The client asks for gzip and deflate itself and
// decodes them here, so that a body that does not decode, or stops before its end,
// is noticed (the network layer would hand over what it got without an error).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace cloud_api::http {

// What the client sends as Accept-Encoding when the request names none.
inline constexpr std::string_view kAcceptedEncodings = "gzip, deflate";

class BodyDecoder {
 public:
  // Takes the decoded bytes; false stops decoding.
  using Sink = std::function<bool(const char* data, size_t size)>;
  enum class Outcome { Ok, Stopped, Failed };

  // For the answer's Content-Encoding header (empty or "identity": none).
  explicit BodyDecoder(std::string_view contentEncoding);
  ~BodyDecoder();
  BodyDecoder(const BodyDecoder&) = delete;
  BodyDecoder& operator=(const BodyDecoder&) = delete;

  // Decodes the next piece of the body into `sink`; on Failed, error() says why.
  Outcome feed(std::string_view piece, const Sink& sink);
  // At the end of the body: whether the encoded stream was complete (else error()).
  [[nodiscard]] bool finish();
  const std::string& error() const { return error_; }

 private:
  struct Inflater;
  std::unique_ptr<Inflater> inflater_;  // null: no encoding
  bool ended_ = false;
  std::string error_;
};

}  // namespace cloud_api::http
