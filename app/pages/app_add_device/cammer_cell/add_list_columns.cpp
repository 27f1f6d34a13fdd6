#include "pages/app_add_device/cammer_cell/add_list_columns.h"

#include <QHBoxLayout>
#include <QSizePolicy>
#include <QWidget>

namespace pages::app_add_device {

void addColumn(QHBoxLayout& row, AddListColumn column, QWidget* widget) {
  // Widths follow the stretch alone, not what the content asks for.
  widget->setSizePolicy(QSizePolicy::Ignored, widget->sizePolicy().verticalPolicy());
  row.addWidget(widget, kAddListStretch[static_cast<size_t>(column)]);
}

}  // namespace pages::app_add_device
