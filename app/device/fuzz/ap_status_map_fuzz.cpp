// Fuzz target for the access-point status reply: arbitrary bytes read into a map. No
// name or value holds a statement end, a line end or "="; values hold no double quote.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "device/p2p_device/ap_status_map.h"
#include "fuzz_target.h"

int ap_status_map_fuzz_input(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto& [name, value] : device::getMap(text)) {
    for (const std::string_view part : {std::string_view(name), std::string_view(value)})
      if (part.find_first_of(";\r\n=") != std::string_view::npos) std::abort();
    if (value.find('"') != std::string::npos) std::abort();
  }
  return 0;
}

std::vector<std::string> ap_status_map_fuzz_seeds() {
  return {
      "var deviceid=\"REAL1\";\r\nvar server=\"127.0.0.1:4000\";\r\nvar realdeviceid=\"VSTA1234567ABC\";\r\n",
      "deviceid=A;deviceid=B;server==x=y;;=;",
      "var var a = \" b \" ;no equals;",
      "",
      "a=\r\n1;\"=\";",
  };
}

FuzzSmokePlan deviceSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(ap_status_map_fuzz, deviceSmokePlan(ap_status_map_fuzz_seeds()))
