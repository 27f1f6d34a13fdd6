// The process's record of the last download-and-install request: progress, states,
// final status and error, and the operation while it runs. Written by the Store's
// progress and completion reports on any thread, read by the queue query; one lock.
//
// Each request gets a generation: a request that replaces a running one makes the
// earlier one's reports and completion stale, so they neither write the record nor
// clear the newer operation.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "store/store_results.h"
#include "store/store_services.h"

namespace runner::store {

class StoreUpdateOperationState {
 public:
  struct Snapshot {
    bool operationStored = false;
    double progress = -1.0;
    double packageProgress = -1.0;
    std::string updateState;
    std::string operationStatus;
    ErrorFields error;
  };

  // Stores `operation` in place of any earlier one (not cancelled) and resets the
  // record for it; returns the operation's generation.
  std::uint64_t Begin(std::shared_ptr<StoreUpdateOperation> operation);
  void OnProgress(std::uint64_t generation, const PackageUpdateStatus& status);
  // `familyName`: this package's, whose final status the completion takes.
  void OnCompleted(std::uint64_t generation, StoreUpdateOperation& operation, int status,
                   const std::string& familyName);
  Snapshot Read() const;

 private:
  mutable std::mutex mutex_;
  Snapshot record_;
  std::shared_ptr<StoreUpdateOperation> operation_;
  std::uint64_t generation_ = 0;
};

}  // namespace runner::store
