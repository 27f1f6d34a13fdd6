// The live page's question dialog on screen, once it shows (null when none shows within
// the wait).
#pragma once

#include <QApplication>
#include <QTest>

#include "pages/app_video_preview/live_question_dialog.h"

namespace pages::live_logic_test {

inline LiveQuestionDialogView* shownQuestion(int waitMs = 3000) {
  LiveQuestionDialogView* view = nullptr;
  const bool shown = QTest::qWaitFor(
      [&] {
        for (auto* w : QApplication::topLevelWidgets()) {
          if ((view = qobject_cast<LiveQuestionDialogView*>(w)) && w->isVisible()) return true;
        }
        return false;
      },
      waitMs);
  return shown ? view : nullptr;
}

}  // namespace pages::live_logic_test
