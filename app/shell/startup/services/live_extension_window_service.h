// What the start-up and the restart need of the live extension window service
// (later work).
#pragma once

namespace QCoro {
template <typename T>
class Task;
}

namespace shell {

struct LiveExtensionLaunchArgs;

class ILiveExtensionWindowService {
 public:
  virtual ~ILiveExtensionWindowService() = default;
  // A live extension window's own arguments, handed over before its page connects
  // back to the main process.
  virtual void setChildLaunchArgs(const LiveExtensionLaunchArgs& args) = 0;
  // Closes every live extension window of this main window.
  virtual QCoro::Task<void> closeAllExtensionWindows() = 0;
  // Sends each open live extension window a fresh state (language, theme) shortly
  // afterwards.
  virtual void scheduleStateSync() = 0;
};

}  // namespace shell
