// The service locator: instances registered by type name and tag, owned by the
// locator, optionally created lazily from a kept factory and bound to the route
// that was being built when they were registered or created. UI thread only.
//
// Keys: the registered type's stable name followed directly by the tag
// ("VolumeLogic" + "AppDeviceSettingState").
//
// Rules:
// - put(instance, tag, permanent): registers now; replaces an earlier non-permanent
//   registration of the key (that instance is closed and deleted); an existing
//   permanent registration stays and put returns it.
// - lazyPut(factory, tag): registers a factory; the instance is made by the first
//   find. The factory is kept: deleting the instance leaves the registration, and the
//   next find makes a new one. A lazyPut of a key that is already registered does
//   nothing.
// - find: the instance (made on first use); throws LocatorError when nothing is
//   registered under the key, since that is a programming error.
// - tryFind: the instance or null; never throws.
// - deleteInstance / deleteByKey: closes and deletes the instance; a kept factory
//   stays registered. A permanent registration is only deleted when forced; forcing
//   also drops a kept factory. Deleting a key that is not registered returns false.
// - Routes: while a route is built (RouteScope), every registration made and every
//   instance created is recorded against it. disposeRoute deletes those instances,
//   newest first; registrations made during the route go entirely, instances created
//   from an older factory go but the factory stays. Permanent ones are never touched.
// Instances deriving from core::Controller get onInit after they are stored and
// onClose before they are deleted. References registered with putRef are not owned
// and get no lifecycle calls.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "core/controller.h"
#include "core/type_name.h"

namespace core {

using RouteId = uint64_t;  // 0: no route
constexpr RouteId kNoRoute = 0;

class LocatorError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class Locator {
 public:
  Locator() = default;
  ~Locator();
  Locator(const Locator&) = delete;
  Locator& operator=(const Locator&) = delete;

  // The process-wide locator.
  static Locator& global();

  static std::string keyOf(const std::string& typeName, const std::string& tag) { return typeName + tag; }
  template <typename T>
  static std::string keyOf(const std::string& tag = {}) {
    return keyOf(typeName<T>(), tag);
  }

  template <typename T>
  T& put(std::shared_ptr<T> instance, const std::string& tag = {}, bool permanent = false) {
    return *static_cast<T*>(putErased(keyOf<T>(tag), typeId<T>(), erase(std::move(instance), true), permanent));
  }
  // Registers an instance owned elsewhere (for example a controller registering itself
  // under one of its bases). The locator never deletes it or calls its lifecycle.
  template <typename T>
  T& putRef(T& instance, const std::string& tag = {}) {
    return *static_cast<T*>(
        putErased(keyOf<T>(tag), typeId<T>(), {std::shared_ptr<void>(&instance, [](void*) {}), nullptr}, false));
  }
  template <typename T>
  bool lazyPut(std::function<std::shared_ptr<T>()> factory, const std::string& tag = {}) {
    return lazyPutErased(keyOf<T>(tag), typeId<T>(), [factory = std::move(factory)] { return erase(factory(), true); });
  }

  template <typename T>
  T& find(const std::string& tag = {}) {
    return *static_cast<T*>(findErased(keyOf<T>(tag), typeId<T>(), true));
  }
  template <typename T>
  T* tryFind(const std::string& tag = {}) noexcept {
    try {
      return static_cast<T*>(findErased(keyOf<T>(tag), typeId<T>(), false));
    } catch (...) {
      return nullptr;  // a failing factory counts as not registered
    }
  }

  template <typename T>
  bool isRegistered(const std::string& tag = {}) const {
    return isRegisteredKey(keyOf<T>(tag));
  }
  bool isRegisteredKey(const std::string& key) const { return entries_.count(key) != 0; }
  // True when the instance exists (a lazy registration not yet found has none).
  bool hasInstance(const std::string& key) const;
  // True when the key's instance is `instance` (the address it was registered with).
  bool holds(const std::string& key, const void* instance) const;

  template <typename T>
  bool deleteInstance(const std::string& tag = {}, bool force = false) {
    return deleteByKey(keyOf<T>(tag), force);
  }
  bool deleteByKey(const std::string& key, bool force = false);
  // Deletes everything, permanent entries included (process end, tests).
  void reset();

  // Route binding.
  static RouteId newRouteId();
  RouteId currentRoute() const { return current_route_; }
  void disposeRoute(RouteId route);

  class RouteScope {
   public:
    RouteScope(Locator& locator, RouteId route) : locator_(locator), previous_(locator.current_route_) {
      locator.current_route_ = route;
    }
    ~RouteScope() { locator_.current_route_ = previous_; }
    RouteScope(const RouteScope&) = delete;
    RouteScope& operator=(const RouteScope&) = delete;

   private:
    Locator& locator_;
    RouteId previous_;
  };

 private:
  struct Erased {
    std::shared_ptr<void> instance;
    Controller* controller;  // lifecycle of an owned instance, if it has one
  };
  using TypeId = const void*;
  struct Entry {
    TypeId type;
    std::shared_ptr<void> instance;
    Controller* controller = nullptr;
    std::function<Erased()> factory;
    bool permanent = false;
    bool creating = false;
    RouteId registered_in = kNoRoute;
    RouteId created_in = kNoRoute;
    uint64_t order = 0;  // of registration or creation, whichever came last
  };

  template <typename T>
  static TypeId typeId() {
    static const char id = 0;
    return &id;
  }
  template <typename T>
  static Erased erase(std::shared_ptr<T> instance, bool owned) {
    Controller* controller = nullptr;
    if (owned && instance) {
      if constexpr (std::is_base_of_v<Controller, T>) {
        controller = instance.get();
      } else if constexpr (std::is_polymorphic_v<T>) {
        controller = dynamic_cast<Controller*>(instance.get());
      }
    }
    return {std::shared_ptr<void>(instance, instance.get()), controller};
  }

  void* putErased(const std::string& key, TypeId type, Erased erased, bool permanent);
  bool lazyPutErased(const std::string& key, TypeId type, std::function<Erased()> factory);
  void* findErased(const std::string& key, TypeId type, bool required);
  // Takes the instance out of the entry (dropping the entry when `dropEntry`), then
  // closes and releases it.
  void release(std::map<std::string, Entry>::iterator it, bool dropEntry);

  std::map<std::string, Entry> entries_;
  RouteId current_route_ = kNoRoute;
  uint64_t next_order_ = 1;
};

// The registered instance of T under `tag` in the process-wide locator, or null.
template <typename T>
T* tryFind(const std::string& tag = {}) noexcept {
  return Locator::global().tryFind<T>(tag);
}

}  // namespace core
