#include "cloud_api/http/body_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace cloud_api::http {

namespace {

std::string trimmedLower(std::string_view text) {
  std::string out;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

struct BodyDecoder::Inflater {
  z_stream stream{};
  bool open = false;
  explicit Inflater(int windowBits) { open = inflateInit2(&stream, windowBits) == Z_OK; }
  ~Inflater() {
    if (open) inflateEnd(&stream);
  }
};

BodyDecoder::BodyDecoder(std::string_view contentEncoding) {
  const std::string encoding = trimmedLower(contentEncoding);
  if (encoding.empty() || encoding == "identity") return;
  if (encoding == "gzip" || encoding == "x-gzip")
    inflater_ = std::make_unique<Inflater>(MAX_WBITS + 16);
  else if (encoding == "deflate")
    inflater_ = std::make_unique<Inflater>(MAX_WBITS);
  else
    error_ = "The answer uses an encoding that was not asked for: " + encoding;
  if (inflater_ && !inflater_->open) error_ = "The answer's decoder could not start";
}

BodyDecoder::~BodyDecoder() = default;

BodyDecoder::Outcome BodyDecoder::feed(std::string_view piece, const Sink& sink) {
  if (!error_.empty()) return Outcome::Failed;
  if (!inflater_) return piece.empty() || sink(piece.data(), piece.size()) ? Outcome::Ok : Outcome::Stopped;
  z_stream& stream = inflater_->stream;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
  stream.avail_in = static_cast<uInt>(piece.size());
  std::array<char, 64 * 1024> buffer;
  for (;;) {
    if (ended_) {  // a further gzip member may follow; anything else does not decode
      if (stream.avail_in == 0) break;
      inflateReset(&stream);
      ended_ = false;
    }
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = static_cast<uInt>(buffer.size());
    const int result = inflate(&stream, Z_NO_FLUSH);
    const bool needsInput = result == Z_BUF_ERROR && stream.avail_in == 0;
    if (result != Z_OK && result != Z_STREAM_END && !needsInput) {
      error_ = std::string("The answer's body does not decode: ") + (stream.msg ? stream.msg : "broken data");
      return Outcome::Failed;
    }
    const size_t produced = buffer.size() - stream.avail_out;
    if (produced > 0 && !sink(buffer.data(), produced)) return Outcome::Stopped;
    if (result == Z_STREAM_END)
      ended_ = true;
    else if (stream.avail_in == 0 && stream.avail_out != 0)
      break;  // everything in, everything out
  }
  return Outcome::Ok;
}

bool BodyDecoder::finish() {
  if (!error_.empty()) return false;
  if (inflater_ && !ended_) {
    error_ = "The answer's body ended before its encoded end";
    return false;
  }
  return true;
}

}  // namespace cloud_api::http
