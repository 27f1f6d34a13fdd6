// Typed listeners of a device session. A listener's kind is its full signature: a
// notification of kind void(A, B) reaches only listeners of exactly that kind. Two
// listeners are equal when they are the same method bound to the same object, so a
// removal made with a fresh binding of that method removes the earlier entry; a
// listener made from a plain function is equal only to its own copies.
//
// Every listener has an owner QObject: the bound object, or the owner given with a
// function. A registration ends when its owner is destroyed: the listener is never
// called afterwards and leaves the registry.
#pragma once

#include <QObject>
#include <QPointer>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>

namespace device {

class ListenerIdentity {
 public:
  // A fresh identity, equal only to its copies.
  static ListenerIdentity unique();

  template <typename Object, typename Method>
  static ListenerIdentity of(const Object* object, Method method) {
    static_assert(sizeof(Method) <= kMethodBytes, "member pointer larger than expected");
    ListenerIdentity identity;
    identity.object_ = object;
    identity.type_ = std::type_index(typeid(Object));
    std::memcpy(identity.method_.data(), &method, sizeof(Method));
    return identity;
  }

  bool operator==(const ListenerIdentity& other) const {
    return object_ == other.object_ && type_ == other.type_ && method_ == other.method_ && serial_ == other.serial_;
  }

 private:
  static constexpr size_t kMethodBytes = 2 * sizeof(void*);
  const void* object_ = nullptr;
  std::type_index type_ = std::type_index(typeid(void));
  std::array<unsigned char, kMethodBytes> method_{};
  uint64_t serial_ = 0;
};

template <typename... Args>
class Listener {
 public:
  using Kind = void(Args...);
  using Function = std::function<void(Args...)>;

  // `method` of `object`; the registration ends when the object is destroyed.
  template <typename Object>
  static Listener bind(Object* object, void (Object::*method)(Args...)) {
    static_assert(std::is_base_of_v<QObject, Object>, "a bound listener's object must be a QObject");
    return Listener([object, method](Args... args) { (object->*method)(std::forward<Args>(args)...); },
                    ListenerIdentity::of(object, method), object);
  }
  // A function whose registration ends when `owner` is destroyed.
  static Listener function(QObject* owner, Function function) {
    return Listener(std::move(function), ListenerIdentity::unique(), owner);
  }

  // Calls the listener unless its owner is gone.
  void operator()(Args... args) const {
    if (alive()) function_(std::forward<Args>(args)...);
  }
  bool alive() const { return !owner_.isNull(); }
  QObject* owner() const { return owner_.data(); }
  const ListenerIdentity& identity() const { return identity_; }
  static std::type_index kind() { return std::type_index(typeid(Kind)); }

 private:
  Listener(Function function, ListenerIdentity identity, QObject* owner)
      : function_(std::move(function)), identity_(std::move(identity)), owner_(owner) {}

  Function function_;
  ListenerIdentity identity_;
  QPointer<QObject> owner_;
};

}  // namespace device
