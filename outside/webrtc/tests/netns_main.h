// Whether the test process runs in the private network namespace its main made.
#pragma once

#define RTC_REQUIRE_PRIVATE_NETWORK()                                                      \
  do {                                                                                     \
    if (!rtc_test::insidePrivateNetwork()) GTEST_SKIP() << "no private network namespace"; \
  } while (false)

namespace rtc_test {
bool insidePrivateNetwork();
// Execs the binary again (same arguments) inside a user and network namespace of its
// own whose loopback is up; where none can be made, returns and the cases that need
// the network skip. Returns at once inside the namespace.
void enterPrivateNetwork(int argc, char** argv);
}  // namespace rtc_test
