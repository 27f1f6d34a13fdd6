// One device's answer to the LAN search probe, read from its fixed-layout datagram:
//
//   0 "DH"  2 kind 01 08  4 address[16]  20 mask[16]  36 gateway[16]  52 dns1[16]
//   68 dns2[16]  84 MAC[6]  90 port (LE u16)  92 deviceId[32]  124 deviceName[80]
//   204 systemVer[16]  220 applicationVer[16]  236 userName[32]  268 password[32]
//   300 systemMode  301 dhcp  302 other[2]  304 wifiMac[6]  310 wifiApMac[6]
//   316 other2[8]; 324 bytes in all, anything after them is not read.
//
// The answer comes from any sender on the network: it is a hint for the add flows,
// never proof (the login still checks the password), and its password never reaches
// a log line or the text form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace device {

struct SearchResult {
  static constexpr std::size_t kRecordSize = 324;
  static constexpr uint8_t kSystemModeNvr = 16;

  std::string address;
  std::string mask;
  std::string gateway;
  std::string dns1;
  std::string dns2;
  std::vector<uint8_t> macAddress;
  uint16_t port = 0;
  std::string deviceId;
  std::string deviceName;
  std::string systemVer;
  std::string applicationVer;
  std::string userName;
  std::string password;
  uint8_t systemMode = 0;
  uint8_t dhcp = 0;
  std::vector<uint8_t> other;
  std::string wifiMac;
  std::string wifiApMac;
  std::vector<uint8_t> other2;

  bool isNvr() const { return systemMode == kSystemModeNvr; }
  // Every field by name, the password left out.
  std::string toString() const;
  // Results are the same device when their device ids are equal.
  bool operator==(const SearchResult& other) const { return deviceId == other.deviceId; }
};

// The search probe: "DH", 1, 1.
inline constexpr uint8_t kSearchProbe[4] = {0x44, 0x48, 0x01, 0x01};

// The result in a datagram of at least `minimumSize` bytes (and never fewer than the
// record) that starts with "DH" and kind 01 08; none for any other datagram.
std::optional<SearchResult> readSearchAnswer(std::span<const uint8_t> datagram, std::size_t minimumSize);

}  // namespace device
