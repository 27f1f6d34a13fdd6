/*
 * Opens the language page in a navigator dialog fitted to the window it covers, and finishes when
 * the dialog does.
 */
#include "pages/app_language_setting/language_dialog.h"

#include <QWidget>
#include <algorithm>

#include "core/navigator.h"
#include "pages/app_language_setting/app_language_setting_page.h"
#include "widgets/message_dialog/navigator_dialog.h"

namespace pages {

namespace {
constexpr int kWindowMargin = 24;
}  // namespace

QCoro::Task<void> openLanguageDialog(QWidget* over) {
  widgets::NavigatorDialogSpec spec;
  spec.size = widgets::kPlanDialogSize;
  spec.host = over;
  core::Navigator* root = core::Navigator::root();
  // Without `over` and without a root navigator there is nothing to measure, and the planned size
  // stays.
  QWidget* host = over ? over : root ? root->window() : nullptr;
  if (host) {
    // Inside the window with a margin, so that the card's title row stays on screen.
    const QSize window = host->size() - QSize(2 * kWindowMargin, 2 * kWindowMargin);
    // A host of 800 × 600 leaves 752 × 552, so a planned 600 × 1000 becomes 600 × 552.
    spec.size = QSize(std::min(spec.size.width(), window.width()), std::min(spec.size.height(), window.height()));
  }
  spec.initialRoute = QString::fromLatin1(AppLanguageSettingPage::kRoute);
  spec.closesOutside = true;
  (void)co_await widgets::openNavigatorDialog(std::move(spec));
}

}  // namespace pages
