// The base of every device session: identity, the typed listener registry and the
// device folder.
//
// Listener operations never act at once: each is queued and the queue is worked
// off one event per turn of the event loop, in the order they were issued. So a
// listener added just before a notification receives it, and a notification issued
// just before a removal still reaches the listener. A registration ends when the
// listener's owner is destroyed (listener.h). UI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include "device/listener.h"

namespace device {

class BasisDevice : public QObject {
 public:
  BasisDevice(std::string id, std::string name, std::string model, std::string version);
  ~BasisDevice() override;

  std::string id;
  std::string name;
  std::string model;  // "NVR" for a recorder
  std::string version;

  template <typename... Args>
  void addListener(Listener<Args...> listener) {
    QPointer<QObject> owner(listener.owner());
    enqueue(AddListenEvent{Entry{Listener<Args...>::kind(), listener.identity(), std::move(owner),
                                 std::make_shared<Listener<Args...>>(std::move(listener))}});
  }

  template <typename... Args>
  void removeListener(const Listener<Args...>& listener) {
    enqueue(RemoveListenEvent{Listener<Args...>::kind(), listener.identity()});
  }

  // Queues a notification: `callback` is called with each listener of exactly this
  // kind whose owner lives, in registration order, and calls it with the
  // announcement's arguments.
  template <typename... Args>
  void notifyListeners(std::type_identity_t<std::function<void(const Listener<Args...>&)>> callback) {
    enqueue(ActionListenEvent{Listener<Args...>::kind(), [callback = std::move(callback)](const void* listener) {
                                callback(*static_cast<const Listener<Args...>*>(listener));
                              }});
  }

  // Closes the queue and empties the registry; later operations are ignored.
  void cleanListener();
  bool listenersClosed() const { return _closed; }
  // Registrations whose owner lives.
  size_t listenerCount() const;

  // The folder named by the device id inside the documents root, created with its
  // parents when missing. None when the id cannot be a folder name or the folder
  // cannot be made.
  std::optional<std::filesystem::path> getDeviceDirectory() const;

  // The documents root of all device folders (the app sets it at start); answers the
  // root set before (empty: the default under the app data folder).
  static std::filesystem::path setDocumentsRoot(std::filesystem::path root);
  static std::filesystem::path documentsRoot();

 private:
  struct Entry {
    std::type_index kind;
    ListenerIdentity identity;
    QPointer<QObject> owner;
    std::shared_ptr<const void> listener;
    bool alive() const { return !owner.isNull(); }
  };
  struct AddListenEvent {
    Entry entry;
  };
  struct RemoveListenEvent {
    std::type_index kind;
    ListenerIdentity identity;
  };
  struct ActionListenEvent {
    std::type_index kind;
    std::function<void(const void* listener)> callback;
  };
  using ListenEvent = std::variant<AddListenEvent, RemoveListenEvent, ActionListenEvent>;

  void enqueue(ListenEvent event);
  void processNext();
  void process(AddListenEvent& event);
  void process(RemoveListenEvent& event);
  void process(ActionListenEvent& event);
  void dropEnded();

  std::vector<Entry> _listeners;
  std::deque<ListenEvent> events_;
  bool _closed = false;
};

// True for ids usable as one folder name: 1 to 64 letters, digits, "_", "-", "."
// and not "." or "..".
bool isSafeDeviceId(const std::string& id);

}  // namespace device
