#include "core/page_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/layout_swap.h"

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
  content_ = buildLayout();
  if (content_) layout->addWidget(content_);
}

void PageView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange && rebuilds_on_language_change_) requestRebuild();
}

void PageView::requestRebuild() {
  if (!built_ || rebuild_pending_) return;
  rebuild_pending_ = true;
  QTimer::singleShot(0, this, [this] { rebuild(); });
}

void PageView::rebuild() {
  rebuild_pending_ = false;
  auto* layout = qobject_cast<QBoxLayout*>(this->layout());
  if (!layout) return;
  QWidget* fresh = buildLayout();
  if (!fresh) return;
  swapIntoLayout(*layout, content_, fresh, OldWidget::deleteLater);
  content_ = fresh;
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
