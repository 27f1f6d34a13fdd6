#include <cstdlib>
#include <cstring>

#include "netns_main.h"

namespace rtc_test {

namespace {
constexpr const char* kInsideSwitch = "CORVANE_RTC_TEST_NETNS";
}

bool insidePrivateNetwork() {
  const char* value = std::getenv(kInsideSwitch);
  return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace rtc_test
