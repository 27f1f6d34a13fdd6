/*
 * Runs a real mosquitto process out of one temporary folder that holds its password file, ACL,
 * configuration and log. The constructor writes the passwords once, then for each attempt takes
 * two ports, writes the configuration and starts the broker; a failure leaves running_ false and
 * its reason in error_. A later start() reuses the files in the folder, so the broker comes back
 * with the same ports and accounts. The log also steers control: the constructor decides from it
 * whether to try again.
 */
#include "mosquitto_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ends_with_parent.h"
#include "stopped_process.h"

namespace testsupport {

namespace mosquitto_fixture_cpp {

bool run(const QString& program, const QStringList& arguments, std::string* error) {
  QProcess process;
  process.start(program, arguments);
  // waitForFinished() is also false for a program that could not be started, so a missing tool and
  // a run past 30 seconds end here like a non-zero exit code.
  if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    *error = program.toStdString() + " failed: " + process.readAllStandardError().toStdString();
    return false;
  }
  return true;
}

}  // namespace mosquitto_fixture_cpp

MosquittoFixture::MosquittoFixture(Options options)
    : options_(std::move(options)), dir_(std::make_unique<QTemporaryDir>()) {
  if (!writePasswords()) return;
  // The held ports are given to nobody else, so a start fails on them only when
  // something bound one by its number; then the broker starts again on two others.
  for (int attempt = 0; attempt < 5; ++attempt) {
    port_ = ReservedPort();
    testPort_ = ReservedPort();
    if (port() == 0 || testPort() == 0) {
      error_ = "no loopback port could be held";
      return;
    }
    writeConfiguration();
    if (start()) return;
    const bool taken = log().find("Address already in use") != std::string::npos;
    stop();
    if (!taken) return;
  }
}

MosquittoFixture::~MosquittoFixture() { stop(); }

bool MosquittoFixture::writePasswords() {
  const QString passwords = dir_->filePath("passwd");
  // Without -c, mosquitto_passwd updates an existing file, so an empty one has to be there before
  // the first account.
  std::ofstream(passwords.toStdString()).close();
  std::vector<Account> all = options_.accounts;
  all.push_back(options_.cloudUser);
  for (const Account& account : all) {
    if (!mosquitto_fixture_cpp::run("mosquitto_passwd", {"-b", passwords, QString::fromStdString(account.user),
                                                         QString::fromStdString(account.password)},
                                    &error_)) {
      return false;
    }
  }
  // The topic line belongs to the user named above it, while the pattern line applies to every
  // user with %u replaced by the user name: an account "alice" gets app/alice/# but not app/bob/#.
  std::ofstream(dir_->filePath("acl").toStdString()) << "user " << options_.cloudUser.user
                                                     << "\ntopic readwrite app/#\n\npattern readwrite app/%u/#\n";
  return true;
}

void MosquittoFixture::writeConfiguration() {
  // The constructor searches the log for "Address already in use"; text left from the attempt
  // before would make it retry for a reason that no longer holds.
  std::filesystem::remove(dir_->filePath("mosquitto.log").toStdString());
  std::ostringstream config;
  const auto tls = [&] {
    config << "cafile " << options_.caFile.string() << "\ncertfile " << options_.certificate.string() << "\nkeyfile "
           << options_.privateKey.string() << "\nrequire_certificate false\n";
  };
  // With per_listener_settings false, one password file and one ACL serve both listeners. Without
  // "user root", a broker started as root would switch to an unprivileged user, who cannot enter
  // the owner-only temporary folder.
  config << "per_listener_settings false\nallow_anonymous false\npersistence false\nuser root\n"
         << "password_file " << dir_->filePath("passwd").toStdString() << "\nacl_file "
         << dir_->filePath("acl").toStdString() << "\nlog_dest file " << dir_->filePath("mosquitto.log").toStdString()
         << "\nlog_type all\nconnection_messages true\n";
  if (options_.unboundedQueues) config << "max_queued_messages 1000000\nmax_queued_bytes 0\n";
  config << "listener " << port() << " 127.0.0.1\n";
  tls();
  config << "listener " << testPort() << " 127.0.0.1\n";
  tls();
  std::ofstream(dir_->filePath("mosquitto.conf").toStdString()) << config.str();
}

bool MosquittoFixture::start() {
  if (running_) return true;
  if (port() == 0 || testPort() == 0) return false;
  process_ = std::make_unique<QProcess>();
  process_->setProcessChannelMode(QProcess::ForwardedChannels);
  endsWithParent(*process_);
  process_->start("mosquitto", {"-c", dir_->filePath("mosquitto.conf")});
  if (!process_->waitForStarted(5000)) {
    error_ = "mosquitto did not start";
    return false;
  }
  // Ready once both listeners accept connections.
  QDeadlineTimer deadline(10000);
  const auto accepts = [](int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return ok;
  };
  while (!deadline.hasExpired() && process_->state() == QProcess::Running && !(accepts(port()) && accepts(testPort()))) {
    QThread::msleep(20);
  }
  // The loop also ends at the deadline, so both ports are tried once more to decide the result.
  running_ = process_->state() == QProcess::Running && accepts(port()) && accepts(testPort());
  if (!running_) error_ = "mosquitto is not listening: " + log();
  return running_;
}

// running_ stays true during a pause, so started() still holds and start() returns at once without
// resuming the broker.
bool MosquittoFixture::pause() {
  return process_ && process_->state() == QProcess::Running && stopProcess(pid_t(process_->processId()));
}

void MosquittoFixture::resume() {
  if (process_ && process_->state() == QProcess::Running) ::kill(pid_t(process_->processId()), SIGCONT);
}

// Harmless when repeated, since process_ is null after the first call. Clearing running_ is what
// lets a later start() launch a new process.
void MosquittoFixture::stop() {
  if (!process_) return;
  resume();  // a paused broker takes its SIGTERM only once it runs
  if (process_->state() != QProcess::NotRunning) {
    process_->terminate();
    if (!process_->waitForFinished(5000)) {
      process_->kill();
      process_->waitForFinished(5000);
    }
  }
  process_.reset();
  running_ = false;
}

std::string MosquittoFixture::log() const {
  std::ifstream in(dir_->filePath("mosquitto.log").toStdString());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool MosquittoFixture::waitForLog(const std::string& text, std::chrono::milliseconds timeout) const {
  QDeadlineTimer deadline(timeout.count());
  while (!deadline.hasExpired()) {
    if (log().find(text) != std::string::npos) return true;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  // A last look finds text that arrived during the final sleep, and makes a zero timeout a single
  // check.
  return log().find(text) != std::string::npos;
}

}  // namespace testsupport
