#include "pages/app_system_settings/question_dialog.h"

#include <QApplication>

#include "core/navigator.h"

namespace pages::system_settings {

QWidget* host() {
  // The settings dialog is a window of its own above the main window: a card drawn in
  // the main window would lie beneath it.
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == QLatin1String(kSystemSettingsDialogName) && window->isVisible()) return window;
  core::Navigator* root = core::Navigator::root();
  return widgets::dialogHostOf(root ? static_cast<QWidget*>(root) : QApplication::activeWindow());
}

}  // namespace pages::system_settings
