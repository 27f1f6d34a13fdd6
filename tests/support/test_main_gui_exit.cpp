// main() of widget tests that drive the compositor: as in the compositor's own test
// programs, the process ends without running the shared libraries' finalisers, since
// the graphics thread keeps drawing until the end and the GL driver's finaliser racing
// it corrupted the heap at exit now and then. Built with CORVANE_TEST_PRIVATE_NETWORK
// (and the WebRTC test viewer's library), the binary first enters a network namespace of
// its own, whose loopback its WebRTC peers gather on.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "crash_report.h"
#include "process_temp_folder.h"
#ifdef CORVANE_TEST_PRIVATE_NETWORK
#include "netns_main.h"
#endif

int main(int argc, char** argv) {
#ifdef CORVANE_TEST_PRIVATE_NETWORK
  rtc_test::enterPrivateNetwork(argc, argv);
#endif
  testsupport::reportCrashes();
  testsupport::useProcessTempFolder();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  testsupport::removeProcessTempFolder();
  std::_Exit(result);
}
