/*
 * Builds the fixed-layout record a device sends back for a search probe. searchAnswerOf fills a
 * zeroed buffer at fixed offsets, taking values from the fixture's lan block first and falling
 * back to the device's status, its own properties or a constant. The small readers it uses supply
 * those fallbacks and throw std::runtime_error, naming the member, when a value has the wrong
 * kind. Cutting or padding to the requested size comes last, and no state is kept between calls.
 */
#include "lan_answer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

namespace camsim {
namespace {

constexpr std::size_t kRecordSize = 324;
constexpr std::size_t kDefaultSize = 524;
constexpr std::size_t kMaxSize = 1400;  // one datagram on any link
constexpr uint8_t kNvrMode = 16;

struct TextField {
  const char* member;
  std::size_t offset;
  std::size_t size;
};

// The text fields the block names directly (address, name, versions, user and password
// have defaults and are written separately).
constexpr std::array<TextField, 6> kTextFields{{
    {"mask", 20, 16},
    {"gateway", 36, 16},
    {"dns1", 52, 16},
    {"dns2", 68, 16},
    {"wifi_mac", 304, 6},
    {"wifi_ap_mac", 310, 6},
}};

// Adds no terminator: a shorter text is followed by the zeros already in the record, while one
// that fills its field, such as 16 characters in 16 bytes, runs right up to the next field.
void putText(std::vector<uint8_t>& record, std::size_t offset, std::size_t size, const std::string& text) {
  std::memcpy(record.data() + offset, text.data(), std::min(size, text.size()));
}

std::string textOr(const nlohmann::ordered_json& block, const char* name, const std::string& fallback) {
  if (!block.contains(name)) return fallback;
  if (!block.at(name).is_string()) throw std::runtime_error(std::string("lan.") + name + " must be a text");
  return block.at(name).get<std::string>();
}

// Only a value read from the block is held to 0..max; the fallback is returned as given, so it
// must already fit the type the caller narrows to.
int64_t numberOr(const nlohmann::ordered_json& block, const char* name, int64_t fallback, int64_t max) {
  if (!block.contains(name)) return fallback;
  const auto& value = block.at(name);
  if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > max)
    throw std::runtime_error(std::string("lan.") + name + " must be a whole number from 0 to " + std::to_string(max));
  return value.get<int64_t>();
}

// A status value need not be a text: the number 12 comes back as "12" through dump().
std::string statusText(const Device& device, const char* name, const std::string& fallback) {
  const auto& status = device.config().status;
  if (!status.contains(name)) return fallback;
  const auto& value = status.at(name);
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// "00:11:22:33:44:55" as six bytes; false when the text is not that.
bool putMac(std::vector<uint8_t>& record, const std::string& text) {
  // All six bytes are parsed before the record is touched, so a false return leaves bytes 84 to 89
  // as they were.
  unsigned bytes[6];
  int used = 0;
  if (text.size() != 17 || std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%n", &bytes[0], &bytes[1], &bytes[2],
                                       &bytes[3], &bytes[4], &bytes[5], &used) != 6 || used != 17)
    return false;
  for (int i = 0; i < 6; ++i) record[84 + i] = static_cast<uint8_t>(bytes[i]);
  return true;
}

}  // namespace

bool isSearchProbe(const uint8_t* data, std::size_t size) {
  // The size is compared first, so no byte of a shorter datagram is read.
  return size == 4 && data[0] == 0x44 && data[1] == 0x48 && data[2] == 0x01 && data[3] == 0x01;
}

std::optional<std::vector<uint8_t>> searchAnswerOf(const Device& device, const std::string& ownAddress) {
  const auto& raw = device.config().raw;
  if (!raw.is_object() || !raw.contains("lan")) return std::nullopt;
  const auto& block = raw.at("lan");
  if (!block.is_object()) throw std::runtime_error("lan must be an object");

  // Starts at 524 bytes whatever size the block asks for, because the writes below reach up to
  // byte 315 and come before the final cut.
  std::vector<uint8_t> record(std::max(kRecordSize, kDefaultSize), 0);
  record[0] = 0x44;
  record[1] = 0x48;
  record[2] = 0x01;
  record[3] = 0x08;
  if (block.contains("kind")) {
    const auto& kind = block.at("kind");
    if (!kind.is_array() || kind.size() != 2 || !kind[0].is_number_unsigned() || !kind[1].is_number_unsigned())
      throw std::runtime_error("lan.kind must be two bytes");
    record[2] = kind[0].get<uint8_t>();
    record[3] = kind[1].get<uint8_t>();
  }
  for (const TextField& field : kTextFields) putText(record, field.offset, field.size, textOr(block, field.member, ""));
  putText(record, 4, 16, textOr(block, "address", ownAddress));
  // A malformed MAC in the block is an error, but a missing or unreadable one in the status just
  // leaves the six bytes zero.
  if (block.contains("mac")) {
    if (!putMac(record, textOr(block, "mac", ""))) throw std::runtime_error("lan.mac must be six hex bytes separated by ':'");
  } else {
    (void)putMac(record, statusText(device, "mac", ""));
  }
  const auto port = static_cast<uint16_t>(numberOr(block, "port", 80, 65535));
  // Low byte first: port 8080 (0x1F90) is stored as 0x90, 0x1F.
  record[90] = static_cast<uint8_t>(port & 0xFF);
  record[91] = static_cast<uint8_t>(port >> 8);
  putText(record, 92, 32, device.id());
  putText(record, 124, 80, textOr(block, "name", statusText(device, "alias", device.id())));
  putText(record, 204, 16, textOr(block, "system_ver", statusText(device, "sys_ver", "")));
  putText(record, 220, 16, textOr(block, "app_ver", ""));
  putText(record, 236, 32, textOr(block, "user", "admin"));
  putText(record, 268, 32, textOr(block, "password", device.password()));
  record[300] = static_cast<uint8_t>(numberOr(block, "system_mode", device.isNvr() ? kNvrMode : 0, 255));
  record[301] = static_cast<uint8_t>(numberOr(block, "dhcp", 1, 255));
  // Has to follow every write. A size of 100 ends the record after the first 8 bytes of the id.
  record.resize(static_cast<std::size_t>(numberOr(block, "size", kDefaultSize, kMaxSize)), 0);
  return record;
}

}  // namespace camsim
