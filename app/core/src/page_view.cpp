#include "core/page_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/placeholder_page.h"
#include "core/route.h"

namespace core {

PageView::PageView(QWidget* parent) : QWidget(parent) {}

void PageView::build() {
  if (built_) return;
  built_ = true;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (QWidget* content = buildLayout()) layout->addWidget(content);
}

void PageView::onBlankTap() {
  QWidget* focused = QApplication::focusWidget();
  if (!focused || focused == this || !isAncestorOf(focused)) return;
  focused->clearFocus();
}

void PageView::mousePressEvent(QMouseEvent* event) {
  // Only presses that no child took arrive here: the empty areas of the page.
  onBlankTap();
  event->accept();
}

QWidget* buildRoutePage(const RouteEntry& entry, RouteId route, Locator& locator, bool runBinding) {
  Locator::RouteScope scope(locator, route);
  try {
    if (runBinding && entry.binding) entry.binding();
    QWidget* page = entry.page ? entry.page() : new PlaceholderPage(entry.name);
    if (auto* view = dynamic_cast<PageView*>(page)) view->build();
    return page;
  } catch (...) {
    locator.disposeRoute(route);
    throw;
  }
}

}  // namespace core
