/*
 * Answers the app's Store calls by asking StoreServices and turning whatever comes back, failures
 * included, into a reply map. HandleMethodCall picks the query; the update check and the queue
 * query go through RunStoreWorker, which computes on a detached thread and posts the reply to the
 * window thread, while the other calls are answered directly. An install request leaves its
 * operation in record_, which the Store's handlers update and the queue query later merges into
 * its reply. Package-updating events take a separate path: subscription, window thread, then
 * sink_.
 */
#include "store/store_update_channel.h"

#include <string>
#include <system_error>
#include <thread>

#include "basedeps/main_thread_runner.h"
#include "engine/method_result.h"

namespace runner::store {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;

std::string VersionText(const PackageVersion& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.build) + "." +
         std::to_string(v.revision);
}

}  // namespace

StoreUpdateChannel::StoreUpdateChannel(engine::BinaryMessenger* messenger, StoreServices& services)
    : services_(services),
      method_channel_(std::make_unique<engine::MethodChannel>(messenger, kStoreUpdateChannel)),
      event_channel_(std::make_unique<engine::EventChannel>(messenger, kStoreUpdateEventChannel)) {
  // The handlers registered here and below capture this, so the object must stay alive and at one
  // address while the channels can call them.
  method_channel_->SetMethodCallHandler(
      [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
        HandleMethodCall(call, std::move(result));
      });
  event_channel_->SetStreamHandler(std::make_unique<engine::StreamHandlerFunctions>(
      [this](const EncodableValue*, std::unique_ptr<engine::EventSink> sink)
          -> std::unique_ptr<engine::StreamHandlerError> {
        // The sink goes in before the subscription, so an event that follows at once already has a
        // receiver. The result of the start is dropped: without package identity the stream still
        // opens, it just carries no events.
        sink_.Replace(std::move(sink));
        (void)StartPackageUpdateListener();
        return nullptr;
      },
      [this](const EncodableValue*) -> std::unique_ptr<engine::StreamHandlerError> {
        // Only the sink goes; the Store subscription stays. Events that arrive meanwhile are
        // dropped, and a later listen puts in a new sink without subscribing again.
        sink_.Clear();
        return nullptr;
      }));
}

void StoreUpdateChannel::HandleMethodCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
  const std::string& method = call.method_name();
  if (method == "checkForUpdates") {
    // The Store call behind this blocks until it is answered, so it runs on a worker and the
    // calling thread stays free.
    RunStoreWorker(std::move(result), [this] { return CheckForStoreUpdates(); });
  } else if (method == "isPackaged") {
    result->Success(EncodableValue(IsPackagedApp()));
  } else if (method == "getCurrentPackageStoreQueue") {
    RunStoreWorker(std::move(result), [this] { return GetCurrentPackageStoreQueue(); });
  } else if (method == "getCurrentPackageIdentity") {
    result->Success(GetCurrentPackageIdentity());
  } else if (method == "requestDownloadAndInstallUpdates") {
    result->Success(RequestDownloadAndInstallStoreUpdates());
  } else if (method == "startPackageUpdateListener") {
    result->Success(EncodableValue(StartPackageUpdateListener()));
  } else {
    result->NotImplemented();
  }
}

void StoreUpdateChannel::RunStoreWorker(std::unique_ptr<engine::MethodResult> result,
                                        std::function<EncodableValue()> job) {
  // Shared, so that the reply can travel in a copyable task.
  auto reply = std::shared_ptr<engine::MethodResult>(std::move(result));
  try {
    // The thread gets copies of reply and job, so both are still usable in the catch branch when
    // no thread could be started. An exception that left job on the worker would end the process;
    // the jobs therefore turn Store failures into error fields themselves.
    std::thread([reply, job] {
      EncodableValue value = job();
      // The value is moved into the task because the worker's own copy is gone once the thread
      // ends.
      PostToMainThread([reply, value = std::move(value)] { reply->Success(value); });
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: answer on the window thread rather than never.
    reply->Success(job());
  }
}

bool StoreUpdateChannel::IsPackagedApp() { return !services_.QueryPackageFamilyName().empty(); }

EncodableValue StoreUpdateChannel::CheckForStoreUpdates() {
  if (!IsPackagedApp()) return MakeCheckResult(false, false, 0, NotPackagedError());
  std::size_t count = 0;
  const ErrorFields error = CaptureStoreError([&] { count = services_.GetAppAndOptionalStorePackageUpdates().size(); });
  // CaptureStoreError sets a code for each failure it catches, so testing errorCode is enough. The
  // reply keeps supported true: the app is packaged, the query just failed.
  if (!error.errorCode.empty()) return MakeCheckResult(true, false, 0, error);
  return MakeCheckResult(true, count > 0, static_cast<int32_t>(count), {});
}

EncodableValue StoreUpdateChannel::GetCurrentPackageIdentity() {
  if (!IsPackagedApp()) return MakeIdentityResult(false, "", "", "", NotPackagedError());
  PackageIdentity identity;
  const ErrorFields error = CaptureStoreError([&] { identity = services_.CurrentPackage(); });
  if (!error.errorCode.empty()) return MakeIdentityResult(true, "", "", "", error);
  return MakeIdentityResult(true, identity.familyName, identity.fullName, VersionText(identity.version), {});
}

EncodableValue StoreUpdateChannel::RequestDownloadAndInstallStoreUpdates() {
  if (!IsPackagedApp()) return MakeInstallResult(false, false, false, "", NotPackagedError());
  // Set inside the job because an empty offer is not an error: the reply is accepted false with
  // state "noUpdates" and empty error fields.
  bool none_offered = false;
  const ErrorFields error = CaptureStoreError([&] {
    const std::vector<OfferedUpdate> updates = services_.GetAppAndOptionalStorePackageUpdates();
    if (updates.empty()) {
      none_offered = true;
      return;
    }
    std::shared_ptr<StoreUpdateOperation> operation = services_.RequestDownloadAndInstall(updates);
    // The record has to be started before the handlers are set, because they carry its generation
    // and would otherwise have nothing valid to report against. When the request itself throws,
    // this is not reached and the earlier record stays as it was.
    const std::uint64_t generation = record_.Begin(operation);
    // The handlers hold the operation weakly: it holds them.
    std::weak_ptr<StoreUpdateOperation> weak = operation;
    operation->SetProgressHandler(
        [this, generation](const PackageUpdateStatus& status) { record_.OnProgress(generation, status); });
    operation->SetCompletedHandler([this, generation, weak](int status) {
      // If the operation is already gone, a newer request has taken its place and the completion
      // is dropped. While it runs, held keeps the operation alive even after the record lets go of
      // it.
      if (auto held = weak.lock()) record_.OnCompleted(generation, *held, status, services_.QueryPackageFamilyName());
    });
  });
  if (!error.errorCode.empty()) return MakeInstallResult(true, false, false, "", error);
  if (none_offered) return MakeInstallResult(true, false, false, "noUpdates", {});
  // Accepted means that the request was started, not that it finished; later progress is read
  // through the queue query.
  return MakeInstallResult(true, true, false, "pending", {});
}

EncodableValue StoreUpdateChannel::GetCurrentPackageStoreQueue() {
  const std::string family = services_.QueryPackageFamilyName();
  if (family.empty()) {
    QueueFields fields;
    fields.error = NotPackagedError();
    return MakeQueueResult(fields);
  }
  QueueFields fields;
  fields.supported = true;
  bool item_found = false;
  const ErrorFields error = CaptureStoreError([&] {
    for (const StoreQueueItem& item : services_.GetAssociatedStoreQueueItems()) {
      // The queue may hold items of other packages; the first one of this package decides and the
      // loop stops there.
      if (item.packageFamilyName != family) continue;
      item_found = true;
      const int state = item.installState;
      const int extended = item.extendedState;
      // An item paused for a recommended Wi-Fi connection (state 4, extended 12) counts as
      // updating but does not block. One that is ready to install (extended 14) does both,
      // whatever its state number.
      fields.updating = state == kQueueActive || state == kQueuePaused || extended == kExtendedPausedPackagesInUse ||
                        extended == kExtendedPausedReadyToInstall;
      fields.blockingInstall = extended == kExtendedActiveRestoringData || extended == kExtendedActiveInstalling ||
                               extended == kExtendedPausedPackagesInUse || extended == kExtendedPausedReadyToInstall;
      fields.state = StoreQueueItemStateName(state);
      fields.extendedState = StoreQueueItemExtendedStateName(extended);
      break;
    }
  });
  if (!error.errorCode.empty()) {
    // Starts from fresh fields so that nothing the loop had already filled in reaches a failed
    // reply.
    QueueFields failed;
    failed.supported = true;
    failed.error = error;
    return MakeQueueResult(failed);
  }
  // Taken as one copy, so the fields below belong together even if a Store report arrives
  // meanwhile.
  const StoreUpdateOperationState::Snapshot record = record_.Read();
  if (!item_found) {
    // No queue item and no request so far: the reply says supported, not updating, with an empty
    // state and progress -1.
    if (!record.operationStored && record.operationStatus.empty()) return MakeQueueResult(fields);
    // Without a queue item the recorded request speaks for itself: updating while its operation is
    // stored, and afterwards its last progress, final status and error.
    fields.updating = record.operationStored;
    fields.state = "operation";
    if (!record.operationStored) fields.error = record.error;
  } else {
    fields.error = record.error;
  }
  fields.progress = record.progress;
  fields.packageProgress = record.packageProgress;
  fields.updateState = record.updateState;
  fields.operationStatus = record.operationStatus;
  return MakeQueueResult(fields);
}

bool StoreUpdateChannel::StartPackageUpdateListener() {
  if (!IsPackagedApp()) return false;
  // Tested before subscribing, so repeated calls do not add a second handler and double the
  // events. The flag is set only after success, which lets a failed start be tried again.
  if (listener_started_) return true;
  const ErrorFields error = CaptureStoreError([this] {
    // The notification may come on another thread, so it is posted to the window thread before
    // sink_ is used.
    services_.SubscribePackageUpdating(
        [this](double progress) { PostToMainThread([this, progress] { SendPackageUpdatingEvent(progress); }); });
  });
  if (!error.errorCode.empty()) return false;
  listener_started_ = true;
  return true;
}

void StoreUpdateChannel::SendPackageUpdatingEvent(double progress) {
  (void)sink_.SendSuccess(EncodableValue(EncodableMap{{EncodableValue("event"), EncodableValue("packageUpdating")},
                                                       {EncodableValue("progress"), EncodableValue(progress)}}));
}

}  // namespace runner::store
