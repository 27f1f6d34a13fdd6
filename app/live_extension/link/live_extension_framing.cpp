/*
 * Turns JSON objects into lines and a byte stream back into lines. Bytes go through feed(), which
 * queues each complete line after checking its length and encoding; the caller takes the lines out
 * and decodes them one by one. finish() belongs after the last feed(). The first error is final
 * for the splitter, but lines queued before it can still be taken.
 */
#include "live_extension/link/live_extension_framing.h"

#include <QIODevice>

#include "core/json_util.h"

namespace live_extension {

// Walks from one lead byte to the next. For E4 B8 AD the lead gives length 3, B8 lies within 80 to
// BF, AD is a continuation byte, and the walk moves on by 3. C0 AF fails at once, as no branch
// accepts C0.
bool isStrictUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    const unsigned char lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;   // overlong
      if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;   // overlong
      if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
      return false;
    }
    // A sequence cut off by the end is refused here, before its later bytes are read.
    if (end - p < length) return false;
    if (p[1] < low || p[1] > high) return false;
    for (int i = 2; i < length; ++i)
      if ((p[i] & 0xC0) != 0x80) return false;
    p += length;
  }
  return true;
}

std::optional<Json> decodeJson(std::string_view line) {
  auto value = core::json::parseBounded(line, kMaxJsonDepth);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

QByteArray encodeFrame(const Json& object) {
  QByteArray frame = QByteArray::fromStdString(core::json::dump(object));
  frame.append('\n');
  return frame;
}

bool writeJson(QIODevice& device, const Json& object) {
  if (!device.isOpen() || !device.isWritable()) return false;
  const QByteArray frame = encodeFrame(object);
  // A write that takes only part of the frame counts as a failure, since the other side would see
  // a broken line.
  return device.write(frame) == frame.size();
}

void LineSplitter::feed(std::string_view bytes) {
  if (!error_.empty()) return;
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\n' && c != '\r') {
      afterCr_ = false;
      continue;
    }
    // Makes CR LF one line end even when the pair is split between calls. After "a\r", a chunk
    // "\nb\n" skips its first byte and yields only "b", while "\n\n" yields two empty lines.
    const bool lfAfterCr = c == '\n' && afterCr_;
    afterCr_ = c == '\r';
    if (!lfAfterCr) {
      partial_.append(bytes.substr(start, i - start));
      // A line of exactly the cap passes. The rest of a chunk is checked below as well, so an
      // endless line fails without waiting for its end.
      if (partial_.size() > maxLineBytes_) return fail("line too long");
      endLine();
      if (!error_.empty()) return;
    }
    start = i + 1;
  }
  partial_.append(bytes.substr(start));
  if (partial_.size() > maxLineBytes_) fail("line too long");
}

void LineSplitter::finish() {
  if (!error_.empty() || partial_.empty()) return;
  endLine();
}

// Call only when hasLine() is true; the front of an empty queue must not be read.
std::string LineSplitter::takeLine() {
  std::string line = std::move(lines_.front());
  lines_.pop_front();
  return line;
}

void LineSplitter::endLine() {
  if (!isStrictUtf8(partial_)) return fail("invalid UTF-8");
  lines_.push_back(std::move(partial_));
  // A moved-from string has no defined content, so it is cleared before the next line is gathered.
  partial_.clear();
}

void LineSplitter::fail(std::string reason) {
  error_ = std::move(reason);
  partial_.clear();
  partial_.shrink_to_fit();
}

}  // namespace live_extension
