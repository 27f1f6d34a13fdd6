#include "core/placeholder_page.h"

#include <QLabel>

namespace core {

PlaceholderPage::PlaceholderPage(QString routeName, QWidget* parent)
    : PageView(parent), route_name_(std::move(routeName)) {}

QWidget* PlaceholderPage::buildLayout() {
  auto* label = new QLabel(route_name_);
  label->setObjectName("placeholderRouteName");
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace core
