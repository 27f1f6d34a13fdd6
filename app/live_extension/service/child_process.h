// A child process of this executable as the live extension service needs it: started
// with arguments and extra environment, a start limit, its console drained, its exit
// reported once, killed or asked to end. The real form runs QProcess; tests hand the
// service their own. UI thread only.
#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "core/result.h"

namespace live_extension {

class ChildProcess {
 public:
  virtual ~ChildProcess() = default;
  virtual int64_t processId() const = 0;
  virtual bool running() const = 0;
  // SIGTERM.
  virtual void terminate() = 0;
  virtual void kill() = 0;
  // Called once with the exit code when the process ended.
  std::function<void(int exitCode)> onExit;
};

struct ChildStart {
  QStringList arguments;
  std::map<QString, QString> environment;  // added to this process's own
  QString label;                           // names the child in copied log lines
  QString widgetMapName;                   // its end-to-end widget map (platform/child_widget_map.h)
  std::chrono::milliseconds startLimit{5000};
};

class ChildLauncher {
 public:
  virtual ~ChildLauncher() = default;
  virtual QCoro::Task<core::Result<std::shared_ptr<ChildProcess>>> start(ChildStart start) = 0;
};

// Starts this executable (or `program`); "FLUXOR_ENGINE_SWITCHES" is "0", the child
// ends with this process, and only the native picture road's lines of its output are
// copied into the log.
class QtChildLauncher final : public ChildLauncher {
 public:
  explicit QtChildLauncher(QString program = {}) : program_(std::move(program)) {}
  QCoro::Task<core::Result<std::shared_ptr<ChildProcess>>> start(ChildStart start) override;

 private:
  QString program_;
};

}  // namespace live_extension
