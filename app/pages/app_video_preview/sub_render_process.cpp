/*
 * Starts an executable, by default this program's own, as the child process of a sub render window
 * and copies chosen lines of its output into the log. subRenderPayload packs the window's
 * arguments into one command line value. launchSubRenderProcess prepares the process, connects its
 * signals before the start, then waits for a start, a failed start or the time limit. While the
 * child runs, its output passes through _drainChildProcessOutput, takeLines and copiedAs.
 */
#include "pages/app_video_preview/sub_render_process.h"

#include <signal.h>
#include <sys/prctl.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <array>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "platform/child_widget_map.h"
#include "platform/shared_reply.h"

namespace pages {
namespace sub_render_process {

struct CopiedTag {
  const char* tag;
  SubRenderProcessLauncher::CopiedAs level;
};

// The child's lines worth keeping: the native picture road's; the error tags win.
constexpr std::array<CopiedTag, 4> kCopiedTags{{
    {"Binding D3D surface failed", SubRenderProcessLauncher::CopiedAs::error},
    {"external_texture_d3d", SubRenderProcessLauncher::CopiedAs::error},
    {"[LiveExtensionD3D11]", SubRenderProcessLauncher::CopiedAs::info},
    {"[LiveSceneD3D11]", SubRenderProcessLauncher::CopiedAs::info},
}};

// Whole lines of `buffer` go to `line`; the rest stays for the next read.
void takeLines(QByteArray& buffer, const std::function<void(const QString&)>& line) {
  // The bytes used up are removed once, after the loop: "ab\ncd" hands on "ab", moves start to 3
  // and leaves "cd" waiting for its line end. Decoding only at a line end keeps a UTF-8 character
  // intact when two reads split it.
  qsizetype start = 0;
  for (qsizetype end = buffer.indexOf('\n'); end >= 0; end = buffer.indexOf('\n', start)) {
    line(QString::fromUtf8(buffer.mid(start, end - start)).trimmed());
    start = end + 1;
  }
  buffer.remove(0, start);
  // Text that passes the limit without a line end is handed on as if it were a line, so the buffer
  // cannot keep growing between line ends.
  if (buffer.size() > SubRenderProcessLauncher::kMaxLineBytes) {
    line(QString::fromUtf8(buffer).trimmed());
    buffer.clear();
  }
}

}  // namespace sub_render_process

std::string subRenderPayload(const SubRenderWindowArgs& args) {
  // ordered_json keeps the keys in the order written here; the plain json type would sort them by
  // name.
  const nlohmann::ordered_json payload{
      {"MultiScreen", "MultiScreenVideo"},
      {"MultiScreenVideoArgs",
       {{"pipName", args.pipName}, {"title", args.title.toStdString()}, {"fromSceneTextureId", args.fromSceneTextureId}}},
  };
  const QByteArray json = QByteArray::fromStdString(payload.dump());
  return json.toBase64(QByteArray::Base64UrlEncoding).toStdString();
}

SubRenderProcessLauncher::SubRenderProcessLauncher(QString program, QObject* parent)
    : QObject(parent), program_(std::move(program)) {}

SubRenderProcessLauncher& SubRenderProcessLauncher::instance() {
  auto& locator = core::Locator::global();
  if (auto* found = locator.tryFind<SubRenderProcessLauncher>(); found != nullptr) return *found;
  return locator.put<SubRenderProcessLauncher>(std::make_shared<SubRenderProcessLauncher>(), {}, true);
}

// The first matching row of the table decides, so the order of the rows is the priority: a line
// with both "[LiveSceneD3D11]" and "external_texture_d3d" is copied as an error because the error
// rows come first. The match is case sensitive.
SubRenderProcessLauncher::CopiedAs SubRenderProcessLauncher::copiedAs(const QString& line) {
  for (const auto& copied : sub_render_process::kCopiedTags) {
    if (line.contains(QLatin1String(copied.tag))) return copied.level;
  }
  return CopiedAs::none;
}

QCoro::Task<core::Result<QProcess*>> SubRenderProcessLauncher::launchSubRenderProcess(
    std::string payload, QString label, std::chrono::milliseconds timeout) {
  auto* process = new QProcess(this);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("FLUXOR_ENGINE_SWITCHES"), QStringLiteral("0"));
  platform::nameChildWidgetMap(environment, platform::mainSubWindowWidgetMapName());
  process->setProcessEnvironment(environment);
  process->setProcessChannelMode(QProcess::SeparateChannels);
  // The child ends when this process does, however this one ends.
  process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  // A finished process goes once its exit was handed on (callers connect after this).
  connect(process, &QProcess::finished, process, &QObject::deleteLater, Qt::QueuedConnection);
  // One reply carries the outcome of the start: true from started, false from FailedToStart or
  // from the timer. Other process errors are ignored here, since they do not say that the start
  // failed. The lambdas share ownership, so the reply outlives whichever of them runs last.
  const auto started = std::make_shared<platform::SharedReply<bool>>();
  connect(process, &QProcess::started, process, [started] { started->set(true); });
  connect(process, &QProcess::errorOccurred, process, [started](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) started->set(false);
  });
  core::TimerHandle limit = core::Clock::instance().singleShot(timeout, process, [started] { started->set(false); });
  const QString program = program_.isEmpty() ? QCoreApplication::applicationFilePath() : program_;
  // Connected before start, as are the signals above, so neither early output nor a start that
  // fails at once is missed.
  _drainChildProcessOutput(process, label);
  process->start(program, {QStringLiteral("--sub-window"), QStringLiteral("--payload=") + QString::fromStdString(payload)});
  const bool running = co_await platform::SharedReply<bool>::wait(started);
  limit.cancel();
  if (!running) {
    // Read before kill, because the killed process reports an error of its own that would replace
    // this text.
    const QString reason = process->errorString();
    process->kill();
    // A process that never started emits no finished signal, so the deletion connected above would
    // not come. One that is still starting or running is deleted through that connection after the
    // kill.
    if (process->state() == QProcess::NotRunning) process->deleteLater();
    co_return core::Result<QProcess*>::failure(
        "start", "sub render process not started within " + std::to_string(timeout.count()) + " ms: " +
                     reason.toStdString());
  }
  KQLog::info(label.toStdString() + "进程已启动 pid=" + std::to_string(process->processId()));
  co_return core::Result<QProcess*>::success(process);
}

void SubRenderProcessLauncher::_drainChildProcessOutput(QProcess* process, const QString& label) {
  // Each stream has its own buffer, so half a line from stdout is never joined to one from stderr.
  // The two read handlers share ownership and free the buffers when the process and its
  // connections go.
  struct Buffers {
    QByteArray out;
    QByteArray err;
  };
  auto buffers = std::make_shared<Buffers>();
  // Builds the line handler for one stream: copy("stderr") returns a function that remembers its
  // source name, picks the level and drops a line without a tag.
  const auto copy = [process, label](const QString& source) {
    return [process, label, source](const QString& line) {
      const CopiedAs level = copiedAs(line);
      if (level == CopiedAs::none) return;
      const std::string text = label.toStdString() + "原生日志 pid=" + std::to_string(process->processId()) +
                               " source=" + source.toStdString() + ": " + line.toStdString();
      if (level == CopiedAs::error) {
        KQLog::error(text);
      } else {
        KQLog::info(text);
      }
    };
  };
  connect(process, &QProcess::readyReadStandardOutput, process, [process, buffers, line = copy("stdout")] {
    buffers->out += process->readAllStandardOutput();
    sub_render_process::takeLines(buffers->out, line);
  });
  connect(process, &QProcess::readyReadStandardError, process, [process, buffers, line = copy("stderr")] {
    buffers->err += process->readAllStandardError();
    sub_render_process::takeLines(buffers->err, line);
  });
}

}  // namespace pages
