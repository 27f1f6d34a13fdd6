/*
 * Turns a search datagram into a result by walking two tables that pair a byte range with the
 * member it fills, one for text and one for raw bytes. The port and the two single-byte values are
 * read by their own offsets. Size and head are checked before any field is read, so the table
 * ranges need no checks of their own. The text form is written out by hand, apart from the tables.
 */
#include "device/lan_search/search_result.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "device/lan_search/data_format.h"

namespace device {
namespace {

struct TextField {
  std::size_t offset;
  std::size_t size;
  std::string SearchResult::*member;
};

struct ByteField {
  std::size_t offset;
  std::size_t size;
  std::vector<uint8_t> SearchResult::*member;
};

// Each row is offset, length in bytes and target. A range must end within the 324-byte record,
// since that is all the size check guarantees.
constexpr std::array<TextField, 13> kTextFields{{
    {4, 16, &SearchResult::address},
    {20, 16, &SearchResult::mask},
    {36, 16, &SearchResult::gateway},
    {52, 16, &SearchResult::dns1},
    {68, 16, &SearchResult::dns2},
    {92, 32, &SearchResult::deviceId},
    {124, 80, &SearchResult::deviceName},
    {204, 16, &SearchResult::systemVer},
    {220, 16, &SearchResult::applicationVer},
    {236, 32, &SearchResult::userName},
    {268, 32, &SearchResult::password},
    {304, 6, &SearchResult::wifiMac},
    {310, 6, &SearchResult::wifiApMac},
}};

constexpr std::array<ByteField, 3> kByteFields{{
    {84, 6, &SearchResult::macAddress},
    {302, 2, &SearchResult::other},
    {316, 8, &SearchResult::other2},
}};

constexpr std::size_t kPortOffset = 90;
constexpr std::size_t kSystemModeOffset = 300;
constexpr std::size_t kDhcpOffset = 301;
// Differs from the search probe in its last byte, 08 against 01, so a probe is not taken for an
// answer.
constexpr std::array<uint8_t, 4> kAnswerHead{0x44, 0x48, 0x01, 0x08};

std::string byteList(const std::vector<uint8_t>& bytes) {
  std::string out = "[";
  for (std::size_t i = 0; i < bytes.size(); ++i) out += (i ? ", " : "") + std::to_string(bytes[i]);
  return out + "]";
}

}  // namespace

std::optional<SearchResult> readSearchAnswer(std::span<const uint8_t> datagram, std::size_t minimumSize) {
  // The larger limit wins: a minimum of 524 rejects a 400-byte datagram, while a minimum of 100
  // still demands 324. The head comparison and the subspans below rely on this.
  if (datagram.size() < std::max(minimumSize, SearchResult::kRecordSize)) return std::nullopt;
  if (!std::equal(kAnswerHead.begin(), kAnswerHead.end(), datagram.begin())) return std::nullopt;
  SearchResult result;
  for (const TextField& field : kTextFields) {
    // A field that is not valid UTF-8 becomes empty without rejecting the record, so even the
    // device id can be empty.
    result.*field.member = DataFormat::dataFormatString(datagram.subspan(field.offset, field.size));
  }
  for (const ByteField& field : kByteFields) {
    const auto bytes = datagram.subspan(field.offset, field.size);
    // Copied with zero bytes kept, so the length is fixed: the MAC address has six entries in each
    // result.
    result.*field.member = std::vector<uint8_t>(bytes.begin(), bytes.end());
  }
  // Low byte first: 0x98 then 0x21 gives 0x2198, which is 8600.
  result.port = static_cast<uint16_t>(datagram[kPortOffset] | (datagram[kPortOffset + 1] << 8));
  result.systemMode = datagram[kSystemModeOffset];
  result.dhcp = datagram[kDhcpOffset];
  return result;
}

// A field added to the struct or the tables appears here only once it gets its own line.
std::string SearchResult::toString() const {
  std::string out = "SearchResult{";
  auto add = [&out](const char* name, const std::string& value) {
    if (out.back() != '{') out += ", ";
    out += name;
    out += ": ";
    out += value;
  };
  add("address", address);
  add("mask", mask);
  add("gateway", gateway);
  add("dns1", dns1);
  add("dns2", dns2);
  add("macAddress", byteList(macAddress));
  add("port", std::to_string(port));
  add("deviceId", deviceId);
  add("deviceName", deviceName);
  add("systemVer", systemVer);
  add("applicationVer", applicationVer);
  add("userName", userName);
  add("systemMode", std::to_string(systemMode));
  add("dhcp", std::to_string(dhcp));
  add("other", byteList(other));
  add("wifiMac", wifiMac);
  add("wifiApMac", wifiApMac);
  add("other2", byteList(other2));
  return out + "}";
}

}  // namespace device
