/*
 * Keeps shared instances under string keys, either handed over ready or built by a stored factory
 * on the first lookup. Each entry remembers the route that was current when it was registered and
 * when its instance was made, and an order number that grows with every registration and creation.
 * Deleting a key, disposing a route and resetting all end in one release step, which updates the
 * map before it calls the controller's onClose. Callbacks and factories may therefore call back
 * into the locator.
 */
#include "core/service_locator.h"

#include <algorithm>

namespace core {

Locator::~Locator() { reset(); }

Locator& Locator::global() {
  static Locator locator;
  return locator;
}

RouteId Locator::newRouteId() {
  static RouteId next = 1;
  return next++;
}

void* Locator::putErased(const std::string& key, TypeId type, Erased erased, bool permanent) {
  if (auto it = entries_.find(key); it != entries_.end()) {
    if (it->second.permanent) {
      if (it->second.type != type) throw LocatorError("locator: \"" + key + "\" is registered with another type");
      // A permanent entry wins over a later put: the caller gets the registered instance, and the
      // one passed in is not stored.
      return it->second.instance ? it->second.instance.get() : findErased(key, type, true);
    }
    release(it, true);
  }
  Entry entry;
  entry.type = type;
  entry.instance = std::move(erased.instance);
  entry.controller = erased.controller;
  entry.permanent = permanent;
  entry.registered_in = current_route_;
  entry.created_in = current_route_;
  entry.order = next_order_++;
  // Both pointers are taken before the move, and onInit runs last, so it can already find its own
  // key.
  void* instance = entry.instance.get();
  Controller* controller = entry.controller;
  entries_.emplace(key, std::move(entry));
  if (controller) controller->onInit();
  return instance;
}

bool Locator::lazyPutErased(const std::string& key, TypeId type, std::function<Erased()> factory) {
  if (entries_.count(key) != 0) return false;
  Entry entry;
  entry.type = type;
  entry.factory = std::move(factory);
  entry.registered_in = current_route_;
  entry.order = next_order_++;
  entries_.emplace(key, std::move(entry));
  return true;
}

void* Locator::findErased(const std::string& key, TypeId type, bool required) {
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    if (!required) return nullptr;
    throw LocatorError("locator: \"" + key + "\" not found; register it with put or lazyPut first");
  }
  if (it->second.type != type) {
    if (!required) return nullptr;
    throw LocatorError("locator: \"" + key + "\" is registered with another type");
  }
  if (it->second.instance) return it->second.instance.get();
  // The flag is set only while the factory runs, so a factory that asks for its own key, directly
  // or through others, throws instead of recursing without end.
  if (it->second.creating) throw LocatorError("locator: \"" + key + "\" depends on itself");

  it->second.creating = true;
  Erased created;
  try {
    created = it->second.factory();
  } catch (...) {
    if (auto again = entries_.find(key); again != entries_.end()) again->second.creating = false;
    throw;
  }
  // The factory may have registered or deleted other keys: look the entry up again.
  it = entries_.find(key);
  if (it == entries_.end()) throw LocatorError("locator: \"" + key + "\" was deleted while being created");
  Entry& entry = it->second;
  entry.creating = false;
  if (!created.instance) throw LocatorError("locator: the factory of \"" + key + "\" made nothing");
  entry.instance = std::move(created.instance);
  entry.controller = created.controller;
  entry.created_in = current_route_;
  // Creation renews the order. If the factory puts a dependency with order 5, this entry gets 6
  // and is closed before the dependency it uses.
  entry.order = next_order_++;
  void* instance = entry.instance.get();
  if (entry.controller) entry.controller->onInit();
  return instance;
}

bool Locator::hasInstance(const std::string& key) const {
  auto it = entries_.find(key);
  return it != entries_.end() && it->second.instance != nullptr;
}

bool Locator::holds(const std::string& key, const void* instance) const {
  auto it = entries_.find(key);
  return it != entries_.end() && it->second.instance != nullptr && it->second.instance.get() == instance;
}

void Locator::release(std::map<std::string, Entry>::iterator it, bool dropEntry) {
  // This local reference keeps the instance alive until onClose has returned, even when the entry
  // is erased.
  std::shared_ptr<void> instance = std::move(it->second.instance);
  Controller* controller = it->second.controller;
  it->second.instance.reset();
  it->second.controller = nullptr;
  it->second.created_in = kNoRoute;
  if (dropEntry) entries_.erase(it);
  // Closed after the entry changed, so that onClose may delete further keys.
  if (controller && !controller->closed_) {
    // Set before the call, so a nested release of the same controller cannot close it twice.
    controller->closed_ = true;
    controller->onClose();
  }
}

bool Locator::deleteByKey(const std::string& key, bool force) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return false;
  if (it->second.permanent && !force) return false;
  // Without force, a lazy entry loses only its instance and keeps its factory, so the next lookup
  // builds a new one. With force the whole entry goes, permanent or not.
  if (it->second.factory && !force) {
    if (!it->second.instance) return false;
    release(it, false);
    return true;
  }
  release(it, true);
  return true;
}

void Locator::disposeRoute(RouteId route) {
  if (route == kNoRoute) return;
  struct Doomed {
    std::string key;
    uint64_t order;
  };
  // Keys are collected first because onClose may change the map and invalidate iterators.
  std::vector<Doomed> doomed;
  for (const auto& [key, entry] : entries_) {
    if (entry.permanent) continue;
    if (entry.registered_in == route || (entry.instance && entry.created_in == route)) {
      doomed.push_back({key, entry.order});
    }
  }
  std::sort(doomed.begin(), doomed.end(), [](const Doomed& a, const Doomed& b) { return a.order > b.order; });
  for (const auto& d : doomed) {
    auto it = entries_.find(d.key);  // an earlier onClose may have deleted it
    if (it == entries_.end() || it->second.permanent) continue;
    if (it->second.registered_in == route) {
      release(it, true);
    } else if (it->second.instance && it->second.created_in == route) {
      // Registered under another route but built during this one: the factory stays for later
      // lookups.
      release(it, false);
    }
  }
}

void Locator::reset() {
  // Newest first, like a route.
  while (!entries_.empty()) {
    // Picked afresh each round, since onClose may have removed entries; permanent ones go too.
    auto newest = std::max_element(entries_.begin(), entries_.end(),
                                   [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
    release(newest, true);
  }
}

}  // namespace core
