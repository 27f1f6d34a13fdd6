#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "shell/startup/startup_window.h"

namespace {

bool spinUntil(const std::function<bool()>& done, int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// The window's view and root page container covered by an opaque child, as the home page
// covers them: an update of the window repaints the child only, and the task still runs.
TEST(StartupWindowFramesTest, ATaskRunsAfterTheNextFrameWhileOpaqueChildrenCoverTheView) {
  QWidget top;
  auto* view = new QWidget(&top);
  auto* topLayout = new QVBoxLayout(&top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  topLayout->addWidget(view);
  auto* root = new QWidget(view);
  auto* viewLayout = new QVBoxLayout(view);
  viewLayout->setContentsMargins(0, 0, 0, 0);
  viewLayout->addWidget(root);
  auto* page = new QWidget(root);
  page->setAttribute(Qt::WA_OpaquePaintEvent);
  auto* rootLayout = new QVBoxLayout(root);
  rootLayout->setContentsMargins(0, 0, 0, 0);
  rootLayout->addWidget(page);
  shell::StartupWindow window(view);
  window.watchFrames(root);
  top.resize(300, 200);
  top.show();
  QApplication::processEvents();

  int runs = 0;
  window.afterNextFrame([&] { ++runs; });
  page->update();  // only the opaque page is dirty: no watched widget is painted
  EXPECT_TRUE(spinUntil([&] { return runs == 1; }, 3000));
  window.afterNextFrame([&] { ++runs; });
  top.update();
  EXPECT_TRUE(spinUntil([&] { return runs == 2; }, 3000));
  QApplication::processEvents();
  EXPECT_EQ(runs, 2) << "each task runs once";
}

}  // namespace
