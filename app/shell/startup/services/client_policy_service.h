// What the main window's start-up needs of the client-policy service (later work).
#pragma once

namespace QCoro {
template <typename T>
class Task;
}

namespace shell {

class IClientPolicyService {
 public:
  virtual ~IClientPolicyService() = default;
  // Resolves the policy address and installs the HTTP hooks.
  virtual QCoro::Task<void> init() = 0;
  // The start-up policy check; started without waiting, failures are its own to log.
  virtual QCoro::Task<void> checkStartupPolicy() = 0;
};

}  // namespace shell
