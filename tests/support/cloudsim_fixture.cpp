/*
 * Runs cloudsim as a child process with a temporary folder of its own and, by default, a
 * certificate signed by a test CA. The constructor turns the options into an argument list; launch
 * starts the program and learns its ports from its output and ready file, and restart uses the
 * same list again with the ports learned. Commands go in on standard input and are confirmed with
 * "ok" on standard output, while requests are read back from a log file. A failed start shows in
 * error_, not as an exception.
 */
#include "cloudsim_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <fstream>
#include <string>

#include <signal.h>

#include "ends_with_parent.h"
#include "stopped_process.h"

namespace testsupport {

namespace {

// Runs a program to its end; false with its error output in `error` when it fails.
bool run(const QString& program, const QStringList& arguments, const QString& folder, std::string* error) {
  QProcess process;
  process.setWorkingDirectory(folder);
  process.start(program, arguments);
  // The exit code means something only after a normal exit, so a crash is ruled out first. A
  // program that cannot be started fails the wait.
  if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    *error = program.toStdString() + " failed: " + process.readAllStandardError().toStdString();
    return false;
  }
  return true;
}

// The test CA and the server certificate, made once per test process.
struct Certificates {
  // Belongs to a static object, so the keys and certificates stay on disk for all fixtures until
  // the test process ends.
  QTemporaryDir dir;
  std::string error;
  bool ready = false;

  // The order matters: signing in the last step needs the CA from the first and the request from
  // the second. The first failure skips the rest and leaves its message in `error`.
  Certificates() {
    const QString folder = dir.path();
    // The unnamed stream closes at the end of the statement, so the file is complete before
    // openssl reads it. A client that checks the host name accepts only the addresses listed here.
    std::ofstream(dir.filePath("server.ext").toStdString())
        << "subjectAltName=IP:127.0.0.1,IP:127.0.0.2,IP:127.0.0.3,IP:127.0.0.4,DNS:localhost\n"
           "basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\n"
           "extendedKeyUsage=serverAuth\n";
    // -nodes leaves the keys without a passphrase, so neither openssl nor the server has to ask
    // for one.
    const QStringList ecKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    ready = run("openssl",
                QStringList{"req", "-x509"} + ecKey +
                    QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Corvane Test CA",
                                "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                                "keyUsage=critical,keyCertSign,cRLSign"},
                folder, &error) &&
            run("openssl",
                QStringList{"req"} + ecKey +
                    QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost"},
                folder, &error) &&
            run("openssl",
                {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                 "server.pem", "-days", "2", "-extfile", "server.ext"},
                folder, &error);
  }
  std::filesystem::path file(const char* name) const { return dir.filePath(name).toStdString(); }
};

// Made at the first call. A failure is kept too, so each later fixture reports the same error
// without another try.
const Certificates& certificates() {
  static const Certificates made;
  return made;
}

}  // namespace

nlohmann::ordered_json CloudsimFixture::defaultFixture() {
  std::ifstream in(CLOUDSIM_DEFAULT_FIXTURE);
  return nlohmann::ordered_json::parse(in, nullptr, false);
}

std::string CloudsimFixture::program() { return CORVANE_CLOUDSIM_PATH; }

CloudsimFixture::CloudsimFixture(Options options) : dir_(std::make_unique<QTemporaryDir>()) {
  const Certificates& made = certificates();
  // No process exists after this return; pause, resume, kill, control and the destructor test
  // process_ for that.
  if (!made.ready) {
    error_ = made.error;
    return;
  }
  if (options.fixture.is_null()) options.fixture = defaultFixture();
  std::ofstream(dir_->filePath("fixture.json").toStdString()) << options.fixture.dump(2);

  if (options.certificate.empty()) options.certificate = made.file("server.pem");
  if (options.privateKey.empty()) options.privateKey = made.file("server.key");
  // Holds no fixed port, because restart passes this list again with ports of its own.
  arguments_ = {"--fixture",   dir_->filePath("fixture.json").toStdString(),
                "--cert",      options.certificate.string(),
                "--key",       options.privateKey.string(),
                "--log",       requestLogPath().string(),
                "--ready-file", dir_->filePath("ready.json").toStdString()};
  for (const auto& address : options.listen) arguments_.insert(arguments_.end(), {"--listen", address});
  if (options.probe) arguments_.insert(arguments_.end(), {"--probe-port", "0"});
  arguments_.insert(arguments_.end(), options.extraArguments.begin(), options.extraArguments.end());
  // The plain HTTP port is left to the system; launch reads the number chosen from the output, and
  // restart asks for it again.
  launch({"--http-port", "0"});
}

void CloudsimFixture::launch(const std::vector<std::string>& listenPorts) {
  QStringList arguments;
  for (const auto& argument : arguments_) arguments << QString::fromStdString(argument);
  for (const auto& argument : listenPorts) arguments << QString::fromStdString(argument);
  process_ = std::make_unique<QProcess>();
  // Errors go straight to the test's own error output, while standard output stays readable for
  // the port lines here and the "ok" in control.
  process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  endsWithParent(*process_);
  process_->start(QString::fromStdString(program()), arguments);
  QDeadlineTimer deadline(10000);
  QByteArray output;
  // Waits for the line break too: a read may end in the middle of the number, and "listening on
  // port 84" could be the start of 8443.
  const auto listening = [&output] {
    const int at = output.indexOf("listening on port ");
    return at >= 0 && output.indexOf('\n', at) >= 0;
  };
  while (!deadline.hasExpired() && !listening() && process_->state() != QProcess::NotRunning) {
    process_->waitForReadyRead(100);
    output += process_->readAllStandardOutput();
  }
  const QByteArray marker = "listening on port ";
  const int at = output.indexOf(marker);
  if (at < 0) {
    error_ = "cloudsim did not start: " + output.toStdString();
    port_ = 0;
    return;
  }
  // Converts everything after the marker, so the port line has to be the last output read:
  // "listening on port 8443" and a line break give 8443.
  port_ = output.mid(at + marker.size()).trimmed().toInt();
  const QByteArray plainMarker = "plain HTTP on port ";
  // The length is the line break's position less the marker's start and size. For "plain HTTP on
  // port 8080" at position 0, that is 23 - 0 - 19 = 4 digits.
  if (const int plain = output.indexOf(plainMarker); plain >= 0)
    httpPort_ = output.mid(plain + plainMarker.size(), output.indexOf('\n', plain) - plain - plainMarker.size()).toInt();
  std::ifstream ready(dir_->filePath("ready.json").toStdString());
  // A missing or broken ready file gives a discarded value, and the fields below keep what they
  // had.
  const auto readyJson = nlohmann::json::parse(ready, nullptr, false);
  if (readyJson.is_object() && readyJson.contains("wakeup")) wakeupPorts_ = readyJson["wakeup"];
  if (readyJson.is_object()) probePort_ = readyJson.value("probe_port", 0);
}

bool CloudsimFixture::pause() {
  return process_ && process_->state() == QProcess::Running && stopProcess(pid_t(process_->processId()));
}

void CloudsimFixture::resume() {
  // A paused process has not ended, so its state still reads Running and this test lets the signal
  // through.
  if (process_ && process_->state() == QProcess::Running) ::kill(pid_t(process_->processId()), SIGCONT);
}

void CloudsimFixture::kill() {
  if (!process_ || process_->state() == QProcess::NotRunning) return;
  // SIGKILL ends a paused process as well, so no resume is needed first.
  process_->kill();
  process_->waitForFinished(5000);
}

bool CloudsimFixture::restart() {
  kill();
  // Copied because launch overwrites port_, with 0 when the start fails. Clients holding the old
  // address can connect again only if the same port comes back.
  const int port = port_;
  launch({"--port", std::to_string(port), "--http-port", std::to_string(httpPort_)});
  // For a port of 0, launch has already set error_, and its message is kept.
  if (port_ != port && port_ > 0) error_ = "cloudsim came up on port " + std::to_string(port_) + ", not " + std::to_string(port);
  return port_ == port;
}

// The folder is a member and is removed only after this body, when the process has had its time to
// end.
CloudsimFixture::~CloudsimFixture() {
  if (!process_ || process_->state() == QProcess::NotRunning) return;
  resume();  // a paused cloudsim takes its SIGTERM only once it runs
  process_->terminate();
  if (!process_->waitForFinished(5000)) {
    process_->kill();
    process_->waitForFinished(5000);
  }
}

std::string CloudsimFixture::hostPort(const std::string& address) const {
  return address + ":" + std::to_string(port_);
}

std::string CloudsimFixture::baseUrl(const std::string& address) const { return "https://" + hostPort(address); }

std::filesystem::path CloudsimFixture::caPath() const { return certificates().file("ca.pem"); }
std::filesystem::path CloudsimFixture::serverCertificatePath() { return certificates().file("server.pem"); }
std::filesystem::path CloudsimFixture::serverKeyPath() { return certificates().file("server.key"); }

std::filesystem::path CloudsimFixture::requestLogPath() const { return dir_->filePath("requests.jsonl").toStdString(); }

std::vector<nlohmann::json> CloudsimFixture::requests() const {
  std::vector<nlohmann::json> lines;
  std::ifstream in(requestLogPath());
  std::string line;
  while (std::getline(in, line)) {
    // A line still being written does not parse and is left out; a later call reads the whole log
    // again and finds it.
    auto parsed = nlohmann::json::parse(line, nullptr, false);
    if (!parsed.is_discarded()) lines.push_back(std::move(parsed));
  }
  return lines;
}

std::vector<nlohmann::json> CloudsimFixture::requestsTo(const std::string& path) const {
  std::vector<nlohmann::json> matching;
  for (auto& request : requests())
    if (request.value("path", "") == path) matching.push_back(std::move(request));
  return matching;
}

bool CloudsimFixture::waitForRequests(const std::string& path, size_t count,
                                      std::chrono::milliseconds timeout) const {
  QDeadlineTimer deadline(timeout);
  // Counts from the start of the log, so requests made before this call count too. The check comes
  // before the deadline, so it is made at least once.
  while (requestsTo(path).size() < count) {
    if (deadline.hasExpired()) return false;
    // Lets a Qt client on this thread send its requests; with a plain sleep they would not go out.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  return true;
}

bool CloudsimFixture::setDelay(const std::string& path, std::chrono::milliseconds delay) {
  return control({{"cmd", "set_delay"}, {"path", path}, {"ms", delay.count()}});
}

bool CloudsimFixture::setStatus(const std::string& path, int status, const nlohmann::json& body) {
  return control({{"cmd", "set_status"}, {"path", path}, {"status", status}, {"body", body}});
}

bool CloudsimFixture::control(const nlohmann::json& command) {
  if (!process_) return false;
  // dump without an indent escapes line breaks inside texts, so a command is exactly one line.
  process_->write(QByteArray::fromStdString(command.dump() + "\n"));
  QDeadlineTimer deadline(5000);
  QByteArray output;
  // The answer carries no number, so commands go one at a time. waitForReadyRead also pushes out
  // the buffered write, without an event loop. A paused cloudsim cannot answer, which gives false
  // after five seconds.
  while (!deadline.hasExpired() && !output.contains("ok\n")) {
    process_->waitForReadyRead(100);
    output += process_->readAllStandardOutput();
  }
  return output.contains("ok\n");
}

}  // namespace testsupport
