/*
 * Checks how SystemDialog picks a language before the application exists, and that its message
 * tasks complete. The translation tests compare its results with each other and with the source
 * text, so they do not depend on exact wording. Without a display a message must complete at once;
 * the last test switches real boxes on for the offscreen platform and closes them in several ways.
 * Its helpers find the visible box and turn the event loop until the task has finished.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <cstdio>
#include <functional>

#include "shell/startup/system_dialog.h"

namespace shell {
namespace {

TEST(SystemDialog, LocaleCandidates) {
  struct Case {
    const char* locale;
    std::vector<std::string> candidates;
  };
  // Dashes become underscores, then a broader fallback follows, then en and zh_CN. For de-DE the
  // fallback is the bare language de; for zh-HK and zh-Hant-MO it is zh_TW. Repeats are kept, so
  // zh_CN appears three times in its own list, and the comparison is exact in order and count.
  const std::vector<Case> cases{
      {"zh-HK", {"zh_HK", "zh_TW", "en", "zh_CN"}},
      {"de-DE", {"de_DE", "de", "en", "zh_CN"}},
      {"zh_CN", {"zh_CN", "zh_CN", "en", "zh_CN"}},
      {"zh-Hant-MO", {"zh_Hant_MO", "zh_TW", "en", "zh_CN"}},
      {"", {"en", "zh_CN"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(SystemDialog::preAppLocaleCandidates(QString::fromLatin1(c.locale)), c.candidates);
  }
}

TEST(SystemDialog, TranslatesFromTheFirstCandidateWithATranslation) {
  // nl has no table: English is next; de has its own.
  EXPECT_EQ(SystemDialog::trBeforeApp(SystemDialog::kTitle, "nl-NL").toStdString(),
            SystemDialog::trBeforeApp(SystemDialog::kTitle, "en-US").toStdString());
  // The equality above would also hold if neither locale were translated; this rules that out,
  // because kTitle is the source text itself.
  EXPECT_NE(SystemDialog::trBeforeApp(SystemDialog::kTitle, "en-US"), QString::fromUtf8(SystemDialog::kTitle));
  EXPECT_NE(SystemDialog::trBeforeApp(SystemDialog::kTitle, "de-DE"), SystemDialog::trBeforeApp(SystemDialog::kTitle, "en-US"));
  EXPECT_NE(SystemDialog::trBeforeApp(SystemDialog::kTitle, "de-DE"), QString::fromUtf8(SystemDialog::kTitle));
  // zh_TW shares the traditional table.
  EXPECT_NE(SystemDialog::trBeforeApp(SystemDialog::kAlreadyRunningMessage, "zh-TW"),
            SystemDialog::trBeforeApp(SystemDialog::kAlreadyRunningMessage, "zh-CN"));
  // A text without a table entry is shown as written.
  EXPECT_EQ(SystemDialog::trBeforeApp("没有这个词条 'x'", "en-US"), QString::fromUtf8("没有这个词条 'x'"));
}

TEST(SystemDialog, WithoutADisplayTheMessageIsPrintedAndDoneAtOnce) {
  ASSERT_TRUE(SystemDialog::isHeadless());  // the tests run on the offscreen platform
  bool done = false;
  SystemDialog::showMessage("title 'quoted'", "message").then([&] { done = true; });
  // No events are processed between the call and this check, so the continuation must have run
  // inside then().
  EXPECT_TRUE(done);
  done = false;
  SystemDialog::showAlreadyRunningDialog().then([&] { done = true; });
  EXPECT_TRUE(done);
}

// Returns the first match or nullptr, and the caller does not own it. Visibility is checked
// because a closed box can remain among the top-level widgets until it is deleted.
QMessageBox* shownBox(const QString& title) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box && box->isVisible() && box->windowTitle() == title) return box;
  }
  return nullptr;
}

// The condition is tested before any event is handled and once more after the loop, so a change in
// the last round still counts.
bool processEventsUntil(const std::function<bool()>& condition, int timeoutMs = 2000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition() && timer.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // processEvents alone may leave deleteLater requests waiting; sending them here lets a closed
    // box really be destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return condition();
}

// A real box on the offscreen platform, closed the ways a box goes away: OK by key
// (Return, or Escape), its window closed, or deleted by someone else.
TEST(SystemDialog, ShownBoxCompletesWhenClosedWhateverDeletesIt) {
  // A guard object, because a failed ASSERT returns from the test early and the switch must still
  // be turned off for later tests.
  struct RealBoxes {
    RealBoxes() { SystemDialog::setBoxesWhenHeadless(true); }
    ~RealBoxes() { SystemDialog::setBoxesWhenHeadless(false); }
  } realBoxes;
  struct Case {
    const char* name;
    std::function<void(QMessageBox*)> close;
  };
  const std::vector<Case> cases{
      {"Return on the OK button", [](QMessageBox*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
      {"Escape", [](QMessageBox*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
      {"window closed", [](QMessageBox* box) { box->close(); }},
      {"deleted without closing", [](QMessageBox* box) { delete box; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool done = false;
    SystemDialog::showMessage("box title", "box message").then([&] { done = true; });
    // QPointer turns null when the box is deleted, whoever deletes it, which makes the final check
    // possible.
    QPointer<QMessageBox> box = shownBox("box title");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "box message");
    // The key cases send to the focus widget, so the box must be active and its OK button focused
    // before they run.
    ASSERT_TRUE(QTest::qWaitForWindowActive(box));
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(box->button(QMessageBox::Ok)));
    EXPECT_FALSE(done);
    c.close(box);
    // Waits for both the completion and the deletion, so the next case cannot pick up this box by
    // its title.
    EXPECT_TRUE(processEventsUntil([&] { return done && !box; }));
  }
}

}  // namespace
}  // namespace shell
