#include "shell/startup/root_view.h"

#include <QVBoxLayout>
#include <QWidget>
#include <map>

#include "core/navigator.h"
#include "core/navigator_observer.h"
#include "core/placeholder_page.h"
#include "logging/kq_log.h"
#include "shell/startup/locale_resolution.h"
#include "shell/startup/startup_locale.h"

namespace shell {
namespace {

core::AppNavigatorObserver& navigatorObserver() {
  static core::AppNavigatorObserver observer;
  return observer;
}

QLayout* layoutOf(QWidget* view) {
  if (QLayout* layout = view->layout()) return layout;
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  return column;
}

}  // namespace

core::Navigator* buildRootView(QWidget* view, core::RouteTable table, const QString& initialRoute,
                               std::any arguments) {
  if (!view) return nullptr;
  resolveUiLocale(deviceUiLocale());
  auto* navigator = new core::Navigator(std::move(table), view);
  navigator->setObjectName(QStringLiteral("rootNavigator"));
  navigator->setAutoFillBackground(true);
  navigator->addObserver(&navigatorObserver());
  layoutOf(view)->addWidget(navigator);
  core::Navigator::setRoot(navigator);
  if (navigator->pushNamed(initialRoute, std::move(arguments)) == core::kNoRoute) {
    KQLog::error("root route missing from its table: " + initialRoute.toStdString());
  } else {
    KQLog::info("root route " + initialRoute.toStdString());
  }
  return navigator;
}

namespace {
std::map<QString, ExitingHomePage>& homePages() {
  static std::map<QString, ExitingHomePage> pages;
  return pages;
}
}  // namespace

void setHomePage(const QString& pageName, std::function<QWidget*()> page) {
  setExitingHomePage(pageName, page ? ExitingHomePage([page](std::function<void()>) { return page(); }) : nullptr);
}

void setExitingHomePage(const QString& pageName, ExitingHomePage page) { homePages()[pageName] = std::move(page); }

core::RouteTable homeTable(const QString& pageName) { return homeTable(pageName, {}); }

core::RouteTable homeTable(const QString& pageName, std::function<void()> onExit) {
  const auto found = homePages().find(pageName);
  if (found != homePages().end() && found->second) {
    return {{QString::fromLatin1(kHomeRoute), [page = found->second, onExit] { return page(onExit); }, {}, true}};
  }
  return {{QString::fromLatin1(kHomeRoute), [pageName] { return new core::PlaceholderPage(pageName); }, {}, true}};
}

}  // namespace shell
