#include "runner/fake_store_services.h"

namespace testsupport {

using namespace runner::store;

void FakeStoreUpdateOperation::SetProgressHandler(std::function<void(const PackageUpdateStatus&)> handler) {
  std::lock_guard lock(mutex_);
  progress_ = std::move(handler);
}

void FakeStoreUpdateOperation::SetCompletedHandler(std::function<void(int)> handler) {
  std::lock_guard lock(mutex_);
  completed_ = std::move(handler);
}

PackageUpdateResult FakeStoreUpdateOperation::GetResults() {
  if (results_error) throw *results_error;
  return result;
}

void FakeStoreUpdateOperation::ReportProgress(const PackageUpdateStatus& status) {
  std::function<void(const PackageUpdateStatus&)> handler;
  {
    std::lock_guard lock(mutex_);
    handler = progress_;
  }
  if (handler) handler(status);
}

void FakeStoreUpdateOperation::Complete(AsyncStatus status) {
  std::function<void(int)> handler;
  {
    std::lock_guard lock(mutex_);
    handler = completed_;
  }
  if (handler) handler(static_cast<int>(status));
}

std::string FakeStoreServices::QueryPackageFamilyName() {
  std::lock_guard lock(mutex_);
  return family_name_;
}

void FakeStoreServices::ThrowIfFailing() const {
  std::lock_guard lock(mutex_);
  if (failure_) throw *failure_;
}

PackageIdentity FakeStoreServices::CurrentPackage() {
  ThrowIfFailing();
  std::lock_guard lock(mutex_);
  return identity_;
}

std::vector<OfferedUpdate> FakeStoreServices::GetAppAndOptionalStorePackageUpdates() {
  ++update_queries_;
  ThrowIfFailing();
  std::unique_lock lock(mutex_);
  if (concurrent_wanted_ > 0) {
    ++in_flight_;
    queries_cv_.notify_all();
    queries_cv_.wait_for(lock, std::chrono::seconds(5), [this] { return in_flight_ >= concurrent_wanted_; });
  }
  return std::vector<OfferedUpdate>(static_cast<std::size_t>(offered_), OfferedUpdate{family_name_});
}

std::shared_ptr<StoreUpdateOperation> FakeStoreServices::RequestDownloadAndInstall(const std::vector<OfferedUpdate>&) {
  ThrowIfFailing();
  auto operation = std::make_shared<FakeStoreUpdateOperation>();
  std::lock_guard lock(mutex_);
  operations_.push_back(operation);
  return operation;
}

std::vector<StoreQueueItem> FakeStoreServices::GetAssociatedStoreQueueItems() {
  ThrowIfFailing();
  std::lock_guard lock(mutex_);
  return queue_;
}

void FakeStoreServices::SubscribePackageUpdating(std::function<void(double)> handler) {
  ThrowIfFailing();
  ++subscriptions_;
  std::lock_guard lock(mutex_);
  package_updating_.push_back(std::move(handler));
}

void FakeStoreServices::setFamilyName(std::string name) {
  std::lock_guard lock(mutex_);
  family_name_ = std::move(name);
}

void FakeStoreServices::setIdentity(PackageIdentity identity) {
  std::lock_guard lock(mutex_);
  identity_ = std::move(identity);
}

void FakeStoreServices::setOfferedUpdates(int count) {
  std::lock_guard lock(mutex_);
  offered_ = count;
}

void FakeStoreServices::setQueueItems(std::vector<StoreQueueItem> items) {
  std::lock_guard lock(mutex_);
  queue_ = std::move(items);
}

void FakeStoreServices::setFailure(std::optional<StoreRuntimeError> failure) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(failure);
}

void FakeStoreServices::setConcurrentQueries(int count) {
  std::lock_guard lock(mutex_);
  concurrent_wanted_ = count;
  in_flight_ = 0;
}

void FakeStoreServices::NotifyPackageUpdating(double progress) {
  std::vector<std::function<void(double)>> handlers;
  {
    std::lock_guard lock(mutex_);
    handlers = package_updating_;
  }
  for (const auto& handler : handlers) handler(progress);
}

std::shared_ptr<FakeStoreUpdateOperation> FakeStoreServices::operation(std::size_t index) const {
  std::lock_guard lock(mutex_);
  return index < operations_.size() ? operations_[index] : nullptr;
}

std::size_t FakeStoreServices::operationCount() const {
  std::lock_guard lock(mutex_);
  return operations_.size();
}

}  // namespace testsupport
