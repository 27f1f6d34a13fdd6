// main() of widget tests that drive the compositor: as in the compositor's own test
// programs, the process ends without running the shared libraries' finalisers, since
// the graphics thread keeps drawing until the end and the GL driver's finaliser racing
// it corrupted the heap at exit now and then.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "process_temp_folder.h"

int main(int argc, char** argv) {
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
