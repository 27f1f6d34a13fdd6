/*
 * Drives the `ip` tool to build network namespaces joined by veth pairs, and lets a thread step
 * into one of them. `create` first sweeps up what dead processes left, then hands a new object to
 * `build`, which adds the namespaces and runs the link commands. Flags set along the way tell the
 * destructor which namespaces to delete, so a build that stops halfway is cleaned up too. The
 * thread that entered the host must also be the one that leaves it or destroys the object, since
 * setns moves just the calling thread.
 */
#include "lan_namespaces.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace test_support {

namespace {

constexpr const char* kStemPrefix = "corvane-t-";
constexpr const char* kNamespaceFolder = "/run/netns";

struct Command {
  bool ok = false;
  std::string output;
};

Command run(const QStringList& arguments) {
  QProcess process;
  // `ip` reports failures on standard error; merging it in lets `build` put that text in its own
  // error.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(arguments.front(), arguments.mid(1));
  Command result;
  if (!process.waitForStarted(5000)) {
    result.output = "cannot start " + arguments.front().toStdString();
    return result;
  }
  process.waitForFinished(15000);
  result.output = process.readAll().toStdString();
  result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  return result;
}

// Namespaces left by a test process that died before its clean-up ("corvane-t-PID-N-...").
void removeAbandoned() {
  const QStringList entries = QDir(kNamespaceFolder).entryList(QDir::Files | QDir::System);
  for (const QString& entry : entries) {
    if (!entry.startsWith(kStemPrefix)) continue;
    // For "corvane-t-4120-0-host" the rest is "4120-0-host", whose first part is the PID 4120.
    const QStringList parts = entry.mid(static_cast<int>(std::strlen(kStemPrefix))).split('-');
    bool isNumber = false;
    const int pid = parts.value(0).toInt(&isNumber);
    // Signal 0 tests for the process without touching it. ESRCH alone proves that it is gone;
    // another error, such as EPERM, keeps the namespace. Zero and negative numbers are ruled out
    // first because kill would take them for process groups.
    if (!isNumber || pid <= 0 || kill(pid, 0) == 0 || errno != ESRCH) continue;
    run({"ip", "netns", "delete", entry});
  }
}

}  // namespace

bool lanNamespacesRequired() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::strcmp(ci, "true") == 0;
}

// The names follow the order of `Side`, whose values index them in `name`. The fourth is filled in
// even without a second peer; `count_` keeps it from being made or deleted.
LanNamespaces::LanNamespaces(std::string stem, bool withSecondPeer) : count_(withSecondPeer ? 4 : 3) {
  names_[0] = stem + "-host";
  names_[1] = stem + "-peer";
  names_[2] = stem + "-out";
  names_[3] = stem + "-peer2";
}

std::unique_ptr<LanNamespaces> LanNamespaces::create(std::string* error, bool withSecondPeer) {
  static std::atomic<int> counter{0};
  if (geteuid() != 0) {
    *error = "making network namespaces needs root";
    return nullptr;
  }
  removeAbandoned();
  // The counter keeps several objects of one process apart: PID 4120 gives "corvane-t-4120-0",
  // then "corvane-t-4120-1".
  const std::string stem = std::string(kStemPrefix) + std::to_string(getpid()) + "-" + std::to_string(counter++);
  std::unique_ptr<LanNamespaces> spaces(new LanNamespaces(stem, withSecondPeer));
  if (!spaces->build(error)) return nullptr;
  return spaces;
}

bool LanNamespaces::build(std::string* error) {
  for (int i = 0; i < count_; ++i) {
    const Command made = run({"ip", "netns", "add", QString::fromStdString(names_[i])});
    if (!made.ok) {
      *error = "ip netns add: " + made.output;
      return false;
    }
    made_[i] = true;
  }
  const QString host = QString::fromStdString(names_[0]);
  const QString peer = QString::fromStdString(names_[1]);
  const QString out = QString::fromStdString(names_[2]);
  const QString peer2 = QString::fromStdString(names_[3]);
  // Each link is made inside one namespace with its other end moved straight into the
  // next, so the machine's own namespace never holds either end.
  QList<QStringList> steps = {
      {"ip", "-n", host, "link", "set", "lo", "up"},
      {"ip", "-n", peer, "link", "set", "lo", "up"},
      {"ip", "-n", out, "link", "set", "lo", "up"},
      {"ip", "-n", host, "link", "add", "lan0", "type", "veth", "peer", "name", "lan0", "netns", peer},
      {"ip", "-n", host, "link", "add", "wan0", "type", "veth", "peer", "name", "wan0", "netns", out},
      {"ip", "-n", host, "addr", "add", QString(kHostAddress) + "/24", "dev", "lan0"},
      {"ip", "-n", peer, "addr", "add", QString(kPeerAddress) + "/24", "dev", "lan0"},
      {"ip", "-n", host, "addr", "add", QString(kHostOutsideAddress) + "/24", "dev", "wan0"},
      {"ip", "-n", out, "addr", "add", QString(kOutsideAddress) + "/24", "dev", "wan0"},
      {"ip", "-n", host, "link", "set", "lan0", "up"},
      {"ip", "-n", peer, "link", "set", "lan0", "up"},
      {"ip", "-n", host, "link", "set", "wan0", "up"},
      {"ip", "-n", out, "link", "set", "wan0", "up"},
  };
  if (count_ == 4) {
    // Interface names are per namespace, so this peer can call its end lan0 as the first peer
    // does, while the host needs a new name, lan1.
    steps += QList<QStringList>{
        {"ip", "-n", peer2, "link", "set", "lo", "up"},
        {"ip", "-n", host, "link", "add", "lan1", "type", "veth", "peer", "name", "lan0", "netns", peer2},
        {"ip", "-n", host, "addr", "add", QString(kHostSecondAddress) + "/24", "dev", "lan1"},
        {"ip", "-n", peer2, "addr", "add", QString(kSecondPeerAddress) + "/24", "dev", "lan0"},
        {"ip", "-n", host, "link", "set", "lan1", "up"},
        {"ip", "-n", peer2, "link", "set", "lan0", "up"},
    };
  }
  // The order matters: an interface must exist before it can take an address or be brought up, so
  // the first failure ends the build.
  for (const QStringList& step : steps) {
    const Command done = run(step);
    if (!done.ok) {
      *error = step.join(' ').toStdString() + ": " + done.output;
      return false;
    }
  }
  return true;
}

LanNamespaces::~LanNamespaces() {
  // Leaving comes first, as a thread still inside would keep the host namespace alive after its
  // name is deleted.
  leaveHost();
  for (int i = 0; i < count_; ++i) {
    if (made_[i]) run({"ip", "netns", "delete", QString::fromStdString(names_[i])});
  }
}

const std::string& LanNamespaces::name(Side side) const { return names_[static_cast<int>(side)]; }

QStringList LanNamespaces::execPrefix(Side side) const {
  return {"ip", "netns", "exec", QString::fromStdString(name(side))};
}

bool LanNamespaces::enterHost() {
  // Entering twice must not save the host namespace as the one to return to.
  if (originalNamespace_ >= 0) return true;
  // A network namespace belongs to a thread; /proc/self would give the main thread's instead of
  // the caller's.
  const int original = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  if (original < 0) return false;
  const std::string path = std::string(kNamespaceFolder) + "/" + names_[0];
  const int target = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (target < 0 || setns(target, CLONE_NEWNET) != 0) {
    if (target >= 0) close(target);
    close(original);
    return false;
  }
  close(target);
  // Saved once the move has succeeded, so after a failed entry `leaveHost` has nothing to undo.
  originalNamespace_ = original;
  return true;
}

void LanNamespaces::leaveHost() {
  if (originalNamespace_ < 0) return;
  setns(originalNamespace_, CLONE_NEWNET);
  close(originalNamespace_);
  originalNamespace_ = -1;
}

}  // namespace test_support
