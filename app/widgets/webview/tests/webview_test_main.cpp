// The web engine needs its attribute before the application exists, and its sandbox
// cannot start for root (tests run as root in CI).
#include <gtest/gtest.h>

#include <QApplication>

#include "process_temp_folder.h"
#include "widgets/webview/app_webview.h"

int main(int argc, char** argv) {
  testsupport::useProcessTempFolder();
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  widgets::AppWebview::prepareApplication();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
