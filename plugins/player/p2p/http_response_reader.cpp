#include "p2p/http_response_reader.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace media {
namespace http_response_reader {

bool equalNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

HttpResponseReader& readerOf(http_parser* parser) { return *static_cast<HttpResponseReader*>(parser->data); }

}  // namespace http_response_reader

using http_response_reader::readerOf;

HttpResponseReader::HttpResponseReader(Limits limits) : limits_(limits) {
  http_parser_init(&parser_, HTTP_RESPONSE);
  parser_.data = this;
  http_parser_settings_init(&settings_);
  settings_.on_status = &OnStatus;
  settings_.on_header_field = &OnHeaderField;
  settings_.on_header_value = &OnHeaderValue;
  settings_.on_headers_complete = &OnHeadersComplete;
  settings_.on_body = &OnBody;
  settings_.on_message_complete = &OnMessageComplete;
}

void HttpResponseReader::Fail(std::string error) {
  if (state_ == State::Failed) return;
  state_ = State::Failed;
  error_ = std::move(error);
}

bool HttpResponseReader::CountHeaderBytes(size_t length) {
  headerBytes_ += length;
  if (headerBytes_ <= limits_.maxHeaderBytes) return true;
  Fail("response headers too long");
  return false;
}

int HttpResponseReader::OnStatus(http_parser* parser, const char*, size_t length) {
  return readerOf(parser).CountHeaderBytes(length) ? 0 : -1;
}

int HttpResponseReader::OnHeaderField(http_parser* parser, const char* at, size_t length) {
  HttpResponseReader& self = readerOf(parser);
  if (!self.CountHeaderBytes(length)) return -1;
  if (self.headers_.empty() || self.inValue_) {
    if (self.headers_.size() >= self.limits_.maxHeaders) {
      self.Fail("too many response headers");
      return -1;
    }
    self.headers_.emplace_back();
    self.inValue_ = false;
  }
  self.headers_.back().first.append(at, length);
  return 0;
}

int HttpResponseReader::OnHeaderValue(http_parser* parser, const char* at, size_t length) {
  HttpResponseReader& self = readerOf(parser);
  if (!self.CountHeaderBytes(length)) return -1;
  self.inValue_ = true;
  self.headers_.back().second.append(at, length);
  return 0;
}

int HttpResponseReader::OnHeadersComplete(http_parser* parser) {
  HttpResponseReader& self = readerOf(parser);
  self.status_ = static_cast<int>(parser->status_code);
  self.chunked_ = (parser->flags & F_CHUNKED) != 0;
  // http-parser keeps ULLONG_MAX for "no length"; it refuses two different lengths.
  if (!self.chunked_ && parser->content_length != ULLONG_MAX) self.contentLength_ = parser->content_length;
  const bool redirectOrEmpty = (self.status_ >= 300 && self.status_ < 400) || self.status_ == 204 || self.status_ == 304;
  // (Returning 1 here would mean "no body" to http-parser: errors are -1.)
  if (!self.chunked_ && !self.contentLength_ && !redirectOrEmpty) {
    self.Fail("response body without a length");
    return -1;
  }
  if (self.limits_.bodyCap > 0 && self.contentLength_ && *self.contentLength_ > self.limits_.bodyCap) {
    self.Fail("response body larger than the cap");
    return -1;
  }
  self.state_ = State::Body;
  return 0;
}

int HttpResponseReader::OnBody(http_parser* parser, const char* at, size_t length) {
  HttpResponseReader& self = readerOf(parser);
  self.bodyBytes_ += length;
  if (self.limits_.bodyCap > 0 && self.bodyBytes_ > self.limits_.bodyCap) {
    self.Fail("response body larger than the cap");
    return -1;
  }
  if (self.body_ != nullptr) self.body_->insert(self.body_->end(), at, at + length);
  return 0;
}

int HttpResponseReader::OnMessageComplete(http_parser* parser) {
  HttpResponseReader& self = readerOf(parser);
  if (self.state_ == State::Failed) return -1;
  self.state_ = State::Complete;
  // Stop here: whatever follows in the same bytes is not part of this response.
  http_parser_pause(parser, 1);
  return 0;
}

bool HttpResponseReader::Feed(const uint8_t* data, size_t size, std::vector<uint8_t>& body) {
  if (state_ == State::Failed) return false;
  if (size == 0) return true;
  if (state_ == State::Complete) {
    Fail("response longer than its length");
    return false;
  }
  body_ = &body;
  const size_t parsed = http_parser_execute(&parser_, &settings_, reinterpret_cast<const char*>(data), size);
  body_ = nullptr;
  if (state_ == State::Failed) return false;
  const auto error = HTTP_PARSER_ERRNO(&parser_);
  if (state_ == State::Complete) {
    if (parsed < size) Fail("response longer than its length");
  } else if (error != HPE_OK) {
    Fail(std::string("malformed response: ") + http_errno_name(error));
  }
  return state_ != State::Failed;
}

void HttpResponseReader::Closed() {
  if (state_ == State::Complete || state_ == State::Failed) return;
  Fail(state_ == State::Headers ? "connection closed before the response headers"
                                : "connection closed before the end of the body");
}

std::optional<std::string> HttpResponseReader::header(const std::string& name) const {
  for (const auto& [field, value] : headers_)
    if (http_response_reader::equalNoCase(field, name)) return value;
  return std::nullopt;
}

}  // namespace media
