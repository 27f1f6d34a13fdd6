// What the start-up needs of the Store update service. The service itself comes
// later; until then the start-up runs with StartupServices' stand-in, which never
// blocks, listens to nothing and has nothing to resume.
#pragma once

namespace QCoro {
template <typename T>
class Task;
}

namespace shell {

class IStoreUpdateService {
 public:
  virtual ~IStoreUpdateService() = default;
  // True when an update being installed must keep this older version from starting.
  virtual QCoro::Task<bool> shouldBlockStartupForPendingUpdate() = 0;
  // Listens to the runner's package-update events, at most once per process.
  virtual void startPackageUpdateListener() = 0;
  // Shows the "updating" notice without waiting and ends the process with code 0.
  virtual QCoro::Task<void> showUpdatingAndExit() = 0;
  // Hands a finished or paused update back to the Store, or reopens its progress UI.
  virtual QCoro::Task<void> resumePendingUpdateProgressIfNeeded() = 0;
};

}  // namespace shell
