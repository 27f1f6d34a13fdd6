// Typed listeners of a device session. A listener's kind is its full signature: a
// notification of kind void(A, B) reaches only listeners of exactly that kind. Two
// listeners are equal when they are the same method bound to the same object, so a
// removal made with a fresh binding of that method removes the earlier entry; a
// listener made from a plain function is equal only to its own copies.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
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

  // `method` of `object`; the object must outlive the listener's registration.
  template <typename Object>
  static Listener bind(Object* object, void (Object::*method)(Args...)) {
    return Listener([object, method](Args... args) { (object->*method)(std::forward<Args>(args)...); },
                    ListenerIdentity::of(object, method));
  }
  static Listener function(Function function) { return Listener(std::move(function), ListenerIdentity::unique()); }

  void operator()(Args... args) const { function_(std::forward<Args>(args)...); }
  const ListenerIdentity& identity() const { return identity_; }
  static std::type_index kind() { return std::type_index(typeid(Kind)); }

 private:
  Listener(Function function, ListenerIdentity identity)
      : function_(std::move(function)), identity_(std::move(identity)) {}

  Function function_;
  ListenerIdentity identity_;
};

}  // namespace device
