// Starting a sub render window: this executable again, as a child process with
// "--sub-window" and "--payload=<Base64url of the window's JSON>", the engine
// switches set to "0", a limit on how long the start may take, and its console
// output read all the time (so its pipes never fill) with only the lines of the
// native picture road copied into this process's log (one table of tags). The
// child ends with this process: it is told to end when its parent does
// (PR_SET_PDEATHSIG), whatever ends the parent. The live page's sub render window
// uses it now; the live extension windows' service takes it as a member.
//
// A started process belongs to the launcher, which deletes it once it finished;
// callers watch QProcess::finished for its end. UI thread only.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <string>

#include "core/result.h"

class QProcess;

namespace pages {

// What the payload's "MultiScreenVideoArgs" carry.
struct SubRenderWindowArgs {
  std::string pipName;
  QString title;
  int64_t fromSceneTextureId = -1;
};
// {"MultiScreen":"MultiScreenVideo","MultiScreenVideoArgs":{…}} as UTF-8, then
// Base64url with its "=" fill.
std::string subRenderPayload(const SubRenderWindowArgs& args);

class SubRenderProcessLauncher : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kDefaultStartLimit{3000};
  // Lines longer than this without a line end are cut (and read on).
  static constexpr qsizetype kMaxLineBytes = 64 * 1024;

  static constexpr const char* kTypeName = "SubRenderProcessLauncher";

  // `program`: the executable to start; this one when empty.
  explicit SubRenderProcessLauncher(QString program = {}, QObject* parent = nullptr);
  // The registered launcher, registering one (permanent): its processes outlive the
  // pages that start them.
  static SubRenderProcessLauncher& instance();

  // The started process, or the failure (not started within `timeout`: killed).
  QCoro::Task<core::Result<QProcess*>> launchSubRenderProcess(std::string payload, QString label,
                                                              std::chrono::milliseconds timeout = kDefaultStartLimit);

  // The log level a line of the child's output is copied at: none for most lines.
  enum class CopiedAs { none, info, error };
  static CopiedAs copiedAs(const QString& line);
  // Reads both output streams of a child of this executable for as long as it runs and
  // copies the lines worth keeping into the log ("<label>原生日志 pid=… source=…: …").
  // Connect before the start. Every window process this one starts goes through it.
  static void _drainChildProcessOutput(QProcess* process, const QString& label);

 private:

  QString program_;
};

}  // namespace pages
