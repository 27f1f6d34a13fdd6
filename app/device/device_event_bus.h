// The device layer's process-wide event bus: an event fired reaches every current
// subscriber of its type on a later turn of the event loop, never inside fire().
// UI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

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

class DeviceEventBus {
 public:
  static DeviceEventBus& instance();

  // The subscription ends when `context` is destroyed.
  template <typename Event>
  void subscribe(QObject* context, std::function<void(const Event&)> handler) {
    add(std::type_index(typeid(Event)), context, [handler = std::move(handler)](const void* event) {
      handler(*static_cast<const Event*>(event));
    });
  }

  template <typename Event>
  void fire(Event event) {
    post(std::type_index(typeid(Event)), std::make_shared<Event>(std::move(event)));
  }

 private:
  struct Subscriber {
    QPointer<QObject> context;
    std::function<void(const void*)> handler;
  };
  void add(std::type_index type, QObject* context, std::function<void(const void*)> handler);
  void post(std::type_index type, std::shared_ptr<const void> event);

  std::unordered_map<std::type_index, std::vector<Subscriber>> _subscribers;
};

// The bus under the name the device code uses.
inline DeviceEventBus& uiEventBus() { return DeviceEventBus::instance(); }

}  // namespace device
