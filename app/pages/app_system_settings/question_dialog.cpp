#include "pages/app_system_settings/question_dialog.h"

#include <QApplication>

#include "core/navigator.h"

namespace pages::system_settings {

QWidget* host() {
  core::Navigator* root = core::Navigator::root();
  return widgets::dialogHostOf(root ? static_cast<QWidget*>(root) : QApplication::activeWindow());
}

}  // namespace pages::system_settings
