/*
 * Builds a real window with a root navigator and one page, and drives the dialogs on it through
 * window-level mouse clicks and event processing. `SetUp` must have run first, because the clicks
 * need the window's native handle and the page button is created by the route's builder. The
 * clicking helpers look up the visible dialog anew on each call and settle afterwards, so a test
 * can check the result at once. The navigator root, the locator and the edition are process-wide
 * state, and are put back when a test or a scope ends.
 */
#include "dialog_world.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "shell/brand/app_global.h"
#include "shell/brand/app_theme_controller.h"
#include "widget_grab.h"

namespace widgets::dialog_test {

// The variable is set before the package information is dropped and loaded again; loading first
// would keep the old name.
ScopedEdition::ScopedEdition(const char* edition) {
  qputenv("CORVANE_PRODUCT_NAME", edition);
  shell::AppGlobal::resetPackageInfo();
  (void)shell::AppGlobal::ensurePackageInfo();
}

// Removes the variable and does not bring back an earlier value, so use one scope at a time and do
// not nest them.
ScopedEdition::~ScopedEdition() {
  qunsetenv("CORVANE_PRODUCT_NAME");
  shell::AppGlobal::resetPackageInfo();
}

void DialogWorld::SetUp() {
  window = std::make_unique<QWidget>();
  window->resize(900, 600);
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  // The builder fills in `pageButton`, so the pointer is usable only after "/page" has been
  // pushed.
  navigator = new core::Navigator(core::RouteTable{{"/page", [this] {
                                                      auto* page = new QWidget;
                                                      page->setObjectName(QStringLiteral("page"));
                                                      auto* column = new QVBoxLayout(page);
                                                      column->addWidget(new QLabel(QStringLiteral("设备列表")));
                                                      pageButton = new QPushButton(QStringLiteral("播放"));
                                                      pageButton->setObjectName(QStringLiteral("pageButton"));
                                                      QObject::connect(pageButton, &QPushButton::clicked,
                                                                       [this] { ++pageClicks; });
                                                      column->addWidget(pageButton);
                                                      column->addStretch();
                                                      return page;
                                                    }}},
                                  window.get());
  layout->addWidget(navigator);
  core::Navigator::setRoot(navigator);
  navigator->pushNamed("/page");
  window->show();
  // A failure here is fatal, and the test body does not run against a window that never appeared.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

void DialogWorld::TearDown() {
  // The window owns the navigator, so the root is cleared first; otherwise it would point to a
  // deleted object while the remaining events are processed.
  core::Navigator::setRoot(nullptr);
  window.reset();
  QApplication::processEvents();
}

MessageDialog* DialogWorld::shownDialog() const {
  // A dialog that has closed can still be a child while it waits for deletion, hence the check for
  // visibility. With several visible, the first in child order is returned.
  for (auto* dialog : window->findChildren<MessageDialog*>())
    if (dialog->isVisible()) return dialog;
  return nullptr;
}

void DialogWorld::clickAt(QPoint at) {
  // Sent to the native window and not to a widget, so Qt chooses the receiver and a covered widget
  // gets nothing.
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
  settle();
}

void DialogWorld::clickOn(QWidget* widget) {
  // A failed assertion leaves only this helper; the test that called it goes on.
  ASSERT_NE(widget, nullptr);
  clickAt(widget->mapTo(window.get(), widget->rect().center()));
}

void DialogWorld::clickButton(const char* name) {
  MessageDialog* dialog = shownDialog();
  ASSERT_NE(dialog, nullptr) << name;
  clickOn(dialog->findChild<QWidget*>(QString::fromLatin1(name)));
}

QPoint DialogWorld::outsideTheCard() const {
  MessageDialog* dialog = shownDialog();
  if (!dialog) return {5, 5};
  const QRect card = dialog->card()->geometry();
  // Aims halfway between the window's edge and the card: a card starting at y = 200 gives y = 100.
  // With 10 pixels or fewer above the card, the point moves to the middle of the left margin.
  return card.top() > 10 ? QPoint(card.center().x(), card.top() / 2) : QPoint(card.left() / 2, card.center().y());
}

void DialogWorld::settle() {
  // Handling one event can post others, such as a layout request after a resize, so several passes
  // are made.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

void DialogWorld::useTheme(shell::AppThemeMode mode) {
  // Registers the controller only once, so a second call in the same test changes the mode of the
  // existing one.
  if (!core::Locator::global().isRegistered<shell::AppThemeController>()) {
    core::Locator::global().put<shell::AppThemeController>(std::make_shared<shell::AppThemeController>(nullptr));
  }
  (void)core::Locator::global().find<shell::AppThemeController>().setThemeMode(mode);
  dark_ = mode == shell::AppThemeMode::dark;
}

void DialogWorld::shoot(const QString& name) {
  settle();
  const QString path = testsupport::grabWidgetPng(window.get(), name + "_" + themeName());
  EXPECT_FALSE(path.isEmpty()) << name.toStdString();
}

}  // namespace widgets::dialog_test
