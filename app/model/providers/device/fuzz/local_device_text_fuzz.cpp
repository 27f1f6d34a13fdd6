// Fuzz target of the "LocalDevice" text reader: any bytes as a device's parameter reply.
// No key or value holds a line break, a value holds no double quote, and reading the
// same text twice gives the same map.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "model/providers/device/local_device_text.h"

std::vector<std::string> local_device_text_fuzz_seeds() {
  return {
      "var realdeviceid=\"AB12\";var deviceid=\"VSTC123\";var sys_ver=\"29.724.518\";",
      "var a=\"1\";\r\nvar b=\"2\";var a=\"3\";nothing;",
      "var x==\"\";;=;var var y = \" q \" ;",
  };
}

int local_device_text_fuzz_input(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const model::TextMap map = model::readLocalDeviceText(text);
  for (const auto& [key, value] : map) {
    if (key.find_first_of("\r\n") != std::string::npos || value.find_first_of("\r\n\"") != std::string::npos)
      std::abort();
  }
  if (model::readLocalDeviceText(text) != map) std::abort();
  return 0;
}

FuzzSmokePlan localDeviceTextSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(local_device_text_fuzz, localDeviceTextSmokePlan(local_device_text_fuzz_seeds()))
