/*
 * Cuts one segment out of HLS playlist text and compares the result with the exact playlist
 * expected. A table of playlists runs through buildSingleSegmentM3u8 with one pair of times and
 * one source address. Playlists that point to a refused address, or whose tags cannot be read
 * unambiguously, must come back as kEmptyPlaylist. Shorter tests then take the duration parser,
 * the removal of line continuations and the plain-http switch on their own.
 */
#include <gtest/gtest.h>

#include <optional>

#include "model/providers/video/m3u8_cut.h"
#include "probe_figures.h"

namespace model::m3u8 {
namespace {

// Relative addresses are resolved against this one: "x_1000_5004.m4s" lands in /UCS/video/ without
// the query, while "/k.bin" goes to the root of the host. The false refuses plain http.
const CutSource kSource{"https://gw.test/UCS/video/m3u8File?deviceid=D&token=t", false};

// The comparison is of whole strings, so the order of the header lines and the missing newline
// after #EXT-X-ENDLIST count too. With no target line in the input, 4.004 seconds is rounded up to
// a target of 5, because a target below the segment's length would break the playlist rules.
TEST(M3u8CutTest, CutsTheSegmentHoldingBothTimes) {
  struct Case {
    const char* name;
    std::string playlist;
    std::string expected;
    const char* probe = nullptr;  // the figures of the hostile playlists are recorded under this name
  };
  // A refused case expects the whole playlist to be replaced, not just the bad line dropped, even
  // where the segment address itself is good https. In the discontinuity case the tag belongs to
  // first.m4s and must not follow the cut, whereas the map stated before that segment still
  // applies to the later one and has to be carried over.
  const std::vector<Case> cases{
      {"duration without target line",
       "#EXTM3U\n#EXTINF:4.004,\nhttps://cdn.test/s_1000_5004.ts\n",
       "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:5\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:4.004,\n"
       "https://cdn.test/s_1000_5004.ts\n#EXT-X-ENDLIST"},
      {"no duration line",
       "#EXTM3U\nhttps://cdn.test/s_1000_5004.ts\n",
       "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:12\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:12,\n"
       "https://cdn.test/s_1000_5004.ts\n#EXT-X-ENDLIST"},
      {"no address", "#EXTM3U\n#EXT-X-VERSION:3\n#EXTINF:4,\n", std::string(kEmptyPlaylist)},
      {"no address holds both times: the first",
       "#EXTM3U\n#EXT-X-TARGETDURATION:6\n#EXTINF:6,\nhttps://cdn.test/a_1000.ts\n#EXTINF:2,\n"
       "https://cdn.test/b_5004.ts\n",
       "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:6\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:6,\n"
       "https://cdn.test/a_1000.ts\n#EXT-X-ENDLIST"},
      {"match keeps its own discontinuity, map and key; relative addresses resolved",
       "#EXTM3U\r\n#EXT-X-VERSION:7\r\n#EXT-X-MAP:URI=\"init.mp4\"\r\n#EXT-X-DISCONTINUITY\r\n#EXTINF:3,\r\n"
       "first.m4s\r\n#EXT-X-KEY:METHOD=AES-128,URI=\"/k.bin\"\r\n#EXTINF:2.5,\r\n#EXT-X-BYTERANGE:10@0\r\n"
       "x_1000_5004.m4s\r\n",
       "#EXTM3U\n#EXT-X-VERSION:7\n#EXT-X-TARGETDURATION:3\n#EXT-X-MEDIA-SEQUENCE:0\n"
       "#EXT-X-MAP:URI=\"https://gw.test/UCS/video/init.mp4\"\n#EXT-X-KEY:METHOD=AES-128,URI=\"https://gw.test/k.bin\"\n"
       "#EXTINF:2.5,\n#EXT-X-BYTERANGE:10@0\nhttps://gw.test/UCS/video/x_1000_5004.m4s\n#EXT-X-ENDLIST"},
      {"file: address refused", "#EXTM3U\n#EXTINF:4,\nfile:///etc/passwd_1000_5004\n", std::string(kEmptyPlaylist)},
      {"concat: address refused", "#EXTM3U\n#EXTINF:4,\nconcat:a.ts|b.ts_1000_5004\n", std::string(kEmptyPlaylist)},
      {"data: key refused",
       "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"data:text/plain;base64,AA==\"\n#EXTINF:4,\nhttps://c.test/1000_5004\n",
       std::string(kEmptyPlaylist)},
      {"plain http refused", "#EXTM3U\n#EXTINF:4,\nhttp://c.test/1000_5004.ts\n", std::string(kEmptyPlaylist)},
      {"a key with a second URI on file: refused",
       "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"https://c.test/k\",URI=\"file:///etc/passwd\"\n#EXTINF:4,\n"
       "https://c.test/1000_5004\n",
       std::string(kEmptyPlaylist), "playlist_second_uri"},
      {"an unquoted map on file: refused",
       "#EXTM3U\n#EXT-X-MAP:URI=file:///etc/passwd\n#EXTINF:4,\nhttps://c.test/1000_5004\n", std::string(kEmptyPlaylist),
       "playlist_unquoted_map"},
      {"a key on file: refused, whatever the attribute's case",
       "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,uri=\"file:/home/k\"\n#EXTINF:4,\nhttps://c.test/1000_5004\n",
       std::string(kEmptyPlaylist), "playlist_key_on_file"},
      {"a URI on a line that carries none refused",
       "#EXTM3U\n#EXT-X-VERSION:3,URI=\"file:///x\"\n#EXTINF:4,\nhttps://c.test/1000_5004\n", std::string(kEmptyPlaylist)},
      {"a URI hidden in another attribute's quoted value refused",
       "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,IV=\"0x1,URI=file:///x\",URI=\"k\"\n#EXTINF:4,\nhttps://c.test/1000_5004\n",
       std::string(kEmptyPlaylist)},
      {"an attribute name with a quote refused",
       "#EXTM3U\n#EXT-X-MAP:\"\"uri=\"x\"\n#EXTINF:4,\nhttps://c.test/1000_5004\n", std::string(kEmptyPlaylist)},
      {"an unclosed quote refused",
       "#EXTM3U\n#EXT-X-MAP:URI=\"init.mp4\n#EXTINF:4,\nhttps://c.test/1000_5004\n", std::string(kEmptyPlaylist)},
      {"an unquoted https map written quoted",
       "#EXTM3U\n#EXT-X-MAP:URI=init.mp4,BYTERANGE=\"10@0\"\n#EXTINF:4,\nhttps://c.test/1000_5004\n",
       "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:4\n#EXT-X-MEDIA-SEQUENCE:0\n"
       "#EXT-X-MAP:URI=\"https://gw.test/UCS/video/init.mp4\",BYTERANGE=\"10@0\"\n#EXTINF:4,\nhttps://c.test/1000_5004\n"
       "#EXT-X-ENDLIST"},
  };
  for (const Case& c : cases) {
    // Stays empty for cases without a probe name. Where there is one, the probe is made just
    // before the cut and answered right after it, so the comparison below falls outside that span.
    std::optional<testsupport::ProbeFigures> probe;
    if (c.probe != nullptr) probe.emplace(c.probe);
    const std::string cut = buildSingleSegmentM3u8(c.playlist, 1000, 5004, kSource);
    if (probe) probe->answered();
    EXPECT_EQ(cut, c.expected) << c.name;
  }
}

TEST(M3u8CutTest, PlainHttpOnlyWhenAllowed) {
  const CutSource allowing{"http://gw.test/list.m3u8", true};
  EXPECT_NE(buildSingleSegmentM3u8("#EXTINF:4,\nseg.ts\n", 1, 2, allowing), kEmptyPlaylist);
}

// 12 seconds is the fallback when there is no line or no usable number. The comma after the number
// is optional, and the title behind it is ignored.
TEST(M3u8CutTest, DurationLines) {
  EXPECT_EQ(parseExtInfDuration(std::nullopt), 12);
  EXPECT_EQ(parseExtInfDuration("#EXTINF:4.004,title"), 4.004);
  EXPECT_EQ(parseExtInfDuration("#EXTINF:7"), 7);
  // Each of these fails differently: no number at all, the words inf and nan that common number
  // parsers accept, a negative length, a finite but absurd one, and a number behind another tag.
  for (const char* unreadable : {"#EXTINF:x,", "#EXTINF:inf,", "#EXTINF:nan,", "#EXTINF:-3,", "#EXTINF:1e300,",
                                 "#EXT-X-BYTERANGE:4"})
    EXPECT_EQ(parseExtInfDuration(unreadable), 12) << unreadable;
}

// Unescaped, the input is a, backslash, newline, b, backslash, c, backslash. The pair before b
// goes and joins the two lines; the other two backslashes stay, the last one because no newline
// follows it.
TEST(M3u8CutTest, OnlyBackslashNewlineIsRemoved) {
  EXPECT_EQ(removeLineContinuations("a\\\nb\\c\\"), "ab\\c\\");
}

}  // namespace
}  // namespace model::m3u8
