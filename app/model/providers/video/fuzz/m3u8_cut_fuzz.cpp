// Fuzz target of the single-segment playlist cutter: any text as the server's playlist.
// The cut is the empty playlist or a playlist that starts with "#EXTM3U", ends with
// "#EXT-X-ENDLIST" and names only https addresses: its address line and every URI
// attribute of every line.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "model/providers/video/m3u8_cut.h"

std::vector<std::string> m3u8_cut_fuzz_seeds() {
  return {
      "#EXTM3U\n#EXT-X-VERSION:3\n#EXTINF:4.004,\nseg_1000_5000.ts\n#EXTINF:6,\nseg_5000_11000.ts\n#EXT-X-ENDLIST\n",
      "#EXTM3U\r\n#EXT-X-KEY:METHOD=AES-128,URI=\"key.bin\"\r\n#EXT-X-MAP:URI=\"init.mp4\"\r\n#EXT-X-BYTERANGE:100@0\r\n"
      "#EXT-X-DISCONTINUITY\r\n#EXTINF:2,\r\nhttps://h/a_1000_5000.ts\r\n",
      "#EXTM3U\n#EXTINF:x,\nfile:///etc/passwd\n",
      "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"k\",URI=\"file:///etc/passwd\"\n#EXT-X-MAP:URI=file:///x\n"
      "#EXTINF:1,\nhttps://h/a_1000_5000.ts\n",
  };
}

int m3u8_cut_fuzz_input(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const model::m3u8::CutSource source{"https://gw.example.invalid/UCS/video/m3u8File?x=1", false};
  const std::string cut = model::m3u8::buildSingleSegmentM3u8(model::m3u8::removeLineContinuations(text), 1000, 5000,
                                                              source);
  if (cut == model::m3u8::kEmptyPlaylist) return 0;
  if (cut.rfind("#EXTM3U\n", 0) != 0 || cut.size() < 15 || cut.substr(cut.size() - 15) != "\n#EXT-X-ENDLIST")
    std::abort();
  // The address line is the one before "#EXT-X-ENDLIST"; it must be https.
  const size_t end = cut.size() - 15;
  const size_t start = cut.rfind('\n', end - 1);
  if (start == std::string::npos || cut.compare(start + 1, 8, "https://") != 0) std::abort();
  // Every "URI=" (any case) that starts an attribute of a tag line is followed by a
  // quoted https address.
  bool quoted = false;
  bool tag = true;
  for (size_t at = 0; at < cut.size(); ++at) {
    if (cut[at] == '"') quoted = !quoted;
    if (cut[at] == '\n') {
      quoted = false;
      tag = at + 1 < cut.size() && cut[at + 1] == '#';
    }
    if (!tag || quoted || at == 0 || (cut[at - 1] != ':' && cut[at - 1] != ',') || at + 4 > cut.size()) continue;
    std::string name = cut.substr(at, 4);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "uri=" && cut.compare(at + 4, 9, "\"https://") != 0) std::abort();
  }
  const double seconds = model::m3u8::parseExtInfDuration(std::string_view(text).substr(0, 64));
  if (!(seconds >= 0) || seconds > 86400) std::abort();
  return 0;
}

FuzzSmokePlan videoReadersSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(m3u8_cut_fuzz, videoReadersSmokePlan(m3u8_cut_fuzz_seeds()))
