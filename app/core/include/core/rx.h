// Reactive values: a value (`value()`) plus its change stream. Every listener ends
// with its owner: either a QObject (the listener is dropped when it is destroyed) or
// the `Subscription` handle `listen` returns. Pages and controllers never see calls
// after they are gone. UI thread only.
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "core/subscription.h"

namespace core {

// Common listener bookkeeping of Rx, RxList and RxMap: the change stream of the
// value. `listen(owner, callback)` ends with the owner; `listen(callback)` returns the
// handle that ends it.
template <typename Value>
using RxListeners = Subscribers<Value>;

template <typename T>
class Rx : public RxListeners<T> {
 public:
  Rx() = default;
  explicit Rx(T initial) : value_(std::move(initial)) {}
  Rx(const Rx&) = delete;
  Rx& operator=(const Rx&) = delete;

  const T& value() const { return value_; }
  const T& operator()() const { return value_; }

  // Notifies only when the value changed.
  void set(T value) {
    if constexpr (requires(const T& a, const T& b) { a == b; }) {
      if (value_ == value) return;
    }
    value_ = std::move(value);
    this->notify(value_);
  }
  // Changes the value in place and notifies.
  template <typename F>
  void update(F&& change) {
    change(value_);
    this->notify(value_);
  }
  void refresh() { this->notify(value_); }

 private:
  using RxListeners<T>::notify;
  T value_{};
};

template <typename T>
class RxList : public RxListeners<std::vector<T>> {
 public:
  const std::vector<T>& value() const { return items_; }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const T& operator[](size_t i) const { return items_[i]; }

  void assign(std::vector<T> items) {
    items_ = std::move(items);
    this->notify(items_);
  }
  void add(T item) {
    items_.push_back(std::move(item));
    this->notify(items_);
  }
  void removeAt(size_t i) {
    if (i >= items_.size()) return;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    this->notify(items_);
  }
  void clear() {
    if (items_.empty()) return;
    items_.clear();
    this->notify(items_);
  }
  template <typename F>
  void update(F&& change) {
    change(items_);
    this->notify(items_);
  }
  void refresh() { this->notify(items_); }

 private:
  using RxListeners<std::vector<T>>::notify;
  std::vector<T> items_;
};

template <typename K, typename V>
class RxMap : public RxListeners<std::map<K, V>> {
 public:
  const std::map<K, V>& value() const { return map_; }
  size_t size() const { return map_.size(); }
  bool contains(const K& key) const { return map_.count(key) != 0; }
  const V* find(const K& key) const {
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
  }

  void put(K key, V value) {
    map_[std::move(key)] = std::move(value);
    this->notify(map_);
  }
  void remove(const K& key) {
    if (map_.erase(key) != 0) this->notify(map_);
  }
  void assign(std::map<K, V> map) {
    map_ = std::move(map);
    this->notify(map_);
  }
  void clear() {
    if (map_.empty()) return;
    map_.clear();
    this->notify(map_);
  }
  template <typename F>
  void update(F&& change) {
    change(map_);
    this->notify(map_);
  }

 private:
  using RxListeners<std::map<K, V>>::notify;
  std::map<K, V> map_;
};

}  // namespace core
