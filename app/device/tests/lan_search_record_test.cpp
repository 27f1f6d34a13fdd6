// The LAN search answer read from its fixed layout, and the text fields' rule.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/lan_search/data_format.h"
#include "device/lan_search/search_result.h"

namespace device::lan_record_test {
namespace {

std::vector<uint8_t> bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (const int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// A well-formed answer of `size` bytes: "DH", 01 08, an address, id, name, port 80.
std::vector<uint8_t> answer(std::size_t size = 524) {
  std::vector<uint8_t> record(size, 0);
  std::memcpy(record.data(), "DH\x01\x08", 4);
  std::memcpy(record.data() + 4, "192.168.1.20", 12);
  record[90] = 0x50;
  std::memcpy(record.data() + 92, "CAM1", 4);
  std::memcpy(record.data() + 124, "porch", 5);
  std::memcpy(record.data() + 236, "admin", 5);
  std::memcpy(record.data() + 268, "s3cret-pass", 11);
  return record;
}

TEST(LanSearchRecordTest, TextFieldsDropZeroBytesAndRefuseInvalidUtf8) {
  struct Case {
    std::vector<uint8_t> field;
    std::string text;
  } cases[] = {
      {std::vector<uint8_t>(16, 0), ""},
      {bytes({'a', 'b', 'c', 0, 'd'}), "abcd"},
      {bytes({0, 'x', 0, 0}), "x"},
      {bytes({0xE4, 0xBD, 0xA0, 0, 0}), "\xE4\xBD\xA0"},  // a zero after a whole character
      {bytes({0xE4, 0, 0xBD, 0xA0}), "\xE4\xBD\xA0"},     // even inside one: the zero goes first
      {bytes({'a', 0xFF, 'b'}), ""},
      {bytes({0xC0, 0x80}), ""},              // overlong
      {bytes({0xED, 0xA0, 0x80}), ""},        // surrogate
      {bytes({0xE4, 0xBD}), ""},              // cut short
      {bytes({0xF4, 0x90, 0x80, 0x80}), ""},  // beyond U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(DataFormat::dataFormatString(c.field), c.text);
}

TEST(LanSearchRecordTest, AnswerFieldsByOffset) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::size_t, std::vector<uint8_t>>> patch;
    void (*check)(const SearchResult&);
  } cases[] = {
      {"zero-filled field", {}, [](const SearchResult& r) { EXPECT_EQ(r.gateway, ""); }},
      {"zero inside a text", {{124, bytes({'a', 'b', 'c', 0, 'd'})}},
       [](const SearchResult& r) { EXPECT_EQ(r.deviceName, "abcd"); }},
      {"little-endian port", {{90, bytes({0x50, 0x00})}}, [](const SearchResult& r) { EXPECT_EQ(r.port, 80); }},
      {"high port byte", {{90, bytes({0x34, 0x12})}}, [](const SearchResult& r) { EXPECT_EQ(r.port, 0x1234); }},
      {"NVR mode", {{300, bytes({16})}}, [](const SearchResult& r) { EXPECT_TRUE(r.isNvr()); }},
      {"camera mode", {{300, bytes({0})}}, [](const SearchResult& r) { EXPECT_FALSE(r.isNvr()); }},
      {"invalid UTF-8", {{124, bytes({'a', 0xFE, 'b'})}}, [](const SearchResult& r) {
         EXPECT_EQ(r.deviceName, "");
         EXPECT_EQ(r.deviceId, "CAM1");  // the other fields still read
       }},
      {"byte fields", {{84, bytes({0, 0x11, 0x22, 0x33, 0x44, 0x55})}, {301, bytes({1, 7, 9})}, {316, bytes({1, 2})}},
       [](const SearchResult& r) {
         EXPECT_EQ(r.macAddress, bytes({0, 0x11, 0x22, 0x33, 0x44, 0x55}));
         EXPECT_EQ(r.dhcp, 1);
         EXPECT_EQ(r.other, bytes({7, 9}));
         EXPECT_EQ(r.other2, bytes({1, 2, 0, 0, 0, 0, 0, 0}));
       }},
      {"Wi-Fi MACs are texts", {{304, bytes({'A', '1', 'B', '2', 'C', '3', 'D', '4'})}}, [](const SearchResult& r) {
         EXPECT_EQ(r.wifiMac, "A1B2C3");
         EXPECT_EQ(r.wifiApMac, "D4");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto record = answer();
    for (const auto& [offset, patch] : c.patch) std::memcpy(record.data() + offset, patch.data(), patch.size());
    const auto result = readSearchAnswer(record, 524);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->address, "192.168.1.20");
    c.check(*result);
  }
}

TEST(LanSearchRecordTest, SizeMagicAndKindDecideWhetherADatagramIsAnAnswer) {
  EXPECT_FALSE(readSearchAnswer(answer(400), 524));  // too short for the repeating search
  EXPECT_TRUE(readSearchAnswer(answer(400), 324));   // enough for the adapter search
  EXPECT_TRUE(readSearchAnswer(answer(324), 324));
  EXPECT_FALSE(readSearchAnswer(answer(323), 324));
  EXPECT_FALSE(readSearchAnswer(answer(323), 0));  // never fewer bytes than the record
  auto kind = answer();
  kind[3] = 0x09;
  EXPECT_FALSE(readSearchAnswer(kind, 324));
  auto magic = answer();
  magic[1] = 'X';
  EXPECT_FALSE(readSearchAnswer(magic, 324));
  auto longer = answer(1000);
  std::memset(longer.data() + 324, 0xFF, 676);  // bytes after the record are not read
  EXPECT_EQ(readSearchAnswer(longer, 524)->deviceId, "CAM1");
}

TEST(LanSearchRecordTest, EqualByDeviceIdAndTheTextFormHidesThePassword) {
  const auto a = *readSearchAnswer(answer(), 524);
  auto other = answer();
  std::memcpy(other.data() + 4, "10.0.0.9", 9);
  const auto b = *readSearchAnswer(other, 524);
  EXPECT_EQ(a, b);
  auto third = answer();
  third[95] = '2';
  EXPECT_NE(a, *readSearchAnswer(third, 524));

  EXPECT_EQ(a.password, "s3cret-pass");
  const std::string text = a.toString();
  EXPECT_EQ(text.find("s3cret"), std::string::npos);
  EXPECT_EQ(text.find("password"), std::string::npos);
  for (const char* field : {"deviceId: CAM1", "deviceName: porch", "port: 80", "userName: admin", "address: 192.168.1.20"})
    EXPECT_NE(text.find(field), std::string::npos) << field;
}

}  // namespace
}  // namespace device::lan_record_test
