// The saved-position conflict dialog: its buttons and box give the policy's answer.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "await_task.h"
#include "pages/app_video_preview/saved_position_conflict_dialog.h"
#include "widget_grab.h"

namespace pages {
namespace {

using Action = LiveSavedPositionConflictAction;

TEST(SavedPositionConflictDialogTest, ButtonsAndTheBoxMakeTheAnswer) {
  struct Row {
    const char* button;  // none: closed with Escape
    bool ticked;
    LiveSavedPositionConflictResult expected;
  };
  const Row rows[] = {
      {"cancel", false, {Action::cancel, false}},
      {"automatic", true, {Action::automatic, true}},
      {"occupy", false, {Action::occupy, false}},
      {nullptr, true, {Action::cancel, false}},
  };
  for (const auto& r : rows) {
    SavedPositionConflictDialogView view;
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    if (r.ticked) view.findChild<QCheckBox*>(QStringLiteral("remember"))->click();
    if (r.button == nullptr) {
      if (r.ticked) testsupport::grabWidgetPng(&view, QStringLiteral("live_saved_position_conflict_dialog"));
      QTest::keyClick(&view, Qt::Key_Escape);
    } else {
      view.findChild<QPushButton*>(QString::fromLatin1(r.button))->click();
    }
    EXPECT_FALSE(view.isVisible());
    const auto result = view.result();
    EXPECT_EQ(result.action, r.expected.action) << (r.button ? r.button : "escape");
    EXPECT_EQ(result.remember, r.expected.remember) << (r.button ? r.button : "escape");
  }
}

TEST(SavedPositionConflictDialogTest, ShownDialogAnswersWhenClosed) {
  LiveSavedPositionConflictDialog dialog;
  auto pending = dialog.show();
  SavedPositionConflictDialogView* view = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (auto* w : QApplication::topLevelWidgets())
      if ((view = qobject_cast<SavedPositionConflictDialogView*>(w)) && w->isVisible()) return true;
    return false;
  }));
  view->findChild<QCheckBox*>(QStringLiteral("remember"))->click();
  view->findChild<QPushButton*>(QStringLiteral("occupy"))->click();
  const auto answer = testsupport::awaitTask(std::move(pending));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->action, Action::occupy);
  EXPECT_TRUE(answer->remember);
}

}  // namespace
}  // namespace pages
