// A scripted app store for the Store update channel's tests: package identity,
// offered updates, failures per call, queue items, and the requests it accepted, whose
// progress and completion the test reports (from any thread it likes).
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "store/store_services.h"

namespace testsupport {

class FakeStoreUpdateOperation : public runner::store::StoreUpdateOperation {
 public:
  void SetProgressHandler(std::function<void(const runner::store::PackageUpdateStatus&)> handler) override;
  void SetCompletedHandler(std::function<void(int status)> handler) override;
  std::uint32_t ErrorCode() override { return error_code; }
  runner::store::PackageUpdateResult GetResults() override;

  void ReportProgress(const runner::store::PackageUpdateStatus& status);
  void Complete(runner::store::AsyncStatus status);

  std::uint32_t error_code = 0;
  runner::store::PackageUpdateResult result;
  std::optional<runner::store::StoreRuntimeError> results_error;

 private:
  std::mutex mutex_;
  std::function<void(const runner::store::PackageUpdateStatus&)> progress_;
  std::function<void(int)> completed_;
};

class FakeStoreServices : public runner::store::StoreServices {
 public:
  std::string QueryPackageFamilyName() override;
  runner::store::PackageIdentity CurrentPackage() override;
  std::vector<runner::store::OfferedUpdate> GetAppAndOptionalStorePackageUpdates() override;
  std::shared_ptr<runner::store::StoreUpdateOperation> RequestDownloadAndInstall(
      const std::vector<runner::store::OfferedUpdate>& updates) override;
  std::vector<runner::store::StoreQueueItem> GetAssociatedStoreQueueItems() override;
  void SubscribePackageUpdating(std::function<void(double progress)> handler) override;

  // What the Store holds; set before the calls.
  void setFamilyName(std::string name);
  void setIdentity(runner::store::PackageIdentity identity);
  void setOfferedUpdates(int count);
  void setQueueItems(std::vector<runner::store::StoreQueueItem> items);
  // The next calls fail with this error until cleared.
  void setFailure(std::optional<runner::store::StoreRuntimeError> failure);

  // Update queries wait until `count` of them are under way at once (a check that
  // they run on threads of their own); 0 (the default) waits for nothing.
  void setConcurrentQueries(int count);

  // A package-updating notification, as the system sends it (any thread).
  void NotifyPackageUpdating(double progress);
  std::shared_ptr<FakeStoreUpdateOperation> operation(std::size_t index) const;
  std::size_t operationCount() const;
  int subscriptionCount() const { return subscriptions_; }
  int updateQueries() const { return update_queries_; }

 private:
  void ThrowIfFailing() const;

  mutable std::mutex mutex_;
  std::string family_name_;
  runner::store::PackageIdentity identity_;
  int offered_ = 0;
  std::vector<runner::store::StoreQueueItem> queue_;
  std::optional<runner::store::StoreRuntimeError> failure_;
  std::vector<std::shared_ptr<FakeStoreUpdateOperation>> operations_;
  std::vector<std::function<void(double)>> package_updating_;
  std::atomic<int> subscriptions_{0};
  std::atomic<int> update_queries_{0};
  std::condition_variable queries_cv_;
  int concurrent_wanted_ = 0;
  int in_flight_ = 0;
};

}  // namespace testsupport
