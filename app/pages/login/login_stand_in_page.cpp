/*
 * Builds a small page of two stacked parts: a strip with the close button on top and a label that
 * fills the rest. buildLayout() also launches the window's switch to the login layout through
 * WindowStateManager and does not await it, so the page can be returned before the switch is
 * finished.
 */
#include "pages/login/login_stand_in_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/coro.h"
#include "pages/chrome/theme_access.h"
#include "pages/chrome/window_button.h"
#include "pages/chrome/window_drag.h"
#include "shell/startup/window_state_manager.h"

namespace pages {

LoginStandInPage::LoginStandInPage(QWidget* parent) : PageView(parent) {}

QWidget* LoginStandInPage::buildLayout() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("loginStandIn"));
  // Without this the palette's scaffold colour would not be painted.
  page->setAutoFillBackground(true);
  QPalette palette = page->palette();
  palette.setColor(QPalette::Window, colourOf(currentTheme().scaffoldBackground));
  page->setPalette(palette);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* strip = new QWidget;
  strip->setObjectName(QStringLiteral("dragStrip"));
  strip->setFixedHeight(kStripHeight);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(0, 0, 0, 0);
  // The stretch pushes the close button to the right end, and the zero margins let it touch the
  // edge.
  row->addStretch();
  auto* close = new WindowButton(CaptionIcon::close, Qt::black, QColor::fromRgba(WindowButton::kCloseHover));
  close->setObjectName(QStringLiteral("closeButton"));
  // The window is looked up at the click, because the page has no window yet while it is being
  // built.
  connect(close, &QAbstractButton::clicked, page, [page] { page->window()->close(); });
  row->addWidget(close);
  new WindowDrag(strip, [] {
    // Saved under the login key, so a drag here changes only the login window's remembered place.
    shell::WindowStateManager::instance().savePositionForKey(QString::fromLatin1(shell::WindowStateManager::kLoginPlace));
  });
  column->addWidget(strip);

  // As the login page does once it is ready: the login layout at its remembered place.
  core::launch(shell::WindowStateManager::instance().setLoginState(false), "login layout");

  auto* label = new QLabel(QStringLiteral("/login"));
  label->setAlignment(Qt::AlignCenter);
  column->addWidget(label, 1);
  return page;
}

}  // namespace pages
