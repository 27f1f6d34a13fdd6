// Fuzz target: HTTP responses as a server sends them (status line, headers, bodies by
// length or in chunks, bytes past the end). The first byte picks a body cap and the
// size of the pieces the bytes arrive in; the reader must hold to its limits however
// the bytes are cut.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_target.h"
#include "p2p/http_response_reader.h"

int http_response_fuzz_input(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t control = data[0];
  media::HttpResponseReader::Limits limits;
  limits.bodyCap = (control & 0x80) ? 64 : 0;
  media::HttpResponseReader reader(limits);
  const size_t piece = 1 + (control & 0x3f);
  std::vector<uint8_t> body;
  for (size_t at = 1; at < size; at += piece) {
    if (!reader.Feed(data + at, std::min(piece, size - at), body)) break;
  }
  if (control & 0x40) reader.Closed();
  if (limits.bodyCap > 0 && body.size() > limits.bodyCap) std::abort();
  if (body.size() != reader.bodyBytes() && reader.state() != media::HttpResponseReader::State::Failed) std::abort();
  if (reader.state() == media::HttpResponseReader::State::Complete && reader.contentLength() &&
      body.size() != *reader.contentLength())
    std::abort();
  (void)reader.header("Content-Type");
  return 0;
}

FuzzSmokePlan httpResponseSmokePlan();
CORVANE_FUZZ_TARGET(http_response_fuzz, httpResponseSmokePlan())
