/*
 * Drains a layout from the front, freeing each item at once while its widget waits for
 * deleteLater.
 */
#include "pages/common/layout_items.h"

#include <QLayout>
#include <QWidget>

namespace pages {

void clearLayoutItems(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->setParent(nullptr);
      widget->deleteLater();
    }
    delete item;
  }
}

}  // namespace pages
