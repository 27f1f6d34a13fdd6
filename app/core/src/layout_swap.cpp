#include "core/layout_swap.h"

#include <QBoxLayout>
#include <QWidget>

namespace core {

void swapIntoLayout(QBoxLayout& layout, QWidget* old, QWidget* fresh, OldWidget dispose, int index) {
  if (old != nullptr && layout.indexOf(old) >= 0) {
    delete layout.replaceWidget(old, fresh);
  } else {
    layout.insertWidget(index, fresh);
  }
  fresh->show();
  if (old == nullptr) return;
  old->hide();
  if (dispose == OldWidget::deleteNow) {
    delete old;
  } else {
    old->deleteLater();
  }
}

}  // namespace core
