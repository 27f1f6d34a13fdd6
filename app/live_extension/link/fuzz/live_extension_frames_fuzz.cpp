// Fuzz target for the reader of the live extension link: the input is split into
// lines (with a small cap) once whole and once in pieces the input's first byte
// chooses, and each line is decoded. Both splits must give the same lines and the same
// error; no line may hold a line end, break the cap or be other than strict UTF-8, and
// every decoded value is an object.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_target.h"
#include "live_extension/link/live_extension_framing.h"

using live_extension::LineSplitter;

namespace {

constexpr size_t kCap = 512;

void require(bool condition) {
  if (!condition) std::abort();
}

struct Split {
  std::vector<std::string> lines;
  std::string error;
};

Split run(std::string_view bytes, size_t piece) {
  LineSplitter splitter(kCap);
  for (size_t at = 0; at < bytes.size(); at += piece) splitter.feed(bytes.substr(at, piece));
  splitter.finish();
  Split split;
  while (splitter.hasLine()) split.lines.push_back(splitter.takeLine());
  split.error = splitter.error();
  return split;
}

}  // namespace

int fuzz_live_extension_frames_input(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 7;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const Split whole = run(bytes, bytes.size() + 1);
  const Split pieces = run(bytes, piece);
  require(whole.error == pieces.error);
  require(whole.lines == pieces.lines);
  for (const std::string& line : whole.lines) {
    require(line.size() <= kCap);
    require(line.find('\n') == std::string::npos && line.find('\r') == std::string::npos);
    require(live_extension::isStrictUtf8(line));
    if (const auto value = live_extension::decodeJson(line)) require(value->is_object());
  }
  return 0;
}

std::vector<std::string> fuzz_live_extension_frames_seeds() {
  return {
      "\x03{\"type\":\"hello\",\"token\":\"00ff\",\"windowId\":1}\n",
      "\x01{\"type\":\"command\",\"requestId\":\"child-1\",\"command\":\"status\",\"arguments\":{}}\r\n[1,2]\rnot json\n",
      "\x05{\"type\":\"result\",\"requestId\":\"child-2\",\"snapshot\":{\"cells\":[{\"a\":[[[]]]}]}}\r",
      "\x02{\"t\":\"\xe4\xb8\xad\xe6\x96\x87\"}\n\xed\xa0\x80\n",
      "\x04\xf0\x9f\x98\x80{\"x\":1.5}\r\r\n\n\xc0\xaf",
  };
}

FuzzSmokePlan liveExtensionFramesSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(fuzz_live_extension_frames, liveExtensionFramesSmokePlan(fuzz_live_extension_frames_seeds()))
