#include "core/navigator.h"

#include <QDebug>
#include <algorithm>
#include <map>

#include "core/service_locator.h"

namespace core {

namespace {
Navigator* g_root = nullptr;
// Navigators registered by id; each takes itself out when it goes.
// The arguments of the pages being built, innermost last, by every navigator.
std::vector<const std::any*>& argumentsBeingBuilt() {
  static std::vector<const std::any*> stack;
  return stack;
}
std::map<int, Navigator*>& navigatorsById() {
  static std::map<int, Navigator*> byId;
  return byId;
}
const std::any kNoArguments;
}  // namespace

const RouteEntry* findRoute(const RouteTable& table, const QString& name) {
  auto it = std::find_if(table.begin(), table.end(), [&](const RouteEntry& e) { return e.name == name; });
  return it == table.end() ? nullptr : &*it;
}

Navigator::Navigator(RouteTable table, QWidget* parent, Locator* locator)
    : QStackedWidget(parent), table_(std::move(table)), locator_(locator ? locator : &Locator::global()) {}

Navigator::~Navigator() {
  if (g_root == this) g_root = nullptr;
  std::erase_if(navigatorsById(), [this](const auto& entry) { return entry.second == this; });
  // Newest first, as if each route were removed; observers are not told.
  while (!stack_.empty()) disposals_.push_back(takeSlot(stack_.size() - 1));
  flushDisposals();
}

Navigator* Navigator::root() { return g_root; }

void Navigator::setRoot(Navigator* navigator) { g_root = navigator; }

void Navigator::setId(int id) { navigatorsById()[id] = this; }

Navigator* Navigator::byId(int id) {
  const auto it = navigatorsById().find(id);
  return it == navigatorsById().end() ? nullptr : it->second;
}

void Navigator::setUnknownRoute(RouteEntry entry) { unknown_route_ = std::move(entry); }

const std::any& Navigator::buildingArguments() {
  return argumentsBeingBuilt().empty() ? kNoArguments : *argumentsBeingBuilt().back();
}

std::optional<RouteEntry> Navigator::entryFor(const QString& name) const {
  if (const RouteEntry* entry = findRoute(table_, name)) return *entry;
  if (!unknown_route_) return std::nullopt;
  RouteEntry entry = *unknown_route_;
  entry.name = name;
  return entry;
}

template <typename F>
void Navigator::notify(F&& call) {
  const auto observers = observers_;  // an observer may add or remove observers
  for (auto* observer : observers) call(*observer);
  emit routesChanged();
}

std::unique_ptr<Navigator::Slot> Navigator::buildPage(const RouteEntry& entry, std::any arguments) {
  auto slot = std::make_unique<Slot>();
  slot->route = Route{Locator::newRouteId(), entry.name, RouteKind::Page, std::move(arguments)};
  building_.push_back(slot.get());
  argumentsBeingBuilt().push_back(&slot->route.arguments);
  try {
    slot->page = buildRoutePage(entry, slot->route.id, *locator_);
  } catch (...) {
    building_.pop_back();
    argumentsBeingBuilt().pop_back();
    throw;
  }
  building_.pop_back();
  argumentsBeingBuilt().pop_back();
  addWidget(slot->page);
  return slot;
}

RouteId Navigator::pushNamed(const QString& name, std::any arguments, ResultCallback onPopped) {
  const auto entry = entryFor(name);
  if (!entry) {
    qWarning() << "navigator: no route named" << name;
    return kNoRoute;
  }
  auto slot = buildPage(*entry, std::move(arguments));
  slot->onPopped = std::move(onPopped);
  const Route* previous = top();
  stack_.push_back(std::move(slot));
  showTopPage();
  const Route& route = stack_.back()->route;
  notify([&](NavigatorObserver& o) { o.didPush(route, previous); });
  return route.id;
}

RouteId Navigator::replaceNamed(const QString& name, std::any arguments) {
  if (stack_.empty()) return pushNamed(name, std::move(arguments));
  const auto entry = entryFor(name);
  if (!entry) {
    qWarning() << "navigator: no route named" << name;
    return kNoRoute;
  }
  auto slot = buildPage(*entry, std::move(arguments));
  auto old = takeSlot(stack_.size() - 1);
  stack_.push_back(std::move(slot));
  showTopPage();
  const Route& route = stack_.back()->route;
  notify([&](NavigatorObserver& o) { o.didReplace(route, &old->route); });
  scheduleDisposal(std::move(old));
  return route.id;
}

RouteId Navigator::offAllNamed(const QString& name, std::any arguments) {
  const RouteId id = pushNamed(name, std::move(arguments));
  if (id == kNoRoute) return id;
  // Every route below the new one goes; none stays below them, so each is removed
  // with no route under it.
  while (stack_.size() > 1) {
    auto removed = takeSlot(stack_.size() - 2);
    notify([&](NavigatorObserver& o) { o.didRemove(removed->route, nullptr); });
    if (removed->onPopped) removed->onPopped(std::any{});
    scheduleDisposal(std::move(removed));
  }
  return id;
}

bool Navigator::pop(std::any result) {
  if (stack_.empty()) return false;
  Slot& topSlot = *stack_.back();
  if (!topSlot.route.isPage()) {
    const RouteId id = topSlot.route.id;
    if (topSlot.dismiss) {
      auto dismiss = topSlot.dismiss;
      dismiss();  // normally ends in completeRoute
    }
    completeRoute(id, std::move(result));
    return true;
  }
  if (stack_.size() < 2) return false;
  return completeRoute(topSlot.route.id, std::move(result));
}

void Navigator::popUntil(const QString& name) {
  while (!stack_.empty() && stack_.back()->route.name != name) {
    const RouteId before = stack_.back()->route.id;
    if (!pop() || (!stack_.empty() && stack_.back()->route.id == before)) break;
  }
}

bool Navigator::removeRoute(RouteId id) {
  auto it = std::find_if(stack_.begin(), stack_.end(), [id](const auto& s) { return s->route.id == id; });
  if (it == stack_.end()) return false;
  const size_t index = static_cast<size_t>(it - stack_.begin());
  auto removed = takeSlot(index);
  showTopPage();
  const Route* below = routeBelow(index);
  notify([&](NavigatorObserver& o) { o.didRemove(removed->route, below); });
  if (removed->onPopped) removed->onPopped(std::any{});
  scheduleDisposal(std::move(removed));
  return true;
}

bool Navigator::removeNamed(const QString& name) {
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    if ((*it)->route.name == name) return removeRoute((*it)->route.id);
  }
  return false;
}

RouteId Navigator::pushOverlayRoute(const QString& name, RouteKind kind, std::function<void()> dismiss,
                                    ResultCallback onPopped) {
  auto slot = std::make_unique<Slot>();
  slot->route = Route{Locator::newRouteId(), name, kind, {}};
  slot->dismiss = std::move(dismiss);
  slot->onPopped = std::move(onPopped);
  const Route* previous = top();
  stack_.push_back(std::move(slot));
  const Route& route = stack_.back()->route;
  notify([&](NavigatorObserver& o) { o.didPush(route, previous); });
  return route.id;
}

bool Navigator::completeRoute(RouteId id, std::any result) {
  if (stack_.empty()) return false;
  if (stack_.back()->route.id != id) return removeRoute(id);
  auto popped = takeSlot(stack_.size() - 1);
  showTopPage();
  const Route* below = top();
  notify([&](NavigatorObserver& o) { o.didPop(popped->route, below); });
  if (popped->onPopped) popped->onPopped(result);
  scheduleDisposal(std::move(popped));
  return true;
}

const Route* Navigator::top() const { return stack_.empty() ? nullptr : &stack_.back()->route; }

const Route* Navigator::routeBelow(size_t index) const {
  return index == 0 || index > stack_.size() ? nullptr : &stack_[index - 1]->route;
}

QString Navigator::currentRoute() const {
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    if ((*it)->route.isPage()) return (*it)->route.name;
  }
  return {};
}

const std::any& Navigator::arguments() const {
  if (!building_.empty()) return building_.back()->route.arguments;
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    if ((*it)->route.isPage()) return (*it)->route.arguments;
  }
  return kNoArguments;
}

QWidget* Navigator::currentPage() const {
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    if ((*it)->route.isPage()) return (*it)->page;
  }
  return nullptr;
}

std::vector<QString> Navigator::routeNames() const {
  std::vector<QString> names;
  for (const auto& slot : stack_) names.push_back(slot->route.name);
  return names;
}

void Navigator::addObserver(NavigatorObserver* observer) {
  if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(observer);
  }
}

void Navigator::removeObserver(NavigatorObserver* observer) { std::erase(observers_, observer); }

std::unique_ptr<Navigator::Slot> Navigator::takeSlot(size_t index) {
  auto slot = std::move(stack_[index]);
  stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(index));
  if (slot->page) {
    removeWidget(slot->page);
    slot->page->hide();
  }
  return slot;
}

void Navigator::showTopPage() {
  if (QWidget* page = currentPage()) setCurrentWidget(page);
}

void Navigator::scheduleDisposal(std::unique_ptr<Slot> slot) {
  disposals_.push_back(std::move(slot));
  if (disposal_scheduled_) return;
  disposal_scheduled_ = true;
  QMetaObject::invokeMethod(
      this, [this] { flushDisposals(); }, Qt::QueuedConnection);
}

void Navigator::flushDisposals() {
  disposal_scheduled_ = false;
  while (!disposals_.empty()) {
    auto slot = std::move(disposals_.front());
    disposals_.erase(disposals_.begin());
    delete slot->page.data();
    locator_->disposeRoute(slot->route.id);
  }
}

}  // namespace core
