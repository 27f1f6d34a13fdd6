// Screenshots for view tests: a widget (rendered by Qt, any platform) or a top-level
// window of the test's X display (CORVANE_TEST_DISPLAY, where child processes draw) into
// a PNG in the test output folder: $CORVANE_TEST_OUTPUT, else "test-output/screenshots"
// under the working folder, and there in a folder named after the running test case
// ("Suite.Name"; ctest gives each binary's case runs and its whole run an output folder
// of their own). Each routine returns the file's path, empty on failure.
#pragma once

#include <QString>

class QWidget;

namespace testsupport {

QString screenshotFolder();
QString grabWidgetPng(QWidget* widget, const QString& name);
// `window` is an X window id on the display named by CORVANE_TEST_DISPLAY; 0 grabs the
// whole screen (the root window), which also holds what other windows draw over it.
QString grabDisplayWindowPng(unsigned long window, const QString& name);

}  // namespace testsupport
