// The LAN search answer camsim builds from a device's "lan" block: defaults, the
// layout's fields, and blocks it refuses.
#include <gtest/gtest.h>

#include <string>

#include "fixture.h"
#include "lan/lan_answer.h"

namespace camsim {
namespace {

using nlohmann::ordered_json;

std::string text(const std::vector<uint8_t>& record, std::size_t offset, std::size_t size) {
  std::string out(record.begin() + static_cast<long>(offset), record.begin() + static_cast<long>(offset + size));
  return out.substr(0, out.find('\0'));
}

TEST(LanAnswerTest, DefaultsComeFromTheDevice) {
  const auto fixture = loadFixture(ordered_json::parse(R"({"devices": [
    {"id": "CAM1", "password": "pw", "status": {"alias": "porch", "sys_ver": "1.2.3"}, "lan": {}},
    {"id": "NVR1", "kind": "nvr", "password": "nv", "lan": {"size": 400, "name": "a-name-longer-than-nothing",
     "port": 4660, "mac": "0a:0b:0c:0d:0e:0f", "user": "guest"}},
    {"id": "QUIET"}
  ]})"));
  const auto cam = searchAnswerOf(*fixture.find("CAM1"));
  ASSERT_TRUE(cam);
  ASSERT_EQ(cam->size(), 524u);
  EXPECT_EQ(text(*cam, 0, 4), "DH\x01\x08");
  EXPECT_EQ(text(*cam, 92, 32), "CAM1");
  EXPECT_EQ(text(*cam, 124, 80), "porch");
  EXPECT_EQ(text(*cam, 204, 16), "1.2.3");
  EXPECT_EQ(text(*cam, 236, 32), "admin");
  EXPECT_EQ(text(*cam, 268, 32), "pw");
  EXPECT_EQ((*cam)[90], 80);
  EXPECT_EQ((*cam)[300], 0);
  EXPECT_EQ((*cam)[301], 1);

  const auto nvr = searchAnswerOf(*fixture.find("NVR1"));
  ASSERT_TRUE(nvr);
  EXPECT_EQ(nvr->size(), 400u);
  EXPECT_EQ((*nvr)[300], 16);
  EXPECT_EQ((*nvr)[90], 0x34);
  EXPECT_EQ((*nvr)[91], 0x12);
  EXPECT_EQ((*nvr)[84], 0x0a);
  EXPECT_EQ((*nvr)[89], 0x0f);
  EXPECT_EQ(text(*nvr, 236, 32), "guest");
  EXPECT_FALSE(searchAnswerOf(*fixture.find("QUIET")));

  EXPECT_TRUE(isSearchProbe(reinterpret_cast<const uint8_t*>("DH\x01\x01"), 4));
  EXPECT_FALSE(isSearchProbe(reinterpret_cast<const uint8_t*>("DH\x01\x01x"), 5));
}

TEST(LanAnswerTest, MalformedBlocksAreRefused) {
  for (const char* block : {R"("x")", R"({"port": 70000})", R"({"mac": "00:11"})", R"({"kind": [1]})",
                            R"({"name": 5})", R"({"size": 5000})", R"({"system_mode": -1})"}) {
    const auto fixture = loadFixture(
        ordered_json::parse(std::string(R"({"devices": [{"id": "CAM1", "lan": )") + block + "}]}"));
    EXPECT_THROW((void)searchAnswerOf(*fixture.find("CAM1")), std::runtime_error) << block;
  }
}

}  // namespace
}  // namespace camsim
