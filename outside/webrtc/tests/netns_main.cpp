// The main of the WebRTC tests: ICE would gather on the machine's real interfaces, so
// the binary first enters a user and network namespace of its own whose loopback is
// up, and gathers there on 127.0.0.1 only. Where such namespaces cannot be made, the
// binary runs as it is and every case that needs the network skips.
#include <gtest/gtest.h>

#include "netns_main.h"

int main(int argc, char** argv) {
  rtc_test::enterPrivateNetwork(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
