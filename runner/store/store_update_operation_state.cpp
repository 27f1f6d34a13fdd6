/*
 * Begin hands out a generation, OnProgress and OnCompleted bring it back and write only while it
 * is still the current one, and Read copies the whole record out. All of them touch the record
 * under the same mutex. OnCompleted first works out the outcome in local variables and takes the
 * lock only to publish it.
 */
#include "store/store_update_operation_state.h"

namespace runner::store {

std::uint64_t StoreUpdateOperationState::Begin(std::shared_ptr<StoreUpdateOperation> operation) {
  std::lock_guard lock(mutex_);
  operation_ = std::move(operation);
  // Replaces the whole record, so progress, status and error of an earlier request cannot show
  // through in the new one.
  record_ = Snapshot{true, 0.0, 0.0, "pending", "running", {}};
  return ++generation_;
}

void StoreUpdateOperationState::OnProgress(std::uint64_t generation, const PackageUpdateStatus& status) {
  std::lock_guard lock(mutex_);
  if (generation != generation_) return;
  record_.progress = status.totalDownloadProgress;
  record_.packageProgress = status.packageDownloadProgress;
  record_.updateState = StorePackageUpdateStateName(status.packageUpdateState);
}

void StoreUpdateOperationState::OnCompleted(std::uint64_t generation, StoreUpdateOperation& operation, int status,
                                            const std::string& familyName) {
  std::string operationStatus = AsyncStatusName(status);
  // Empty text and -1 mean "nothing to report"; the writes at the end skip them and keep what the
  // progress reports last recorded.
  std::string updateState;
  ErrorFields error;
  double progress = -1.0;
  double packageProgress = -1.0;
  // GetResults may throw, and this runs before the lock is taken so that a slow Store call does
  // not hold up Read.
  const ErrorFields failure = CaptureStoreError([&] {
    switch (static_cast<AsyncStatus>(status)) {
      case AsyncStatus::canceled:
        updateState = "canceled";
        error.errorCode = "CANCELED";
        break;
      case AsyncStatus::error:
        updateState = "otherError";
        error = {FormatHResult(operation.ErrorCode()), "Store update async operation failed."};
        break;
      case AsyncStatus::completed: {
        const PackageUpdateResult result = operation.GetResults();
        // The overall state is the fallback; a status entry for this package replaces it and
        // brings the progress figures.
        updateState = StorePackageUpdateStateName(result.overallState);
        for (const PackageUpdateStatus& package : result.statuses) {
          if (package.packageFamilyName != familyName) continue;
          progress = package.totalDownloadProgress;
          packageProgress = package.packageDownloadProgress;
          updateState = StorePackageUpdateStateName(package.packageUpdateState);
          break;
        }
        break;
      }
      default:
        break;
    }
  });
  // A failure while fetching the outcome overrides the reported status: "completed" becomes
  // "error".
  if (!failure.errorCode.empty()) {
    operationStatus = "error";
    updateState = "otherError";
    error = failure;
  }
  std::lock_guard lock(mutex_);
  // Checked under the lock, since a newer Begin may have run while the results were being fetched.
  if (generation != generation_) return;
  operation_.reset();
  record_.operationStored = false;
  record_.operationStatus = operationStatus;
  if (!updateState.empty()) record_.updateState = updateState;
  if (progress >= 0) record_.progress = progress;
  if (packageProgress >= 0) record_.packageProgress = packageProgress;
  record_.error = error;
}

StoreUpdateOperationState::Snapshot StoreUpdateOperationState::Read() const {
  std::lock_guard lock(mutex_);
  return record_;
}

}  // namespace runner::store
