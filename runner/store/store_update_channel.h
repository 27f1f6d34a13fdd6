// The Store update channels: the method channel "app_store_update" (identity, update
// check, download-and-install request, queue status, listener start) and the event
// channel "app_store_update_events" (package-updating events), over a StoreServices.
// Lives until the process ends: detached workers and the Store's handlers use it.
#pragma once

#include <functional>
#include <memory>

#include "engine/binary_messenger.h"
#include "engine/encodable_value.h"
#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "event_sink_holder.h"
#include "store/store_services.h"
#include "store/store_update_operation_state.h"

namespace runner::store {

inline constexpr const char* kStoreUpdateChannel = "app_store_update";
inline constexpr const char* kStoreUpdateEventChannel = "app_store_update_events";

class StoreUpdateChannel {
 public:
  StoreUpdateChannel(engine::BinaryMessenger* messenger, StoreServices& services);
  StoreUpdateChannel(const StoreUpdateChannel&) = delete;
  StoreUpdateChannel& operator=(const StoreUpdateChannel&) = delete;

  bool IsPackagedApp();
  engine::EncodableValue CheckForStoreUpdates();
  engine::EncodableValue GetCurrentPackageIdentity();
  engine::EncodableValue RequestDownloadAndInstallStoreUpdates();
  engine::EncodableValue GetCurrentPackageStoreQueue();
  // Registers the package-updating handler once per process; true when registered.
  bool StartPackageUpdateListener();
  // Window thread: the event to the listener, dropped when no one listens.
  void SendPackageUpdatingEvent(double progress);

 private:
  void HandleMethodCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);
  // Runs `job` on a detached thread of its own; the reply is sent on the window thread.
  static void RunStoreWorker(std::unique_ptr<engine::MethodResult> result,
                             std::function<engine::EncodableValue()> job);

  StoreServices& services_;
  StoreUpdateOperationState record_;
  EventSinkHolder sink_;
  bool listener_started_ = false;  // window thread only
  std::unique_ptr<engine::MethodChannel> method_channel_;
  std::unique_ptr<engine::EventChannel> event_channel_;
};

}  // namespace runner::store
