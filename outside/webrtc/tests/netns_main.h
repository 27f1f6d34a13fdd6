// Whether the test process runs in the private network namespace its main made.
#pragma once

#define RTC_REQUIRE_PRIVATE_NETWORK()                                                      \
  do {                                                                                     \
    if (!rtc_test::insidePrivateNetwork()) GTEST_SKIP() << "no private network namespace"; \
  } while (false)

namespace rtc_test {
bool insidePrivateNetwork();
}
