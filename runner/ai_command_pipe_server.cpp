#include "ai_command_pipe_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "basedeps/main_thread_runner.h"
#include "engine/engine.h"
#include "engine/method_call.h"
#include "engine/method_channel.h"
#include "engine/method_result.h"
#include "runner_channels.h"
#include "single_instance.h"

namespace runner {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;
using Clock = std::chrono::steady_clock;

constexpr const char* kReadFailedCode = "read_failed";
constexpr const char* kReadFailedMessage = "Failed to read AI command request";
constexpr const char* kTimeoutCode = "request_timeout";
constexpr const char* kTimeoutMessage = "AI command handler timed out";
// How long the rest of a request is drained after the reply, so that closing a socket
// with unread bytes does not reset the connection before the client read the reply.
constexpr auto kDrainLimit = std::chrono::milliseconds(1000);

// json11's string form: the two-character escapes, \u00XX below 0x20, and the line
// and paragraph separators escaped; every other byte as it is.
void AppendJsonString(std::string& out, const std::string& text) {
  out += '"';
  for (size_t i = 0; i < text.size(); ++i) {
    const auto ch = static_cast<unsigned char>(text[i]);
    switch (ch) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (ch < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", ch);
          out += escape;
        } else if (ch == 0xe2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xa8 || static_cast<unsigned char>(text[i + 2]) == 0xa9)) {
          out += static_cast<unsigned char>(text[i + 2]) == 0xa8 ? "\\u2028" : "\\u2029";
          i += 2;
        } else {
          out += static_cast<char>(ch);
        }
    }
  }
  out += '"';
}

bool PeerIsSameUser(int fd) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == ::getuid();
}

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size());
  return address;
}

// Whether a live process listens on `path`.
bool SomeoneListens(const std::string& path) {
  const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  const sockaddr_un address = AddressOf(path);
  const bool connected = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(probe);
  return connected;
}

const std::string* FindText(const EncodableMap& map, const char* key) {
  const auto found = map.find(EncodableValue(key));
  return found == map.end() ? nullptr : std::get_if<std::string>(&found->second);
}

struct ServerHolder {
  std::unique_ptr<AiCommandPipeServer> server;
};

ServerHolder& Holder() {
  static auto* holder = new ServerHolder;
  return *holder;
}

}  // namespace

struct AiCommandPipeServer::AnswerSlot {
  std::mutex mutex;
  std::condition_variable filled;
  std::optional<std::string> text;

  void Fill(std::string value) {
    {
      std::lock_guard lock(mutex);
      if (text) return;
      text = std::move(value);
    }
    filled.notify_all();
  }
};

AiCommandPipeServer::AiCommandPipeServer(engine::BinaryMessenger* messenger, std::string runtime_folder)
    : messenger_(messenger),
      channel_(std::make_shared<engine::MethodChannel>(messenger, kAiCommandPipeChannel)),
      runtime_folder_(std::move(runtime_folder)),
      wake_fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  channel_->SetMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    HandleMethodCall(call, std::move(result));
  });
}

AiCommandPipeServer::~AiCommandPipeServer() {
  Stop();
  channel_->SetMethodCallHandler(nullptr);
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

std::optional<std::string> AiCommandPipeServer::PipePathFor(const std::string& folder, const std::string& pipe_name) {
  if (folder.empty()) return std::nullopt;
  std::string path = folder + "/" + pipe_name;
  if (path.size() >= sizeof(sockaddr_un{}.sun_path)) return std::nullopt;
  return path;
}

bool AiCommandPipeServer::IsValidPipeName(const std::string& pipe_name) {
  if (pipe_name.empty() || pipe_name.size() > 100 || pipe_name == "." || pipe_name == "..") return false;
  for (const char ch : pipe_name) {
    const bool allowed = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                         ch == '.' || ch == '_' || ch == '-';
    if (!allowed) return false;
  }
  return true;
}

EncodableMap AiCommandPipeServer::BuildStatusMap(bool ok, const std::string& code, const std::string& message,
                                                 const std::string& pipe_name, const std::string& pipe_path) {
  EncodableMap map{{EncodableValue("ok"), EncodableValue(ok)},
                   {EncodableValue("code"), EncodableValue(code)},
                   {EncodableValue("message"), EncodableValue(message)}};
  if (!pipe_name.empty()) {
    map[EncodableValue("pipeName")] = EncodableValue(pipe_name);
    map[EncodableValue("pipePath")] = EncodableValue(pipe_path);
  }
  return map;
}

std::string AiCommandPipeServer::BuildErrorReply(const std::string& code, const std::string& message) {
  std::string out = "{\"code\": ";
  AppendJsonString(out, code);
  out += ", \"message\": ";
  AppendJsonString(out, message);
  out += ", \"ok\": false}";
  return out;
}

int32_t AiCommandPipeServer::ReadTimeoutMs(const EncodableValue* value) {
  int32_t timeout = 0;
  if (value) {
    if (const auto* narrow = value->GetIf<int32_t>()) {
      timeout = *narrow;
    } else if (const auto* wide = value->GetIf<int64_t>()) {
      timeout = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(*wide)));
    }
  }
  return timeout > 0 ? timeout : kDefaultTimeoutMs;
}

std::string AiCommandPipeServer::pipe_path() const {
  std::lock_guard lock(mutex_);
  return pipe_path_;
}

bool AiCommandPipeServer::Start(const std::string& pipe_name, int32_t timeout_ms) {
  Stop();
  std::lock_guard lock(mutex_);
  const std::string folder = runtime_folder_.empty() ? RuntimeFolder().path : runtime_folder_;
  const auto path = PipePathFor(folder, pipe_name);
  pipe_name_ = pipe_name;
  pipe_path_ = path ? *path : folder + "/" + pipe_name;
  timeout_ms_ = timeout_ms > 0 ? timeout_ms : kDefaultTimeoutMs;
  if (!path || wake_fd_ < 0) return false;
  uint64_t pending = 0;
  while (::read(wake_fd_, &pending, sizeof pending) > 0) {
  }
  running_ = true;
  try {
    accept_thread_ = std::thread([this] { ServerThreadProc(); });
  } catch (const std::system_error&) {
    running_ = false;
    return false;
  }
  return true;
}

void AiCommandPipeServer::Stop() {
  std::thread thread;
  {
    std::lock_guard lock(mutex_);
    if (!running_ && !accept_thread_.joinable()) return;
    running_ = false;
    thread = std::move(accept_thread_);
  }
  const uint64_t one = 1;
  if (wake_fd_ >= 0) (void)!::write(wake_fd_, &one, sizeof one);
  {
    std::lock_guard lock(slot_mutex_);
    if (current_slot_) current_slot_->Fill(BuildErrorReply(kTimeoutCode, kTimeoutMessage));
  }
  if (thread.joinable()) thread.join();
}

bool AiCommandPipeServer::WaitFor(int fd, short events, Clock::time_point deadline, bool until_stop) const {
  while (!until_stop || running_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd fds[2] = {{fd, events, 0}, {wake_fd_, POLLIN, 0}};
    const int ready = ::poll(fds, 2, static_cast<int>(std::min<long long>(left, 60000)));
    if (ready < 0 && errno != EINTR) return false;
    if (until_stop && fds[1].revents != 0) return false;
    if (fds[0].revents != 0) return true;
  }
  return false;
}

bool AiCommandPipeServer::SleepUnlessStopped(std::chrono::milliseconds span) {
  pollfd wake{wake_fd_, POLLIN, 0};
  (void)::poll(&wake, 1, static_cast<int>(span.count()));
  return running_;
}

int AiCommandPipeServer::OpenListener() {
  const std::string path = pipe_path_;
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    // A socket a crashed run left is replaced; a live one or any other file is not ours.
    if (!S_ISSOCK(info.st_mode) || SomeoneListens(path)) return -1;
    ::unlink(path.c_str());
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  const sockaddr_un address = AddressOf(path);
  // Nobody can connect before listen(): the mode is fixed before the socket accepts.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 16) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void AiCommandPipeServer::ServerThreadProc() {
  int listener = -1;
  struct stat own {};
  while (running_) {
    if (listener < 0) {
      listener = OpenListener();
      if (listener < 0) {
        SleepUnlessStopped(std::chrono::milliseconds(kRetryMs));
        continue;
      }
      ::stat(pipe_path_.c_str(), &own);
    }
    if (!WaitFor(listener, POLLIN, Clock::time_point::max())) continue;
    const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0) continue;
    ++accepted_;
    // A connection taken while Stop begins is still answered ("read_failed").
    if (PeerIsSameUser(client)) HandleClient(client);
    ::close(client);
  }
  if (listener >= 0) {
    ::close(listener);
    // Remove the socket only while it is still the one this run made.
    struct stat now {};
    if (::stat(pipe_path_.c_str(), &now) == 0 && now.st_ino == own.st_ino && now.st_dev == own.st_dev) {
      ::unlink(pipe_path_.c_str());
    }
  }
}

void AiCommandPipeServer::HandleClient(int client) {
  std::string line;
  if (ReadRequestLine(client, line) == ReadOutcome::Failed || line.empty()) {
    WriteReply(client, BuildErrorReply(kReadFailedCode, kReadFailedMessage));
  } else {
    std::string reply = DispatchToLumo(line);
    WriteReply(client, reply.empty() ? BuildErrorReply("empty_response", "AI command handler returned empty response")
                                     : std::move(reply));
  }
  ::shutdown(client, SHUT_WR);
  // Drop what the client still sends, up to its end or a short limit.
  const auto deadline = Clock::now() + kDrainLimit;
  char sink[kReadChunk];
  while (WaitFor(client, POLLIN, deadline)) {
    const ssize_t got = ::read(client, sink, sizeof sink);
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) break;
  }
}

AiCommandPipeServer::ReadOutcome AiCommandPipeServer::ReadRequestLine(int client, std::string& line) {
  line.clear();
  char buffer[kReadChunk];
  auto deadline = Clock::now() + idle_limit_;
  while (running_) {
    if (!WaitFor(client, POLLIN, deadline)) return ReadOutcome::Failed;
    const ssize_t got = ::read(client, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return line.empty() ? ReadOutcome::Failed : ReadOutcome::Line;
    for (ssize_t i = 0; i < got; ++i) {
      if (buffer[i] == '\n') return ReadOutcome::Line;
      line += buffer[i];
      if (line.size() > kMaxRequestBytes) {
        line.clear();
        return ReadOutcome::Failed;
      }
    }
    deadline = Clock::now() + idle_limit_;
  }
  return ReadOutcome::Failed;
}

std::string AiCommandPipeServer::DispatchToLumo(const std::string& line) {
  auto slot = std::make_shared<AnswerSlot>();
  {
    std::lock_guard lock(slot_mutex_);
    current_slot_ = slot;
  }
  if (!running_) slot->Fill(BuildErrorReply(kTimeoutCode, kTimeoutMessage));
  if (IMainThreadRunner* main = IMainThreadRunner::instance()) {
    std::weak_ptr<engine::MethodChannel> channel = channel_;
    main->post([channel, line, slot] {
      const auto live = channel.lock();
      if (!live) return;
      auto arguments = std::make_unique<EncodableValue>(EncodableMap{{EncodableValue("request"), EncodableValue(line)}});
      live->InvokeMethod(
          "handlePipeCommand", std::move(arguments),
          std::make_unique<engine::MethodResultFunctions>(
              [slot](const EncodableValue& value) {
                const auto* text = value.GetIf<std::string>();
                if (!text) {
                  slot->Fill(BuildErrorReply("invalid_lumo_response", "AI command handler did not return a JSON string"));
                } else if (text->empty()) {
                  slot->Fill(BuildErrorReply("empty_response", "AI command handler returned empty response"));
                } else {
                  slot->Fill(*text);
                }
              },
              [slot](const std::string& code, const std::string& message, const EncodableValue&) {
                slot->Fill(BuildErrorReply(code, message));
              },
              [slot] { slot->Fill(BuildErrorReply("lumo_handler_missing", "AI command Lumo handler is not registered")); }));
    });
  }
  std::string answer;
  {
    std::unique_lock lock(slot->mutex);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms_);
    slot->filled.wait_until(lock, deadline, [&] { return slot->text.has_value(); });
    answer = slot->text ? *slot->text : BuildErrorReply(kTimeoutCode, kTimeoutMessage);
  }
  std::lock_guard lock(slot_mutex_);
  if (current_slot_ == slot) current_slot_.reset();
  return answer;
}

void AiCommandPipeServer::WriteReply(int client, std::string text) {
  text += '\n';
  // A reply is still written once Stop began, but only for a moment.
  const auto deadline = Clock::now() + (running_ ? idle_limit_ : std::chrono::milliseconds(kStoppingWriteMs));
  size_t written = 0;
  while (written < text.size()) {
    if (!WaitFor(client, POLLOUT, deadline, false)) return;
    const size_t piece = std::min(kWriteChunk, text.size() - written);
    const ssize_t sent = ::send(client, text.data() + written, piece, MSG_NOSIGNAL);
    if (sent < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (sent <= 0) return;
    written += static_cast<size_t>(sent);
  }
}

void AiCommandPipeServer::HandleMethodCall(const engine::MethodCall& call,
                                           std::unique_ptr<engine::MethodResult> result) {
  const std::string& method = call.method_name();
  if (method == "startServer") {
    const auto* arguments = call.arguments()->GetIf<EncodableMap>();
    const std::string* name = arguments ? FindText(*arguments, "pipeName") : nullptr;
    if (!name || name->empty()) {
      result->Success(EncodableValue(BuildStatusMap(false, "invalid_pipe_name", "pipeName is required", {}, {})));
      return;
    }
    if (!IsValidPipeName(*name)) {
      result->Success(EncodableValue(BuildStatusMap(false, "invalid_pipe_name",
                                                    "pipeName may hold only A-Z, a-z, 0-9, '.', '_' and '-'", {}, {})));
      return;
    }
    const auto found = arguments->find(EncodableValue("timeoutMs"));
    const int32_t timeout = ReadTimeoutMs(found == arguments->end() ? nullptr : &found->second);
    const bool started = Start(*name, timeout);
    result->Success(EncodableValue(BuildStatusMap(
        started, started ? "ok" : "start_failed",
        started ? "AI command pipe server started" : "Failed to start AI command pipe server", *name, pipe_path())));
  } else if (method == "stopServer") {
    Stop();
    std::string name;
    {
      std::lock_guard lock(mutex_);
      name = pipe_name_;
    }
    result->Success(EncodableValue(BuildStatusMap(true, "ok", "AI command pipe server stopped", name, pipe_path())));
  } else if (method == "getState") {
    std::string name;
    {
      std::lock_guard lock(mutex_);
      name = pipe_name_;
    }
    const bool now_running = running_;
    EncodableMap map = BuildStatusMap(now_running, "ok", now_running ? "running" : "stopped", name, pipe_path());
    map[EncodableValue("running")] = EncodableValue(now_running);
    result->Success(EncodableValue(std::move(map)));
  } else {
    result->NotImplemented();
  }
}

void InstallAiCommandPipeServer(engine::Engine* engine) {
  if (!engine) return;
  engine::BinaryMessenger* messenger = engine->GetRegistrarForPlugin(kRunnerRegistrarName)->messenger();
  auto replaced = std::move(Holder().server);
  if (replaced) replaced->Stop();
  replaced.reset();
  Holder().server = std::make_unique<AiCommandPipeServer>(messenger);
}

void ShutdownAiCommandPipeServer() { Holder().server.reset(); }

AiCommandPipeServer* CurrentAiCommandPipeServer() { return Holder().server.get(); }

}  // namespace runner
