#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "live_extension/link/live_extension_framing.h"
#include "live_extension/link/live_extension_texture_transport.h"

using namespace live_extension;

namespace {

struct SplitCase {
  const char* name;
  std::vector<std::string> chunks;
  std::vector<std::string> lines;
  std::string error;
};

TEST(LiveExtensionFramingTest, SplitsAtEveryLineEndAcrossChunksAndStopsAtBadBytes) {
  const std::vector<SplitCase> cases = {
      {"lf crlf cr", {"a\nb\r\nc\rd"}, {"a", "b", "c", "d"}, ""},
      {"crlf split over chunks", {"a\r", "\nb\r", "", "\n"}, {"a", "b"}, ""},
      {"empty lines kept", {"\n\r\n\r\r"}, {"", "", "", ""}, ""},
      {"chinese split inside a character", {"\xe4\xb8", "\xad\n"}, {"\xe4\xb8\xad"}, ""},
      {"overlong slash", {"ok\n\xc0\xaf\nlater\n"}, {"ok"}, "invalid UTF-8"},
      {"surrogate", {"\xed\xa0\x80\n"}, {}, "invalid UTF-8"},
      {"beyond U+10FFFF", {"\xf4\x90\x80\x80\n"}, {}, "invalid UTF-8"},
      {"truncated at the end", {"x\xe4\xb8"}, {}, "invalid UTF-8"},
      {"line at the cap", {std::string(16, 'a') + "\n"}, {std::string(16, 'a')}, ""},
      {"line over the cap without an end", {std::string(10, 'a'), std::string(7, 'a')}, {}, "line too long"},
  };
  for (const auto& c : cases) {
    LineSplitter splitter(16);
    for (const auto& chunk : c.chunks) splitter.feed(chunk);
    splitter.finish();
    std::vector<std::string> lines;
    while (splitter.hasLine()) lines.push_back(splitter.takeLine());
    EXPECT_EQ(lines, c.lines) << c.name;
    EXPECT_EQ(splitter.error(), c.error) << c.name;
  }
}

TEST(LiveExtensionFramingTest, DecodesObjectsOnlyAndWritesOneLine) {
  EXPECT_TRUE(decodeJson(R"({"type":"state","n":1})").has_value());
  for (const char* line : {"[1,2]", "not json", "\"text\"", "12", "", "{\"a\":"})
    EXPECT_FALSE(decodeJson(line).has_value()) << line;
  std::string deep = "{\"a\":";
  for (int i = 0; i < 200; ++i) deep += "[";
  EXPECT_FALSE(decodeJson(deep).has_value());

  const QByteArray frame = encodeFrame(Json{{"type", "hello"}, {"text", "a\nb"}});
  EXPECT_EQ(frame.count('\n'), 1);
  EXPECT_TRUE(frame.endsWith('\n'));
}

TEST(LiveExtensionFramingTest, TextureTransportTexts) {
  EXPECT_EQ(parseLiveExtensionTextureTransport("pixel-copy"), LiveExtensionTextureTransport::pixelCopy);
  EXPECT_EQ(parseLiveExtensionTextureTransport("memfd-shared"), LiveExtensionTextureTransport::memfdShared);
  EXPECT_EQ(parseLiveExtensionTextureTransport("d3d11-shared"), LiveExtensionTextureTransport::d3d11Shared);
  EXPECT_EQ(parseLiveExtensionTextureTransport(""), LiveExtensionTextureTransport::detecting);
  EXPECT_EQ(parseLiveExtensionTextureTransport("Pixel-Copy"), LiveExtensionTextureTransport::detecting);
  EXPECT_EQ(toText(LiveExtensionTextureTransport::iosurfaceShared), "LiveExtensionTextureTransport.iosurfaceShared");
}

}  // namespace
