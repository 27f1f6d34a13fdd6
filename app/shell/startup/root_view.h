// The root of every process kind: a navigator over the kind's route table in the view
// the app fills, with the app's navigator observer, showing its first route. The UI
// locale is resolved when the root is built.
#pragma once

#include <functional>

#include <QString>
#include <any>

#include "core/route.h"

class QWidget;

namespace core {
class Navigator;
}

namespace shell {

// Builds the root navigator into `view`, makes it the app's root navigator and pushes
// `initialRoute` with `arguments`. Null without a view.
core::Navigator* buildRootView(QWidget* view, core::RouteTable table, const QString& initialRoute,
                               std::any arguments = {});

// The table of a kind without named routes: its one page as the home route "/".
inline constexpr const char* kHomeRoute = "/";
core::RouteTable homeTable(const QString& pageName);
// Gives homeTable(pageName) its page (before the start-up runs); without one the row
// shows a placeholder with the page's name.
void setHomePage(const QString& pageName, std::function<QWidget*()> page);
// A page that can end its window (the stand-alone receiver's exit button): built with the
// window's exit callback by homeTable(pageName, onExit).
using ExitingHomePage = std::function<QWidget*(std::function<void()> onExit)>;
void setExitingHomePage(const QString& pageName, ExitingHomePage page);
core::RouteTable homeTable(const QString& pageName, std::function<void()> onExit);

}  // namespace shell
