// main() of the compositor test programs. libobs keeps its graphics thread drawing
// until the process ends and these tests never tear the compositor down, so the
// process ends without running the shared libraries' finalisers: the GL driver's
// finaliser racing the graphics thread corrupted the heap at exit now and then.
#include <gtest/gtest.h>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "process_temp_folder.h"
#ifdef SCENE_TEST_PRIVATE_NETWORK
#include "netns_main.h"
#endif

int main(int argc, char** argv) {
#ifdef SCENE_TEST_PRIVATE_NETWORK
  // WebRTC cases gather on the loopback of a network namespace of their own.
  rtc_test::enterPrivateNetwork(argc, argv);
#endif
  testsupport::useProcessTempFolder();
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  testsupport::removeProcessTempFolder();
  std::_Exit(result);
}
