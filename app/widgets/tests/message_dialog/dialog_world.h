// A window whose root navigator shows one page with a button, for the shared dialogs
// and snack messages: it finds the dialog on screen, clicks where a user clicks (through
// the window, so the click lands on whatever is on top there) and takes screenshots in
// the light and dark themes.
#pragma once

#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>
#include <memory>

#include "core/fake_clock.h"
#include "core/navigator.h"
#include "core/scoped_locator.h"
#include "shell/brand/app_theme_mode.h"
#include "widgets/message_dialog/message_dialog.h"

namespace widgets::dialog_test {

// Runs the app as `edition` for the scope (its package information says so).
class ScopedEdition {
 public:
  explicit ScopedEdition(const char* edition);
  ~ScopedEdition();
  ScopedEdition(const ScopedEdition&) = delete;
  ScopedEdition& operator=(const ScopedEdition&) = delete;
};

class DialogWorld : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The dialog showing over the window; null when none.
  MessageDialog* shownDialog() const;
  // Clicks at `at` (window coordinates) as the pointer would.
  void clickAt(QPoint at);
  void clickOn(QWidget* widget);
  // Clicks the button named `name` in the dialog showing.
  void clickButton(const char* name);
  // A point of the barrier outside the dialog's card.
  QPoint outsideTheCard() const;
  void settle();
  void useTheme(shell::AppThemeMode mode);
  // "<name>_<light|dark>.png" of the whole window.
  void shoot(const QString& name);
  QString themeName() const { return dark_ ? QStringLiteral("dark") : QStringLiteral("light"); }

  testsupport::ScopedGlobalLocator locator_;
  std::unique_ptr<QWidget> window;
  core::Navigator* navigator = nullptr;
  QPushButton* pageButton = nullptr;  // a button of the page under the dialogs
  int pageClicks = 0;

 private:
  bool dark_ = false;
};

}  // namespace widgets::dialog_test
