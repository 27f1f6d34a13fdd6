// The device layer's event bus: an event fired reaches every current subscriber of
// its type on a later turn of the event loop, never inside fire(). One bus per app
// session: `uiEventBus()` is the instance registered in the session's locator, so
// ending the session (its locator entries deleted) ends the bus and every
// subscription on it. Every subscription ends with its owner: a QObject, or the
// `core::Subscription` handle returned. UI thread only.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "core/subscription.h"

namespace device {

// The NVR's channel list should be read again.
struct EventRefreshNvrChns {
  std::string deviceId;
};
// The NVR's entry should be refreshed from its last heartbeat information.
struct EventRefreshNvr {
  std::string deviceId;
  std::string heartbeat;  // the heartbeat reply's JSON text
};

class DeviceEventBus : public QObject {
 public:
  static constexpr const char* kTypeName = "DeviceEventBus";

  DeviceEventBus() = default;
  ~DeviceEventBus() override;

  // The subscription ends when `owner` is destroyed.
  template <typename Event>
  void subscribe(QObject* owner, std::function<void(const Event&)> handler) {
    streamOf<Event>().listen(owner, std::move(handler));
  }
  // The subscription ends when the returned handle goes.
  template <typename Event>
  [[nodiscard]] core::Subscription subscribe(std::function<void(const Event&)> handler) {
    return streamOf<Event>().listen(std::move(handler));
  }

  template <typename Event>
  void fire(Event event) {
    auto shared = std::make_shared<const Event>(std::move(event));
    // Queued on the bus itself: a bus destroyed first drops the delivery.
    QMetaObject::invokeMethod(this, [this, shared] { streamOf<Event>().notify(*shared); }, Qt::QueuedConnection);
  }

  template <typename Event>
  size_t subscriberCount() {
    return streamOf<Event>().listenerCount();
  }

 private:
  struct StreamBase {
    virtual ~StreamBase() = default;
  };
  template <typename Event>
  struct Stream : StreamBase {
    core::Subscribers<Event> subscribers;
  };

  template <typename Event>
  core::Subscribers<Event>& streamOf() {
    auto& slot = streams_[std::type_index(typeid(Event))];
    if (!slot) slot = std::make_unique<Stream<Event>>();
    return static_cast<Stream<Event>&>(*slot).subscribers;
  }

  std::unordered_map<std::type_index, std::unique_ptr<StreamBase>> streams_;
};

// The bus of the current app session (the global locator's "DeviceEventBus" entry,
// made on first use), under the name the device code uses.
DeviceEventBus& uiEventBus();

}  // namespace device
