// What the main window's start-up needs of the AI command service (later work).
#pragma once

namespace QCoro {
template <typename T>
class Task;
}

namespace shell {

class IAiCommandService {
 public:
  virtual ~IAiCommandService() = default;
  // Starts or stops the runner's pipe server as the edition and the user's setting decide.
  virtual QCoro::Task<void> startIfEnabled() = 0;
};

}  // namespace shell
