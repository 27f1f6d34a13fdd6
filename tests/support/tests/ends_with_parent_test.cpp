// The simulators and the broker a fixture starts end with the test process however it
// ends: here it is killed (as ctest kills a test past its time limit), and none of
// its fixtures' processes outlives it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "camsim_fixture.h"
#include "cloudsim_fixture.h"
#include "mosquitto_fixture.h"

namespace {

constexpr char kHelperVariable[] = "CORVANE_ENDS_WITH_PARENT_HELPER";

// The running children of a process (read from /proc).
std::vector<pid_t> childrenOf(pid_t parent) {
  std::vector<pid_t> found;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const pid_t pid = entry.toInt(&number);
    if (!number) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() >= 2 && fields[1].toInt() == parent) found.push_back(pid);
  }
  return found;
}

// Started by the case below in a process of its own: the fixtures, then "ready" and a
// wait to be killed.
TEST(EndsWithParentHelper, DISABLED_StartsEveryFixtureAndWaits) {
  if (qEnvironmentVariableIsEmpty(kHelperVariable)) GTEST_SKIP() << "run by FixtureProcessesEndWhenTheTestIsKilled";
  std::string error;
  auto camsim = testsupport::CamsimFixture::start(nlohmann::json{{"devices", {{{"id", "CAM1"}}}}}, &error);
  ASSERT_TRUE(camsim) << error;
  testsupport::CloudsimFixture cloudsim;
  ASSERT_TRUE(cloudsim.started()) << cloudsim.error();
  testsupport::MosquittoFixture::Options options;
  options.caFile = cloudsim.caPath();
  options.certificate = testsupport::CloudsimFixture::serverCertificatePath();
  options.privateKey = testsupport::CloudsimFixture::serverKeyPath();
  testsupport::MosquittoFixture broker(options);
  ASSERT_TRUE(broker.started()) << broker.error();
  std::printf("ready\n");
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::seconds(60));
}

TEST(EndsWithParent, FixtureProcessesEndWhenTheTestIsKilled) {
  QProcess helper;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kHelperVariable, "1");
  helper.setProcessEnvironment(env);
  helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  helper.start(QCoreApplication::applicationFilePath(),
               {"--gtest_also_run_disabled_tests", "--gtest_filter=EndsWithParentHelper.*"});
  ASSERT_TRUE(helper.waitForStarted(5000));
  QByteArray output;
  while (!output.contains("ready\n") && helper.waitForReadyRead(30000)) output += helper.readAllStandardOutput();
  ASSERT_TRUE(output.contains("ready\n")) << output.toStdString();

  // camsim, cloudsim and mosquitto (the helper's children), each held by a pidfd so that
  // a reused number cannot pass for one of them.
  std::vector<int> fixtures;
  for (const pid_t child : childrenOf(static_cast<pid_t>(helper.processId()))) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    if (fd >= 0) fixtures.push_back(fd);
  }
  ASSERT_GE(fixtures.size(), 3u) << output.toStdString();

  ::kill(static_cast<pid_t>(helper.processId()), SIGKILL);
  ASSERT_TRUE(helper.waitForFinished(5000));
  // A pidfd reads as ready once its process has ended.
  for (const int fd : fixtures) {
    pollfd ended{fd, POLLIN, 0};
    EXPECT_EQ(::poll(&ended, 1, 5000), 1) << "a fixture's process outlived its killed test";
    ::close(fd);
  }
}

}  // namespace
