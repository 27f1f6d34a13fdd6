// main() of the compositor test programs. libobs keeps its graphics thread drawing
// until the process ends and these tests never tear the compositor down, so the
// process ends without running the shared libraries' finalisers: the GL driver's
// finaliser racing the graphics thread corrupted the heap at exit now and then.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "process_temp_folder.h"

int main(int argc, char** argv) {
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
