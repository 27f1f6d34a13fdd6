// Starts the real executable: single-instance behaviour and start failures.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

namespace {

const QString kBinDir = QStringLiteral(RUNNER_BIN_DIR);
const QString kInstanceName = QStringLiteral("com.tolmek.Corvane Durud.MainWindow");

class RunnerProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(QDir(home_.path()).mkpath("runtime"));
    QFile::setPermissions(home_.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner);
  }

  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home_.path());
    env.insert("XDG_RUNTIME_DIR", home_.filePath("runtime"));
    env.insert("XDG_DATA_HOME", home_.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home_.filePath("config"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
  }

  std::unique_ptr<QProcess> Start(const QStringList& arguments, const QString& program = kBinDir + "/app_corvane_desktop",
                                  QProcessEnvironment env = {}) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env.isEmpty() ? Environment() : env);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(program, arguments);
    EXPECT_TRUE(process->waitForStarted(5000));
    return process;
  }

  // The main window is up once it serves its activation socket.
  bool WaitForMainWindow() const {
    const QString socket = home_.filePath("runtime/" + kInstanceName + ".activate");
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
      if (QFile::exists(socket)) return true;
      QThread::msleep(20);
    }
    return false;
  }

  static void Stop(QProcess& process) {
    process.kill();
    process.waitForFinished(5000);
  }

  // A short name: the runtime folder holds the activation socket, whose path has at
  // most 107 bytes.
  QTemporaryDir home_{QDir::tempPath() + "/h-XXXXXX"};
};

TEST_F(RunnerProcessTest, SecondPlainStartActivatesTheFirstAndEndsWithZero) {
  auto first = Start({});
  ASSERT_TRUE(WaitForMainWindow()) << first->readAll().toStdString();

  QElapsedTimer timer;
  timer.start();
  auto second = Start({});
  ASSERT_TRUE(second->waitForFinished(10000));
  const qint64 elapsed = timer.elapsed();
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_GE(elapsed, 1400);  // 16 attempts, 100 ms apart
  EXPECT_EQ(first->state(), QProcess::Running);
  Stop(*first);
}

TEST_F(RunnerProcessTest, ExemptStartsRunBesideTheMainWindow) {
  auto first = Start({});
  ASSERT_TRUE(WaitForMainWindow());
  // A sub render window with its payload, and a bare file path (in this edition the
  // app treats it as a main window, which then waits seconds for its own port).
  const QByteArray payload =
      QByteArray(R"({"MultiScreen":"MultiScreenVideo","MultiScreenVideoArgs":{}})")
          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  for (const QStringList& arguments : {QStringList{"--sub-window", "--payload=" + QString::fromLatin1(payload)},
                                       QStringList{home_.filePath("clip.kq")}}) {
    auto exempt = Start(arguments);
    // A start blocked by the runner would end with 0 after about 1.5 s.
    EXPECT_FALSE(exempt->waitForFinished(2500)) << arguments.join(' ').toStdString() << " ended with "
                                                << exempt->exitCode();
    Stop(*exempt);
  }
  Stop(*first);
}

// Qt never reads its own options out of the app's arguments.
TEST_F(RunnerProcessTest, QtOptionsAmongTheArgumentsDoNotReachQt) {
  QProcessEnvironment env = Environment();
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  auto receiver = Start({"--page-share-receiver", "-platform", "xcb", "-qwindowtitle", "x"}, kBinDir +
                        "/app_corvane_desktop", env);
  EXPECT_FALSE(receiver->waitForFinished(3000)) << receiver->readAll().toStdString();
  // Its log, once it has started as the receiver (more than 3 s on a loaded machine).
  const auto logged = [&] {
    return !QDir(home_.filePath("data/app_corvane_desktop/page_share_receiver"))
                .entryList({"KQLogPageShareReceiver-*.log"}, QDir::Files)
                .isEmpty();
  };
  QElapsedTimer waited;
  waited.start();
  while (!logged() && receiver->state() == QProcess::Running && waited.elapsed() < 30000) QThread::msleep(50);
  EXPECT_TRUE(logged()) << receiver->readAll().toStdString();
  EXPECT_EQ(receiver->state(), QProcess::Running);
  Stop(*receiver);
}

// Without XDG_RUNTIME_DIR the lock lives in <tmp>/corvane-<uid>. Another user who
// made that folder first, and holds a lock in it, must not send every start away.
TEST_F(RunnerProcessTest, ForeignFallbackLockFolderIsRefusedAndTheWindowStarts) {
  if (::geteuid() != 0) GTEST_SKIP() << "making another user's folder needs root";
  const QString tmp = home_.filePath("tmp");
  const QString folder = tmp + QStringLiteral("/corvane-%1").arg(::getuid());
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile lock(folder + "/" + kInstanceName + ".lock");
  ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
  ASSERT_EQ(::flock(lock.handle(), LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(::chown(folder.toLocal8Bit().constData(), 65534, 65534), 0);

  QProcessEnvironment env = Environment();
  env.remove("XDG_RUNTIME_DIR");
  env.insert("TMPDIR", tmp);
  auto process = Start({}, kBinDir + "/app_corvane_desktop", env);
  // A start sent away by the foreign lock would end with 0 after about 1.5 s.
  EXPECT_FALSE(process->waitForFinished(3000)) << "ended with " << process->exitCode();
  const QByteArray output = process->readAll();
  EXPECT_TRUE(output.contains("running without the single-instance rule")) << output.toStdString();
  EXPECT_TRUE(output.contains("belongs to user 65534")) << output.toStdString();
  Stop(*process);
}

TEST_F(RunnerProcessTest, MissingAppLibraryEndsWithOne) {
  // A copy of the executable in a folder without data/libapp.so.
  const QString copy = home_.filePath("app_corvane_desktop");
  ASSERT_TRUE(QFile::copy(kBinDir + "/app_corvane_desktop", copy));
  QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QProcessEnvironment env = Environment();
  env.insert("LD_LIBRARY_PATH", kBinDir);
  auto process = Start({}, copy, env);
  ASSERT_TRUE(process->waitForFinished(10000));
  EXPECT_EQ(process->exitCode(), 1);
  EXPECT_TRUE(process->readAll().contains("libapp.so"));
}

}  // namespace
