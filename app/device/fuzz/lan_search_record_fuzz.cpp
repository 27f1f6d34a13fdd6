// Fuzz target for the LAN search answer: arbitrary datagrams read by both searches'
// rules. An answer is only ever read from a datagram of at least the record's size
// with the answer head; every text is valid UTF-8 without zero bytes; the byte lists
// have their fixed sizes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "device/lan_search/search_result.h"
#include "device/reply_text.h"
#include "fuzz_target.h"

namespace {

void checkText(const std::string& text) {
  if (text.find('\0') != std::string::npos) std::abort();
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  if (device::decodeUtf8Lenient(std::span<const uint8_t>(bytes, text.size())) != text) std::abort();
}

}  // namespace

int lan_search_record_fuzz_input(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> datagram(data, size);
  for (const std::size_t minimum : {std::size_t{524}, std::size_t{324}}) {
    const auto result = device::readSearchAnswer(datagram, minimum);
    if (!result) continue;
    if (size < minimum || std::memcmp(data, "DH\x01\x08", 4) != 0) std::abort();
    for (const std::string* text : {&result->address, &result->mask, &result->gateway, &result->dns1, &result->dns2,
                                    &result->deviceId, &result->deviceName, &result->systemVer,
                                    &result->applicationVer, &result->userName, &result->password, &result->wifiMac,
                                    &result->wifiApMac})
      checkText(*text);
    if (result->macAddress.size() != 6 || result->other.size() != 2 || result->other2.size() != 8) std::abort();
    if (result->port != (data[90] | (data[91] << 8))) std::abort();
    if (result->toString().empty()) std::abort();
  }
  return 0;
}

std::vector<std::string> lan_search_record_fuzz_seeds() {
  std::string answer(524, '\0');
  std::memcpy(answer.data(), "DH\x01\x08", 4);
  std::memcpy(answer.data() + 4, "192.168.1.20", 12);
  answer[84] = '\x11';
  answer[90] = 'P';
  std::memcpy(answer.data() + 92, "CAM1", 4);
  std::memcpy(answer.data() + 124, "porch\xE4\xBD\xA0", 8);
  std::memcpy(answer.data() + 236, "admin", 5);
  std::memcpy(answer.data() + 268, "pw-secret", 9);
  answer[300] = 16;
  std::string adapter = answer.substr(0, 400);
  std::string broken = answer;
  broken[125] = '\xC0';
  broken[126] = '\x80';
  return {answer, adapter, broken, answer.substr(0, 324), std::string("DH\x01\x01", 4), ""};
}

FuzzSmokePlan deviceSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(lan_search_record_fuzz, deviceSmokePlan(lan_search_record_fuzz_seeds()))
