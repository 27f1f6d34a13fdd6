/*
 * Registers the detection distance page as a route and opens it in a dialog. The dialog's
 * arguments travel through the navigator to the route's binding, which puts a logic object built
 * from them into the locator.
 */
#include "pages/app_detection_distance/app_detection_distance_config.h"

#include "core/navigator.h"
#include "core/service_locator.h"
#include "pages/app_detection_distance/app_detection_distance_args.h"
#include "pages/app_detection_distance/app_detection_distance_logic.h"
#include "pages/app_detection_distance/app_detection_distance_page.h"
#include "widgets/message_dialog/navigator_dialog.h"

namespace pages {

// The arguments stay wrapped in std::any, so the logic receives them unopened.
void AppDetectionDistanceBinding::dependencies(std::any argsData) {
  core::Locator::global().put<AppDetectionDistanceLogic>(std::make_shared<AppDetectionDistanceLogic>(std::move(argsData)));
}

core::RouteEntry AppDetectionDistanceConfig::getPage() {
  core::RouteEntry entry;
  entry.name = kRoute;
  entry.page = [] { return new AppDetectionDistancePage; };
  // The arguments are read when the binding runs, not when the route is registered, so every
  // opening gets its own.
  entry.binding = [] { AppDetectionDistanceBinding::dependencies(core::Navigator::buildingArguments()); };
  return entry;
}

// Completes when the dialog call does and discards its result.
QCoro::Task<void> openDetectionDistanceDialog(model::ModelPtr device) {
  widgets::NavigatorDialogSpec spec;
  spec.size = QSize(860, 660);
  spec.initialRoute = QString::fromLatin1(AppDetectionDistanceConfig::kRoute);
  spec.arguments = AppDetectionDistanceArgs{std::move(device), QStringLiteral("distance")};
  (void)co_await widgets::openNavigatorDialog(std::move(spec));
}

}  // namespace pages
