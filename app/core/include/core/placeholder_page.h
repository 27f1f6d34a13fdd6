// The page of a route whose real page is not there yet: the route's name, centred.
#pragma once

#include <QString>

#include "core/page_view.h"

namespace core {

class PlaceholderPage : public PageView {
  Q_OBJECT
 public:
  explicit PlaceholderPage(QString routeName, QWidget* parent = nullptr);
  const QString& routeName() const { return route_name_; }

 protected:
  QWidget* buildLayout() override;

 private:
  QString route_name_;
};

}  // namespace core
