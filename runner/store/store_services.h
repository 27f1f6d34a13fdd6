// What the Store update channel needs of the system's app store and package
// facilities: package identity, offered updates, a download-and-install request with
// progress and completion reports, the install queue and the package-updating event.
// Linux has no package identity (NoPackageStoreServices); tests drive a scripted one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace runner::store {

// A failure of a Store call with its 32-bit code and message text.
class StoreRuntimeError : public std::runtime_error {
 public:
  StoreRuntimeError(std::uint32_t code, const std::string& message) : std::runtime_error(message), code_(code) {}
  std::uint32_t code() const { return code_; }

 private:
  std::uint32_t code_;
};

struct PackageVersion {
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  std::uint16_t build = 0;
  std::uint16_t revision = 0;
};

struct PackageIdentity {
  std::string familyName;
  std::string fullName;
  PackageVersion version;
};

// One package's report (StorePackageUpdateStatus); the state is the numeric
// package update state (0 pending ... 8 Wi-Fi required).
struct PackageUpdateStatus {
  std::string packageFamilyName;
  double totalDownloadProgress = 0.0;
  double packageDownloadProgress = 0.0;
  int packageUpdateState = 0;
};

struct PackageUpdateResult {
  int overallState = 0;
  std::vector<PackageUpdateStatus> statuses;
};

// One item of the install queue: numeric install state and extended state.
struct StoreQueueItem {
  std::string packageFamilyName;
  int installState = 0;
  int extendedState = 0;
};

// The operation's final status (the system's async status numbers).
enum class AsyncStatus { started = 0, completed = 1, canceled = 2, error = 3 };

// A running download-and-install request. Handlers are called on any thread.
class StoreUpdateOperation {
 public:
  virtual ~StoreUpdateOperation() = default;
  virtual void SetProgressHandler(std::function<void(const PackageUpdateStatus&)> handler) = 0;
  virtual void SetCompletedHandler(std::function<void(int status)> handler) = 0;
  // The failure code of an operation that ended in error.
  virtual std::uint32_t ErrorCode() = 0;
  // The result of a completed operation; throws on failure.
  virtual PackageUpdateResult GetResults() = 0;
};

// An opaque offered update (the request takes the whole list back).
struct OfferedUpdate {
  std::string packageFamilyName;
};

class StoreServices {
 public:
  virtual ~StoreServices() = default;
  // The running process's package family name; empty without package identity.
  virtual std::string QueryPackageFamilyName() = 0;
  // The calls below throw StoreRuntimeError or another std::exception on failure.
  virtual PackageIdentity CurrentPackage() = 0;
  // Blocks until the Store answers.
  virtual std::vector<OfferedUpdate> GetAppAndOptionalStorePackageUpdates() = 0;
  virtual std::shared_ptr<StoreUpdateOperation> RequestDownloadAndInstall(const std::vector<OfferedUpdate>& updates) = 0;
  // Blocks until the Store answers.
  virtual std::vector<StoreQueueItem> GetAssociatedStoreQueueItems() = 0;
  // Subscribes to the package-updating event of the current package; the handler gets
  // each notification's progress, on any thread.
  virtual void SubscribePackageUpdating(std::function<void(double progress)> handler) = 0;
};

// The Linux form: no package identity, so no other call is ever reached.
class NoPackageStoreServices : public StoreServices {
 public:
  std::string QueryPackageFamilyName() override { return {}; }
  PackageIdentity CurrentPackage() override { throw Unavailable(); }
  std::vector<OfferedUpdate> GetAppAndOptionalStorePackageUpdates() override { throw Unavailable(); }
  std::shared_ptr<StoreUpdateOperation> RequestDownloadAndInstall(const std::vector<OfferedUpdate>&) override {
    throw Unavailable();
  }
  std::vector<StoreQueueItem> GetAssociatedStoreQueueItems() override { throw Unavailable(); }
  void SubscribePackageUpdating(std::function<void(double)>) override { throw Unavailable(); }

 private:
  static std::runtime_error Unavailable() { return std::runtime_error("no app store on this system"); }
};

}  // namespace runner::store
