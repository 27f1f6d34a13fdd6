// Reactive values: a value plus listeners bound to a context object. A listener is
// dropped when its context QObject is destroyed, so pages and controllers never see
// calls after they are gone. UI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace core {

// Common listener bookkeeping of Rx, RxList and RxMap.
template <typename Value>
class RxListeners {
 public:
  using Callback = std::function<void(const Value&)>;

  // Returns an id for unlisten. A null context means "until unlisten".
  int listen(QObject* context, Callback callback) {
    const int id = next_id_++;
    entries_.push_back({id, QPointer<QObject>(context), context != nullptr, std::move(callback)});
    return id;
  }
  void unlisten(int id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
  }
  size_t listenerCount() const { return entries_.size(); }

 protected:
  void notify(const Value& value) {
    // Copy: a callback may add or remove listeners.
    const auto entries = entries_;
    for (const auto& entry : entries) {
      if (entry.bound && entry.context.isNull()) continue;
      entry.callback(value);
    }
    std::erase_if(entries_, [](const Entry& e) { return e.bound && e.context.isNull(); });
  }

 private:
  struct Entry {
    int id;
    QPointer<QObject> context;
    bool bound;
    Callback callback;
  };
  std::vector<Entry> entries_;
  int next_id_ = 1;
};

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
  std::map<K, V> map_;
};

}  // namespace core
