// Session descriptions from the other peer: a strict look at the line structure
// first (the media framework's own parser takes almost anything), then its parser.
#include <gst/sdp/sdp.h>

#include <string_view>

#include "rtc/peer.h"

namespace rtc {

namespace {

// Checked before any line is scanned, which bounds the work a remote description can cause.
constexpr size_t kMaxSdpBytes = 256 * 1024;
// Cuts only the line quoted in the error, not what is parsed.
constexpr size_t kMaxShownLine = 120;

bool knownType(const std::string& type) { return type == "offer" || type == "answer" || type == "pranswer"; }

// The first line that is not "<lower-case letter>=<text>", or none.
std::optional<std::string_view> firstBadLine(std::string_view text, std::string& reason) {
  size_t start = 0;
  bool first = true;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // For "v=0" without a newline, end is 3 and start becomes 4, past the size, so the loop stops
    // after this last line.
    std::string_view line = text.substr(start, end - start);
    // Both CRLF and bare LF endings pass.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    if (line.empty()) continue;
    if (line.size() < 2 || line[1] != '=' || line[0] < 'a' || line[0] > 'z') {
      reason = "not a type=value line";
      return line;
    }
    for (const char c : line) {
      // The cast keeps bytes from 0x80 up, as in UTF-8 names, from looking negative and being
      // refused. NUL is refused, so the c_str() given to the parser later holds the whole text.
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
        reason = "control character";
        return line;
      }
    }
    // Blank lines before it are skipped without clearing first.
    if (first && line != "v=0") {
      reason = "the description does not begin with v=0";
      return line;
    }
    first = false;
  }
  if (first) {
    reason = "empty description";
    // An empty view is still a value, so the caller sees a refusal and not a pass.
    return std::string_view{};
  }
  return std::nullopt;
}

}  // namespace

std::optional<SessionDescription> parseSessionDescription(const std::string& type, const std::string& sdp,
                                                          SdpParseError* error) {
  // Fills error only if the caller passed one; the result is nullopt either way.
  const auto refuse = [error](std::string_view line, std::string description) -> std::optional<SessionDescription> {
    if (error != nullptr) {
      error->line = std::string(line.substr(0, kMaxShownLine));
      error->description = std::move(description);
    }
    return std::nullopt;
  };
  if (!knownType(type)) return refuse({}, "unknown type " + type.substr(0, 16));
  if (sdp.size() > kMaxSdpBytes) return refuse({}, "description too long");
  std::string reason;
  if (const auto bad = firstBadLine(sdp, reason)) return refuse(*bad, reason);
  GstSDPMessage* message = nullptr;
  if (gst_sdp_message_new_from_text(sdp.c_str(), &message) != GST_SDP_OK || message == nullptr) {
    // The parser may leave an allocated message behind even when it fails.
    if (message != nullptr) gst_sdp_message_free(message);
    return refuse({}, "unreadable description");
  }
  // Without an o= line the session id stays null. It must be read before the message is freed.
  const bool hasOrigin =
      gst_sdp_message_get_origin(message) != nullptr && gst_sdp_message_get_origin(message)->sess_id != nullptr;
  gst_sdp_message_free(message);
  if (!hasOrigin) return refuse({}, "no origin line");
  // Hands back the text as it came, not a version rewritten by the parser.
  return SessionDescription{type, sdp};
}

}  // namespace rtc
