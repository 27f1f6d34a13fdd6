// A page stack over a route table. Pages are widgets of this stacked widget; dialogs
// and menus take part as routes without being in the stack. A navigator can sit in a
// page of another navigator (nested navigators); each has its own stack and observers.
//
// Building a page: the route gets a fresh RouteId; inside a locator RouteScope of it
// the row's binding runs and the page view is made (PageView::build included), so
// everything they register or create is bound to the route. When the route goes
// (pop, remove, replace), its page is taken off the stack at once; the page widget and
// the route's locator entries are deleted on the next turn of the event loop, so that
// code which navigated from inside the page or its controller returns safely.
#pragma once

#include <QPointer>
#include <QStackedWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/navigator_observer.h"
#include "core/route.h"

namespace core {

class Locator;

class Navigator : public QStackedWidget {
  Q_OBJECT
 public:
  using ResultCallback = std::function<void(const std::any& result)>;

  // `locator` defaults to the process-wide one.
  explicit Navigator(RouteTable table, QWidget* parent = nullptr, Locator* locator = nullptr);
  ~Navigator() override;

  // The main window's navigator, where app-wide dialogs and messages go.
  static Navigator* root();
  static void setRoot(Navigator* navigator);

  const RouteTable& table() const { return table_; }

  // A navigator hosted in a page or dialog can be found under a numeric id while it
  // lives (a later registration under the same id wins); null when none is.
  void setId(int id);
  static Navigator* byId(int id);
  // The row that builds a name the table lacks (the route keeps the asked name);
  // without one such a push is refused.
  void setUnknownRoute(RouteEntry entry);
  // The arguments of the page some navigator is building now (innermost), for a
  // route's binding; empty outside a build.
  static const std::any& buildingArguments();

  // Pushes the named page; `onPopped` gets the result the route is popped with.
  // Returns the new route's id, or kNoRoute when the table has no such name.
  RouteId pushNamed(const QString& name, std::any arguments = {}, ResultCallback onPopped = {});
  // Replaces the top route by the named page.
  RouteId replaceNamed(const QString& name, std::any arguments = {});
  // Pushes the named page, then removes every route below it.
  RouteId offAllNamed(const QString& name, std::any arguments = {});
  // Pops the top route (closing it when it is a dialog or menu). False when only one
  // route is left or there is none.
  bool pop(std::any result = {});
  // Pops until the top route is named `name` (or one route is left).
  void popUntil(const QString& name);
  // Removes the route wherever it is in the stack.
  bool removeRoute(RouteId id);
  // Removes the topmost route named `name`.
  bool removeNamed(const QString& name);

  // A dialog or menu shown over the pages by its own widget. `dismiss` closes that
  // widget when the route is popped from outside; the owner calls completeRoute once
  // the widget has closed.
  RouteId pushOverlayRoute(const QString& name, RouteKind kind, std::function<void()> dismiss = {},
                           ResultCallback onPopped = {});
  // Pops the route when it is on top, else removes it. False when it is not there.
  bool completeRoute(RouteId id, std::any result = {});

  bool canPop() const { return stack_.size() > 1; }
  size_t depth() const { return stack_.size(); }
  // The top route of any kind; null when empty.
  const Route* top() const;
  // The name of the topmost page route (dialogs and menus over it do not count).
  QString currentRoute() const;
  // Arguments of the topmost page route (during its build: of the page being built).
  const std::any& arguments() const;
  QWidget* currentPage() const;
  std::vector<QString> routeNames() const;

  void addObserver(NavigatorObserver* observer);  // not owned
  void removeObserver(NavigatorObserver* observer);

  // Deletes the pages and locator entries of routes that went away (normally done on
  // the next turn of the event loop).
  void flushDisposals();

 signals:
  void routesChanged();

 private:
  struct Slot {
    Route route;
    QPointer<QWidget> page;
    std::function<void()> dismiss;
    ResultCallback onPopped;
  };

  std::unique_ptr<Slot> buildPage(const RouteEntry& entry, std::any arguments);
  const Route* routeBelow(size_t index) const;
  // Takes the slot at `index` out; the page leaves the stack and is disposed later.
  std::unique_ptr<Slot> takeSlot(size_t index);
  void scheduleDisposal(std::unique_ptr<Slot> slot);
  void showTopPage();
  template <typename F>
  void notify(F&& call);

  // The table's row for `name`, else the unknown-route row under that name; null when
  // neither is there.
  std::optional<RouteEntry> entryFor(const QString& name) const;

  RouteTable table_;
  std::optional<RouteEntry> unknown_route_;
  Locator* locator_;
  std::vector<std::unique_ptr<Slot>> stack_;
  std::vector<std::unique_ptr<Slot>> disposals_;
  std::vector<NavigatorObserver*> observers_;
  std::vector<Slot*> building_;  // pages being built, innermost last
  bool disposal_scheduled_ = false;
};

}  // namespace core
