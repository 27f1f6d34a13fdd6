// A view bound to a controller of its page: the controller is found in the service
// locator by its type under the tag that is the name of the page's state type, the tag
// under which the page controller registers the controllers of its cells
// (core::SuperPutController::lazyPut). So a cell view finds the cell controller of its
// own page even when several pages use the same cell controller class.
#pragma once

#include <QWidget>
#include <string>

#include "core/service_locator.h"
#include "core/type_name.h"

namespace widgets {

template <typename Controller, typename State>
class GetWidgetView : public QWidget {
 public:
  using QWidget::QWidget;

  static std::string tag() { return core::typeName<State>(); }
  // The controller registered for this view's page; null while there is none.
  Controller* controller() const { return core::tryFind<Controller>(tag()); }
};

}  // namespace widgets
