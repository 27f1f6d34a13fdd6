// The web engine needs its attribute before the application exists, and its sandbox
// cannot start for root (tests run as root in CI).
#include <gtest/gtest.h>

#include <QApplication>

#include "process_temp_folder.h"
#include "widgets/webview/app_webview.h"

#if defined(__SANITIZE_ADDRESS__)
// The web engine (Chromium, a library we do not build) frees some objects of its own
// through a type of another size; AddressSanitizer's check of sized deletion would
// report each of them.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
#endif

int main(int argc, char** argv) {
  testsupport::useProcessTempFolder();
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  widgets::AppWebview::prepareApplication();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
