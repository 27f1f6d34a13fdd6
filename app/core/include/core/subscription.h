// The one way to hear about changes: a list of subscribers where every entry ends
// with its owner. A subscriber is either bound to an owner QObject (it ends when the
// owner is destroyed) or held by a `Subscription` handle (it ends when the handle is
// dropped or cancelled). A subscriber that has ended is never called again, even
// when it ends during a notification. UI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace core {

// Move-only handle of one subscription; destroying it ends the subscription. Safe to
// outlive the thing subscribed to.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      cancel();
      cancel_ = std::exchange(other.cancel_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { cancel(); }

  // Ends the subscription now; safe to repeat.
  void cancel() {
    if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
  }
  bool active() const { return static_cast<bool>(cancel_); }

 private:
  std::function<void()> cancel_;
};

template <typename... Args>
class Subscribers {
 public:
  using Callback = std::function<void(const Args&...)>;

  Subscribers() = default;
  // Subscribers listen to one object: a copy starts with none, assignment keeps the
  // target's own, and a move construction takes them along (their handles stay
  // valid) and leaves none behind.
  Subscribers(const Subscribers&) {}
  Subscribers& operator=(const Subscribers&) { return *this; }
  Subscribers(Subscribers&& other) noexcept : state_(std::exchange(other.state_, std::make_shared<State>())) {}
  Subscribers& operator=(Subscribers&&) noexcept { return *this; }
  // Ends every subscription; handles still held become no-ops.
  ~Subscribers() { endAll(); }

  // Ends when `owner` is destroyed. A null owner is a programming error: nothing is added.
  void listen(QObject* owner, Callback callback) {
    Q_ASSERT(owner != nullptr);
    if (owner == nullptr) return;
    add(owner, std::move(callback));
  }
  // Ends when the returned handle goes.
  Subscription listen(Callback callback) {
    const auto entry = add(nullptr, std::move(callback));
    return Subscription([weak = std::weak_ptr<State>(state_), entry = std::weak_ptr<Entry>(entry)] {
      auto ended = entry.lock();
      if (!ended) return;
      ended->ended = true;  // also where moveFirstTo took it
      if (auto state = weak.lock()) std::erase(state->entries, ended);
    });
  }

  // Moves the earliest live subscriber to the end of `target`, which calls it from
  // then on; this list no longer does. Its end goes with it: its owner or its handle
  // ends it in `target`, also once this list is gone. Nothing happens when there is
  // no live subscriber.
  void moveFirstTo(Subscribers& target) {
    if (&target == this) return;
    auto& entries = state_->entries;
    const auto first = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e->live(); });
    if (first == entries.end()) return;
    std::shared_ptr<Entry> entry = *first;
    entries.erase(first);
    std::erase_if(target.state_->entries, [](const std::shared_ptr<Entry>& e) { return !e->live(); });
    target.state_->entries.push_back(std::move(entry));
  }

  size_t listenerCount() const {
    size_t count = 0;
    for (const auto& entry : state_->entries) count += entry->live() ? 1 : 0;
    return count;
  }

  // Calls every live subscriber in subscription order. Subscribers added by a callback
  // wait for the next notification; subscribers ended by a callback are not called.
  void notify(const Args&... args) {
    const auto state = state_;  // a callback may destroy the owner of this list
    const auto entries = state->entries;
    for (const auto& entry : entries) {
      if (entry->live()) entry->callback(args...);
    }
    std::erase_if(state->entries, [](const std::shared_ptr<Entry>& e) { return !e->live(); });
  }

 private:
  struct Entry {
    QPointer<QObject> owner;
    bool bound = false;
    bool ended = false;
    Callback callback;
    bool live() const { return !ended && (!bound || !owner.isNull()); }
  };
  struct State {
    std::vector<std::shared_ptr<Entry>> entries;
  };

  void endAll() {
    for (const auto& entry : state_->entries) entry->ended = true;
    state_->entries.clear();
  }

  std::shared_ptr<Entry> add(QObject* owner, Callback callback) {
    std::erase_if(state_->entries, [](const std::shared_ptr<Entry>& e) { return !e->live(); });
    auto entry = std::make_shared<Entry>(Entry{QPointer<QObject>(owner), owner != nullptr, false, std::move(callback)});
    state_->entries.push_back(entry);
    return entry;
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace core
