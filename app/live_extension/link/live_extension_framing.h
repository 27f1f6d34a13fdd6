// The framing of the link between the main window and a live extension window: one
// JSON object a line, UTF-8, ended by a line feed. Readers take the bytes as strict
// UTF-8 and split them at LF, CR LF or CR; a line that is not a JSON object is
// skipped. Lines from the other process are capped before they are kept or parsed.
#pragma once

#include <QByteArray>
#include <cstddef>
#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

class QIODevice;

namespace live_extension {

using Json = nlohmann::json;

// The longest line kept after the hello, and the deepest nesting parsed.
inline constexpr size_t kMaxLineBytes = 1024 * 1024;
inline constexpr int kMaxJsonDepth = 64;

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or code
// points beyond U+10FFFF).
bool isStrictUtf8(std::string_view bytes);

// The object of one line; none when the line is not JSON, nests too deep or is not an
// object.
std::optional<Json> decodeJson(std::string_view line);

// The frame's bytes: the object's compact JSON and a line feed.
QByteArray encodeFrame(const Json& object);
// Writes the frame without waiting for it to leave; false when the device is not open
// for writing or refused the bytes.
[[nodiscard]] bool writeJson(QIODevice& device, const Json& object);

// Splits a byte stream into lines. A line longer than the cap, or one that is not
// strict UTF-8, puts the splitter in error: it keeps no more lines after that.
class LineSplitter {
 public:
  explicit LineSplitter(size_t maxLineBytes = kMaxLineBytes) : maxLineBytes_(maxLineBytes) {}

  void setMaxLineBytes(size_t maxLineBytes) { maxLineBytes_ = maxLineBytes; }
  void feed(std::string_view bytes);
  // The end of the stream: a last line without its end is kept as a line.
  void finish();

  bool hasLine() const { return !lines_.empty(); }
  std::string takeLine();
  // The reason the stream is unreadable; empty while it is fine.
  const std::string& error() const { return error_; }

 private:
  void endLine();
  void fail(std::string reason);

  size_t maxLineBytes_;
  std::string partial_;
  std::deque<std::string> lines_;
  bool afterCr_ = false;
  std::string error_;
};

}  // namespace live_extension
