// What the main window's start-up and the system settings need of the AI command
// service (the runner's pipe server that lets programs on this computer drive the
// client): the per-user switch, starting and stopping the server, and the exported
// skill documents. Until the service lands, StartupServices' stand-in is off, never
// starts ("ai_command_disabled") and exports nothing.
#pragma once

#include <string>

#include "core/result.h"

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

  // The signed-in user's stored switch; false in an edition without AI commands.
  virtual bool isEnabled() = 0;
  // Stores the user's switch; false when it could not be stored.
  [[nodiscard]] virtual bool setEnabled(bool enabled) = 0;
  virtual QCoro::Task<void> start() = 0;
  virtual QCoro::Task<void> stop() = 0;
  virtual bool isStarted() const = 0;
  // Why the last start failed; empty when it did not.
  virtual std::string lastStartFailureMessage() const = 0;
  // Writes the skill documents and examples; their folder.
  [[nodiscard]] virtual core::Result<std::string> ensureExported() = 0;
};

}  // namespace shell
