// The demo backend's lifetime: it outlives the client's own restart (a new process of the
// client executable, started without arguments, inheriting the configuration's
// environment) and ends with the last client. The client here is a stand-in script that
// restarts itself the same way; the backend, cloudsim and camsim are the real ones. Also
// what a second run on the same data folder keeps.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <functional>
#include <vector>

#include "own_process.h"

namespace {

constexpr const char* kStandIn = R"(#!/usr/bin/env bash
# Started with --config: restarts itself (a new process, no arguments, the same
# environment) and ends. Without: runs on under the client's path as its first argument.
set -eu
if [ "${1:-}" = "--config" ]; then
  "$0" </dev/null >/dev/null 2>&1 &
  echo "$!" >"$STAND_IN_PIDS/restarted"
  exit 0
fi
exec -a "$0" sleep 600
)";

bool waitUntil(const std::function<bool()>& done, int milliseconds) {
  QDeadlineTimer deadline(milliseconds);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents();
    QThread::msleep(50);
  }
  return true;
}

class DemoBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir().mkpath(bin()));
    for (const char* tool : {"camsim", "cloudsim"})
      ASSERT_TRUE(QFile::link(QStringLiteral(DEMO_BIN_DIR "/") + tool, bin() + "/" + tool));
    QFile standIn(clientPath());
    ASSERT_TRUE(standIn.open(QIODevice::WriteOnly) && standIn.write(kStandIn) > 0);
    standIn.close();
    ASSERT_TRUE(standIn.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  }
  void TearDown() override {
    signal(restarted(), SIGKILL);
    for (qint64 pid : backendPids()) signal(pid, SIGTERM);
    waitUntil([&] { return noneAlive(); }, 10000);
  }

  // The backend's processes and the stand-in clients are known by number only, and all
  // run with this case's folder in their environment (own_process.h).
  bool alive(qint64 pid) const { return testsupport::ownProcessAlive(static_cast<pid_t>(pid), dir_.path().toStdString()); }
  void signal(qint64 pid, int number) const {
    testsupport::signalOwnProcess(static_cast<pid_t>(pid), number, dir_.path().toStdString());
  }

  QString bin() const { return dir_.path() + "/bin"; }
  QString clientPath() const { return bin() + "/app_corvane_desktop"; }
  QString demoFolder() const { return dir_.path() + "/" + dataHome_ + "/app_corvane_desktop/demo"; }
  QString runFolder() const { return demoFolder() + "/run"; }
  qint64 restarted() const {
    QFile file(dir_.path() + "/restarted");
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
  }
  std::vector<qint64> backendPids() const {
    std::vector<qint64> pids;
    QFile file(runFolder() + "/pids");
    if (!file.open(QIODevice::ReadOnly)) return pids;
    for (const QByteArray& line : file.readAll().split('\n'))
      if (const qint64 pid = line.trimmed().toLongLong(); pid > 0) pids.push_back(pid);
    return pids;
  }
  bool allAlive() const {
    const auto pids = backendPids();
    return !pids.empty() && std::all_of(pids.begin(), pids.end(), [this](qint64 pid) { return alive(pid); });
  }
  // The backend's processes still alive, each with its command line and state, for a
  // failure's message.
  std::string aliveOnes() const {
    std::string out;
    for (const qint64 pid : backendPids()) {
      if (!alive(pid)) continue;
      QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
      QFile status(QStringLiteral("/proc/%1/status").arg(pid));
      QByteArray command = cmdline.open(QIODevice::ReadOnly) ? cmdline.readAll() : QByteArray();
      command.replace('\0', ' ');
      QByteArray state;
      if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
          if (line.startsWith("State:")) state = line.mid(6).trimmed();
      }
      out += "\n  " + std::to_string(pid) + " (" + state.toStdString() + "): " + command.trimmed().toStdString();
    }
    return out;
  }
  bool noneAlive() const {
    const auto pids = backendPids();
    return std::none_of(pids.begin(), pids.end(), [this](qint64 pid) { return alive(pid); });
  }

  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", dir_.path() + "/" + dataHome_);
    env.insert("STAND_IN_PIDS", dir_.path());
    env.insert("CORVANE_DEMO_RING_SECONDS", "3600");
    env.insert("CORVANE_DEMO_CLIP_CACHE", clipCache_);
    return env;
  }
  // One run of the demo with the stand-in client; answers the client's configuration
  // and the backend's error output, and stops it again.
  struct Run {
    QJsonObject config;
    QString errors;
  };
  Run runOnce() {
    Run run;
    QProcess demo;
    demo.setProcessEnvironment(environment());
    demo.start(QStringLiteral(DEMO_RUN_SCRIPT), {bin()});
    if (!demo.waitForFinished(120000) || demo.exitCode() != 0) {
      ADD_FAILURE() << "the backend did not start: " << demo.readAllStandardError().toStdString();
      return run;
    }
    run.errors = QString::fromUtf8(demo.readAllStandardError());
    QFile config(runFolder() + "/client-config.json");
    if (waitUntil([&] { return alive(restarted()); }, 5000) && config.open(QIODevice::ReadOnly))
      run.config = QJsonDocument::fromJson(config.readAll()).object();
    signal(restarted(), SIGTERM);
    EXPECT_TRUE(waitUntil([&] { return noneAlive(); }, 20000)) << "the backend ends with the client; alive:" << aliveOnes();
    return run;
  }
  static QString initString(const Run& run) {
    return run.config["p2p"].toObject()["initStrings"].toObject()["DEMO"].toString();
  }
  static int lanPort(const Run& run) { return run.config["lanSearch"].toObject()["probePort"].toInt(); }

  QTemporaryDir dir_;
  QString dataHome_ = QStringLiteral("data");
  QString clipCache_ = QStringLiteral(DEMO_CLIP_CACHE);
  qint64 decoyPid_ = 0;
};

QByteArray contentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The client stores the fleet's init string (camsim's address): a second run on the same
// data folder keeps camsim's device and LAN ports, and one whose port is taken gets a new
// port and says so.
TEST_F(DemoBackendTest, KeepsTheFleetsAddressesAcrossRunsOnOneDataFolder) {
  const Run first = runOnce();
  ASSERT_FALSE(initString(first).isEmpty());
  ASSERT_GT(lanPort(first), 0);

  const Run second = runOnce();
  EXPECT_EQ(initString(second), initString(first));
  EXPECT_EQ(lanPort(second), lanPort(first));
  EXPECT_FALSE(second.errors.contains("taken")) << second.errors.toStdString();

  QTcpServer holder;
  ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
  QFile ports(dir_.path() + "/data/app_corvane_desktop/demo/camsim-ports.json");
  ASSERT_TRUE(ports.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ports.write(QStringLiteral(R"({"port": %1, "lan_port": %2})").arg(holder.serverPort()).arg(lanPort(first)).toUtf8());
  ports.close();
  const Run moved = runOnce();
  EXPECT_FALSE(initString(moved).isEmpty());
  EXPECT_NE(initString(moved), QStringLiteral("127.0.0.1:%1").arg(holder.serverPort()));
  EXPECT_TRUE(moved.errors.contains(QStringLiteral("device port %1 of the last run is taken").arg(holder.serverPort())))
      << moved.errors.toStdString();
  EXPECT_EQ(lanPort(moved), lanPort(first));
}

// Two data folders that share a clip cache: the first run encodes each clip into the
// cache and copies it; the second copies the cached files and makes none.
TEST_F(DemoBackendTest, ClipsAreMadeOnceForDataFoldersThatShareACache) {
  clipCache_ = dir_.path() + "/clips";
  runOnce();
  const QDir cache(clipCache_);
  const QFileInfoList made = cache.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
  ASSERT_EQ(made.size(), 4) << "two clips and two pictures";
  const QStringList copies = {"files/front-door.mp4", "files/two-lenses.mkv", "objects/avatar_300001.jpg",
                              "pictures/demo-avatar.jpg"};
  std::vector<QByteArray> cached;
  std::vector<QDateTime> madeAt;  // read now: a QFileInfo reads the file's times when first asked
  for (const QFileInfo& file : made) {
    cached.push_back(contentOf(file.filePath()));
    madeAt.push_back(file.lastModified());
  }
  const auto fromCache = [&](const QString& path) {
    const QByteArray bytes = contentOf(path);
    return !bytes.isEmpty() && std::find(cached.begin(), cached.end(), bytes) != cached.end();
  };
  for (const QString& file : copies) EXPECT_TRUE(fromCache(demoFolder() + "/" + file)) << file.toStdString();

  dataHome_ = QStringLiteral("other-data");
  runOnce();
  const QFileInfoList after = cache.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
  ASSERT_EQ(after.size(), made.size()) << "the second run made files of its own";
  for (int i = 0; i < made.size(); ++i)
    EXPECT_EQ(after[i].lastModified().toMSecsSinceEpoch(), madeAt[i].toMSecsSinceEpoch())
        << made[i].fileName().toStdString();
  for (const QString& file : copies) EXPECT_TRUE(fromCache(demoFolder() + "/" + file)) << file.toStdString();
}

TEST_F(DemoBackendTest, StaysUpAcrossTheClientsRestartAndEndsWithTheLastClient) {
  QProcessEnvironment env = environment();
  QProcess first;
  first.setProcessEnvironment(env);
  first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  first.start(QStringLiteral(DEMO_RUN_SCRIPT), {bin()});
  ASSERT_TRUE(first.waitForFinished(120000)) << "the backend did not start";
  ASSERT_EQ(first.exitCode(), 0);
  ASSERT_TRUE(waitUntil([&] { return alive(restarted()); }, 5000));
  const QString config = runFolder() + "/client-config.json";

  // Another program under the client's path, for another configuration, is no client
  // of this backend.
  QProcess decoy;
  QProcessEnvironment other = env;
  other.insert("CORVANE_CLOUD_CONFIG", dir_.path() + "/other-config.json");
  decoy.setProcessEnvironment(other);
  decoy.start("bash", {"-c", "exec -a \"$0\" sleep 600", QFileInfo(clientPath()).canonicalFilePath()});
  ASSERT_TRUE(decoy.waitForStarted());
  decoyPid_ = decoy.processId();

  // The first client is gone: the backend polls every 0.5 s and keeps going for the
  // restarted one.
  QThread::msleep(2000);
  EXPECT_TRUE(allAlive());
  EXPECT_TRUE(QFile::exists(config));

  signal(restarted(), SIGTERM);
  EXPECT_TRUE(waitUntil([&] { return noneAlive(); }, 20000)) << "the backend ends with the last client; alive:"
                                                              << aliveOnes();
  EXPECT_FALSE(QFile::exists(config));
  EXPECT_TRUE(alive(decoyPid_));
  decoy.kill();
  decoy.waitForFinished();
}

}  // namespace
