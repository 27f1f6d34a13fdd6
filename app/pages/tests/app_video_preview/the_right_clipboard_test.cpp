// Copying a device id from the live page's device list puts it on the X clipboard of the
// test display, where another program (xclip) reads it, and confirms with a snack
// message. Runs on the xcb platform, skipped without CORVANE_TEST_DISPLAY. The clipboard
// is one per display, so the case runs on an X display of its own (a private Xvfb) when
// it can start one: another process on the shared test display copying at the same time
// would take the selection in between.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <optional>
#include <string>

#include "core/overlay_messages.h"
#include "live_logic_world.h"
#include "own_x_display.h"
#include "process_temp_folder.h"
#include "translations/tr.h"

namespace pages::live_logic_test {
namespace {

bool onTestDisplay() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

QString readClipboardWithXclip() {
  QProcess xclip;
  xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
  // The event loop keeps running so that this process can hand the text over.
  if (!QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 5000)) {
    xclip.kill();
    return QStringLiteral("<xclip did not end>");
  }
  return QString::fromUtf8(xclip.readAllStandardOutput());
}

QString overlayTitle(QWidget& window) {
  for (auto* label : window.findChildren<QLabel*>(QStringLiteral("overlayTitle"))) return label->text();
  return {};
}

TEST(TheRightClipboardTest, ACopiedIdReachesTheClipboardAndIsConfirmed) {
  if (!onTestDisplay()) GTEST_SKIP() << "CORVANE_TEST_DISPLAY is not set";
  if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty()) GTEST_SKIP() << "xclip is not installed";
  LiveLogicWorld world;
  auto& controller = world.makeController();
  QWidget window;
  window.resize(640, 400);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  controller.right().copyDeviceId("VSTC-123456-ABCDE");
  EXPECT_EQ(readClipboardWithXclip(), QStringLiteral("VSTC-123456-ABCDE"));
  EXPECT_EQ(overlayTitle(window), shell::trKey("复制成功"));
  core::Snack::hide();
}

}  // namespace
}  // namespace pages::live_logic_test

int main(int argc, char** argv) {
  testsupport::useProcessTempFolder();
  QByteArray display = qgetenv("CORVANE_TEST_DISPLAY");
  std::optional<testsupport::OwnXDisplay> own;
  if (!display.isEmpty()) {
    own.emplace("1024x768x24");
    if (!own->name().empty()) display = QByteArray::fromStdString(own->name());
  }
  if (!display.isEmpty()) {
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
  }
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
