#include "live_extension/service/child_process.h"

#include <sys/prctl.h>

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <csignal>

#include "core/clock.h"
#include "pages/app_video_preview/sub_render_process.h"
#include "platform/child_widget_map.h"
#include "platform/shared_reply.h"

namespace live_extension {
namespace {

using pages::SubRenderProcessLauncher;

class QtChildProcess final : public ChildProcess {
 public:
  explicit QtChildProcess(QProcess* process) : process_(process) {}
  // A child still running when its owner lets go (a window ending by itself after its
  // "close") is left to end: deleting its QProcess would kill it and wait on this thread.
  ~QtChildProcess() override {
    if (!process_) return;
    if (process_->state() == QProcess::NotRunning) {
      process_->deleteLater();
      return;
    }
    QObject::connect(process_, &QProcess::finished, process_, &QObject::deleteLater);
  }
  // The id it ran under, also once it ended (when QProcess answers 0).
  int64_t processId() const override { return pid_; }
  void rememberId() {
    if (process_) pid_ = process_->processId();
  }
  bool running() const override { return process_ && process_->state() != QProcess::NotRunning; }
  void terminate() override {
    if (running()) process_->terminate();
  }
  void kill() override {
    if (running()) process_->kill();
  }

 private:
  QPointer<QProcess> process_;
  int64_t pid_ = 0;
};

}  // namespace

QCoro::Task<core::Result<std::shared_ptr<ChildProcess>>> QtChildLauncher::start(ChildStart start) {
  auto* process = new QProcess;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("FLUXOR_ENGINE_SWITCHES"), QStringLiteral("0"));
  for (const auto& [name, value] : start.environment) environment.insert(name, value);
  platform::nameChildWidgetMap(environment, start.widgetMapName);
  process->setProcessEnvironment(environment);
  process->setProcessChannelMode(QProcess::SeparateChannels);
  process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  SubRenderProcessLauncher::_drainChildProcessOutput(process, start.label);
  auto child = std::make_shared<QtChildProcess>(process);
  const std::weak_ptr<QtChildProcess> weak = child;
  QObject::connect(process, &QProcess::finished, process, [weak](int exitCode) {
    const auto held = weak.lock();
    if (held && held->onExit) std::exchange(held->onExit, {})(exitCode);
  });
  auto started = std::make_shared<platform::SharedReply<bool>>();
  QObject::connect(process, &QProcess::started, process, [started, weak] {
    if (const auto held = weak.lock()) held->rememberId();
    started->set(true);
  });
  QObject::connect(process, &QProcess::errorOccurred, process, [started](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) started->set(false);
  });
  core::TimerHandle limit = core::Clock::instance().singleShot(start.startLimit, process, [started] { started->set(false); });
  const QString program = program_.isEmpty() ? QCoreApplication::applicationFilePath() : program_;
  process->start(program, start.arguments);
  auto waiting = platform::SharedReply<bool>::wait(started);
  const bool running = co_await waiting;
  limit.cancel();
  if (!running) {
    const std::string reason = process->errorString().toStdString();
    child->kill();
    co_return core::Result<std::shared_ptr<ChildProcess>>::failure(
        "start", "process not started within " + std::to_string(start.startLimit.count()) + " ms: " + reason);
  }
  co_return core::Result<std::shared_ptr<ChildProcess>>::success(child);
}

}  // namespace live_extension
