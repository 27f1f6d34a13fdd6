#include "device/device_event_bus.h"

#include <QCoreApplication>
#include <algorithm>

namespace device {

DeviceEventBus& DeviceEventBus::instance() {
  static DeviceEventBus bus;
  return bus;
}

void DeviceEventBus::add(std::type_index type, QObject* context, std::function<void(const void*)> handler) {
  _subscribers[type].push_back(Subscriber{context, std::move(handler)});
}

void DeviceEventBus::post(std::type_index type, std::shared_ptr<const void> event) {
  auto* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(
      app,
      [this, type, event = std::move(event)] {
        auto found = _subscribers.find(type);
        if (found == _subscribers.end()) return;
        auto& list = found->second;
        list.erase(std::remove_if(list.begin(), list.end(), [](const Subscriber& s) { return !s.context; }),
                   list.end());
        // The subscribers at delivery time; a handler may subscribe further ones.
        const std::vector<Subscriber> current = list;
        for (const Subscriber& subscriber : current) {
          if (subscriber.context) subscriber.handler(event.get());
        }
      },
      Qt::QueuedConnection);
}

}  // namespace device
