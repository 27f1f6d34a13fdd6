/*
 * Runs camsim as a child process in a work folder of its own and talks to it three ways: a ready
 * file tells the ports, a pipe on its standard input takes control commands, and a JSON-lines log
 * brings back entries and answers. Both start functions make the folder and go through launch,
 * which succeeds only once the ready file is complete. The log readers share the offset set by
 * markLog, and control is a write to the pipe followed by a wait on the log.
 */
#include "camsim_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "ends_with_parent.h"

namespace testsupport {
namespace {

using namespace std::chrono_literals;

std::string readWhole(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::filesystem::path makeWorkDir() {
  // mkdtemp replaces the six X's in place, so the pattern must be a string that can be written to.
  auto pattern = (std::filesystem::temp_directory_path() / "camsim-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

}  // namespace

std::unique_ptr<CamsimFixture> CamsimFixture::start(const nlohmann::json& fixture, std::string* error) {
  // On each failure below, the destructor of `self` stops what was started and removes the folder,
  // so launch copies camsim's output into *error before it returns.
  std::unique_ptr<CamsimFixture> self(new CamsimFixture);
  self->workDir_ = makeWorkDir();
  if (self->workDir_.empty()) {
    if (error) *error = "cannot make a work folder";
    return nullptr;
  }
  const auto fixtureFile = self->workDir_ / "fixture.json";
  std::ofstream(fixtureFile) << fixture.dump(2);
  if (!self->launch(fixtureFile, error)) return nullptr;
  return self;
}

std::unique_ptr<CamsimFixture> CamsimFixture::startWithFile(const std::filesystem::path& fixtureFile,
                                                           std::string* error) {
  std::unique_ptr<CamsimFixture> self(new CamsimFixture);
  self->workDir_ = makeWorkDir();
  if (self->workDir_.empty()) {
    if (error) *error = "cannot make a work folder";
    return nullptr;
  }
  if (!self->launch(std::filesystem::absolute(fixtureFile), error)) return nullptr;
  return self;
}

bool CamsimFixture::launch(const std::filesystem::path& fixtureFile, std::string* error) {
  ::signal(SIGPIPE, SIG_IGN);  // a write to a camsim that died must not end the test
  logPath_ = workDir_ / "camsim.log.jsonl";
  const auto readyFile = workDir_ / "ready.json";
  const auto outputFile = workDir_ / "camsim.out";
  int control[2];
  // O_CLOEXEC closes both ends at the exec, while the copy dup2 puts on standard input stays open.
  // Otherwise camsim would hold the writing end of its own input and never see it close.
  if (::pipe2(control, O_CLOEXEC) != 0) {
    if (error) *error = "cannot make a pipe";
    return false;
  }
  const std::string program = CORVANE_CAMSIM_PATH;
  std::vector<std::string> arguments = {
      program,           "--fixture",    fixtureFile.string(), "--listen",    "127.0.0.1:0", "--log",
      logPath_.string(), "--ready-file", readyFile.string(),   "--ap-listen", "127.0.0.1:0",
      "--lan-listen",    "127.0.0.1:0"};
  // The pointers lead into `arguments`, which must stay unchanged until the exec. Both are built
  // before the fork because allocating in the child of a threaded process can deadlock.
  std::vector<char*> argv;
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Taken before the fork: if the test died early, getppid in the child would name another
  // process.
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    // Only calls that are safe after fork in a process with threads, up to the exec.
    endWithParent(parent);
    const int output = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit rather than exit, which would run the test's exit handlers and flush its copied
    // buffers a second time. The wait loop below then finds the child ended.
    if (::dup2(control[0], STDIN_FILENO) < 0 || output < 0 || ::dup2(output, STDOUT_FILENO) < 0 ||
        ::dup2(output, STDERR_FILENO) < 0)
      ::_exit(127);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(control[0]);
  // Kept before the fork's result is checked, so stop closes it even when there is no child.
  controlFd_ = control[1];
  if (pid_ < 0) {
    pid_ = -1;
    if (error) *error = "cannot start " + program;
    return false;
  }

  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (std::filesystem::exists(readyFile)) {
      // A half-written file parses to a discarded value, which is no object, so the next round
      // tries again.
      const auto ready = nlohmann::json::parse(readWhole(readyFile), nullptr, false);
      if (ready.is_object() && ready.contains("init_string") && ready.contains("port")) {
        initString_ = ready.at("init_string").get<std::string>();
        port_ = ready.at("port").get<uint16_t>();
        apPort_ = ready.value("ap_port", uint16_t{0});
        lanPort_ = ready.value("lan_port", uint16_t{0});
        return true;
      }
    }
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child is reaped here, and its number may be given to another process; -1 keeps stop
      // from signalling that one.
      pid_ = -1;
      if (error) *error = "camsim ended at start: " + readWhole(outputFile);
      return false;
    }
    std::this_thread::sleep_for(10ms);
  }
  if (error) *error = "camsim did not get ready in 10 s: " + readWhole(outputFile);
  stop();
  return false;
}

CamsimFixture::~CamsimFixture() {
  // The process goes first, so that it does not write into a folder being removed.
  stop();
  std::error_code ignored;
  if (!workDir_.empty()) std::filesystem::remove_all(workDir_, ignored);
}

void CamsimFixture::stop() {
  if (controlFd_ >= 0) {
    ::close(controlFd_);
    controlFd_ = -1;
  }
  // Makes a second call harmless, and keeps kill from getting -1, which would signal every process
  // the user may signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  int status = 0;
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(5ms);
  }
  pid_ = -1;
}

void CamsimFixture::markLog() {
  std::error_code error;
  const auto size = std::filesystem::file_size(logPath_, error);
  logStart_ = error ? 0 : size;
}

std::vector<nlohmann::json> CamsimFixture::readLog() const {
  std::vector<nlohmann::json> entries;
  std::ifstream in(logPath_);
  // With the mark at 120, byte 119 is read: if it is a line break, reading starts at 120 with a
  // whole line, otherwise the rest of the cut line is skipped.
  if (logStart_ > 0) {
    // A line camsim was writing at the mark belongs to the time before it.
    in.seekg(static_cast<std::streamoff>(logStart_ - 1));
    if (in.get() != '\n') in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  for (std::string line; std::getline(in, line);) {
    auto entry = nlohmann::json::parse(line, nullptr, false);
    if (!entry.is_discarded()) entries.push_back(std::move(entry));  // a line being written is skipped
  }
  return entries;
}

std::vector<nlohmann::json> CamsimFixture::commands(const std::string& deviceId) const {
  std::vector<nlohmann::json> out;
  for (auto& entry : readLog())
    if (entry.contains("command") && (deviceId.empty() || entry.value("device", "") == deviceId))
      out.push_back(std::move(entry));
  return out;
}

// Every round reads the log again from the mark, so `match` can see the same entry many times. At
// least one round runs, even with a time-out of 0.
bool CamsimFixture::waitForLog(const std::function<bool(const nlohmann::json&)>& match,
                               std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    for (const auto& entry : readLog())
      if (match(entry)) return true;
    std::this_thread::sleep_for(5ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

bool CamsimFixture::control(const nlohmann::json& command, std::chrono::milliseconds timeout) {
  if (controlFd_ < 0) return false;
  nlohmann::json line = command;
  // Ties the answer to this command. Numbers start at 1, so an entry without "seq", read as 0
  // below, cannot match.
  const int seq = nextSeq_++;
  line["seq"] = seq;
  const std::string text = line.dump() + "\n";
  // With SIGPIPE ignored by launch, writing to an ended camsim fails here instead of ending the
  // test.
  if (::write(controlFd_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return false;
  bool ok = false;
  // A refused command also ends the wait; `ok` then carries the refusal.
  const bool answered = waitForLog(
      [&](const nlohmann::json& entry) {
        if (entry.value("event", "") != "control" || entry.value("seq", 0) != seq) return false;
        ok = entry.value("ok", false);
        return true;
      },
      timeout);
  return answered && ok;
}

}  // namespace testsupport
