/*
 * Serves AI commands on a Unix domain socket: a client sends one line, the line goes to the app
 * logic over a method channel, and one reply line goes back. A single accept thread polls the
 * listener, the clients and two eventfds, and moves each client through reading, queued,
 * answering, writing and draining, with one request at a time in the app logic. The answer arrives
 * in an AnswerSlot, whose eventfd wakes the loop to send it. The client list belongs to that
 * thread and needs no lock; the server's settings and the current slot have a mutex each. Stop
 * clears the running flag, wakes the loop and joins the thread before anything it uses is
 * released.
 */
#include "ai_command_pipe_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <system_error>
#include <vector>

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
          // Skips the other two bytes of the separator, which the escape already stands for.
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
  // When the credentials cannot be read, the peer counts as another user.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == ::getuid();
}

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must be shorter than sun_path, which PipePathFor checks before the server thread
  // starts. The zeroed structure supplies the terminating zero.
  std::memcpy(address.sun_path, path.c_str(), path.size());
  return address;
}

// Whether a live process listens on `path`.
bool SomeoneListens(const std::string& path) {
  const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  const sockaddr_un address = AddressOf(path);
  // Connecting to a socket file that no process listens on is refused, so success means a live
  // server. The probe sends nothing and is closed at once.
  const bool connected = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(probe);
  return connected;
}

// Gives null both for a missing key and for a value that is not a string. The pointer leads into
// the map and is good as long as the map is.
const std::string* FindText(const EncodableMap& map, const char* key) {
  const auto found = map.find(EncodableValue(key));
  return found == map.end() ? nullptr : std::get_if<std::string>(&found->second);
}

struct ServerHolder {
  std::unique_ptr<AiCommandPipeServer> server;
};

ServerHolder& Holder() {
  // Never deleted, so no static destructor stops the server at process exit;
  // ShutdownAiCommandPipeServer does that.
  static auto* holder = new ServerHolder;
  return *holder;
}

}  // namespace

// The meeting point of two threads: a callback or Stop fills it, and the accept thread takes from
// it. It is held by shared pointer on both sides, so an answer that comes after its caller has
// gone still has a place to land.
struct AiCommandPipeServer::AnswerSlot {
  std::mutex mutex;
  std::optional<std::string> text;
  std::shared_ptr<int> answered;  // the server's eventfd, told of the fill

  void Fill(std::string value) {
    {
      std::lock_guard lock(mutex);
      // The first fill wins. When Stop has put in its time-out reply, the real answer arriving
      // later is dropped, and the other way round.
      if (text) return;
      text = std::move(value);
    }
    // Signalled after the text is stored, so the loop finds it there when it wakes.
    const uint64_t one = 1;
    if (answered) (void)!::write(*answered, &one, sizeof one);
  }
  std::optional<std::string> Take() {
    std::lock_guard lock(mutex);
    // Returns a copy and leaves the text in place, so a later Fill still finds the slot taken.
    return text;
  }
};

// One connection, from its accept to its close.
struct AiCommandPipeServer::Caller {
  // A caller normally goes through these in order. A read failure or a time-out leads straight to
  // writing, with an error as the reply.
  enum class Stage { reading, queued, answering, writing, draining };
  int fd = -1;
  Stage stage = Stage::reading;
  std::string line;
  std::string reply;  // with its LF, once known
  size_t written = 0;
  Clock::time_point opened;
  Clock::time_point deadline;  // of the stage it is in
  std::shared_ptr<AnswerSlot> slot;
  // A mark and not an immediate removal, because the loop matches callers to poll entries by index
  // during its turn.
  bool done = false;  // to be closed at this turn

  // Erasing the caller from the list is therefore what closes its connection.
  ~Caller() {
    if (fd >= 0) ::close(fd);
  }
};

// The callers of the accept thread, and what it does with them at each turn.
struct AiCommandPipeServer::Callers {
  // The list "all" owns the callers; "queue" and "answering" hold plain pointers into it. Remove
  // clears those before it destroys a caller.
  AiCommandPipeServer& server;
  std::vector<std::unique_ptr<Caller>> all;
  std::deque<Caller*> queue;  // lines read, waiting for the app logic in this order
  Caller* answering = nullptr;

  // Sets up the reply without sending any of it. The bytes go out in Write, which the loop,
  // MakeRoom and Finish call.
  void Reply(Caller& caller, std::string text, std::chrono::milliseconds within) {
    caller.reply = std::move(text) + "\n";
    caller.written = 0;
    caller.stage = Caller::Stage::writing;
    caller.deadline = Clock::now() + within;
  }
  void ReadFailed(Caller& caller) {
    Reply(caller, BuildErrorReply(kReadFailedCode, kReadFailedMessage), server.idle_limit_);
  }
  // The reply is due within the time-out from here, its wait for its turn included.
  void Queue(Caller& caller) {
    caller.stage = Caller::Stage::queued;
    caller.deadline = Clock::now() + std::chrono::milliseconds(server.timeout_ms_);
    queue.push_back(&caller);
  }

  void Read(Caller& caller) {
    char buffer[kReadChunk];
    const ssize_t got = ::read(caller.fd, buffer, sizeof buffer);
    // Nothing to read after all: the caller stays in its stage and the next poll tries again.
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (got <= 0) {
      // The end of the stream: a line without its LF is still executed.
      if (caller.line.empty()) {
        ReadFailed(caller);
      } else {
        Queue(caller);
      }
      return;
    }
    for (ssize_t i = 0; i < got; ++i) {
      if (buffer[i] == '\n') {
        // The rest of this read, and anything sent later, is dropped.
        if (caller.line.empty()) {
          ReadFailed(caller);
        } else {
          Queue(caller);
        }
        return;
      }
      caller.line += buffer[i];
      // Tested after the byte is added, so a line of exactly kMaxRequestBytes is accepted and one
      // byte more is refused.
      if (caller.line.size() > kMaxRequestBytes) {
        caller.line.clear();
        ReadFailed(caller);
        return;
      }
    }
  }

  void Write(Caller& caller) {
    while (caller.written < caller.reply.size()) {
      const size_t piece = std::min(kWriteChunk, caller.reply.size() - caller.written);
      // Without MSG_NOSIGNAL, a client that has closed its end would raise SIGPIPE, which by
      // default ends the process.
      const ssize_t sent = ::send(caller.fd, caller.reply.data() + caller.written, piece, MSG_NOSIGNAL);
      if (sent < 0 && errno == EINTR) continue;
      // The socket buffer is full. The count of bytes written is kept, and the loop continues from
      // there when poll reports room.
      if (sent < 0 && errno == EAGAIN) return;
      if (sent <= 0) {
        caller.done = true;  // the client left before its reply
        return;
      }
      caller.written += static_cast<size_t>(sent);
    }
    // Shut the write side and drop what the client still sends, up to its end or a short
    // limit, so that closing does not reset the connection before it read the reply.
    ::shutdown(caller.fd, SHUT_WR);
    caller.stage = Caller::Stage::draining;
    caller.deadline = Clock::now() + kDrainLimit;
  }

  // False when the caller is done with.
  bool Drain(Caller& caller) {
    char sink[kReadChunk];
    const ssize_t got = ::read(caller.fd, sink, sizeof sink);
    // Data and a read to be retried both mean going on; the end of the stream or a real error
    // means the caller can be closed.
    return got > 0 || (got < 0 && (errno == EINTR || errno == EAGAIN));
  }

  void Expire(Caller& caller) {
    switch (caller.stage) {
      case Caller::Stage::reading:
        ReadFailed(caller);
        break;
      case Caller::Stage::queued:
        // The caller has to leave the queue before its stage changes, or DispatchNext would later
        // send a request that was already answered.
        queue.erase(std::find(queue.begin(), queue.end(), &caller));
        Reply(caller, BuildErrorReply(kTimeoutCode, kTimeoutMessage), server.idle_limit_);
        break;
      case Caller::Stage::answering:
        // A request that timed out is not withdrawn: its late answer fills a slot nobody reads.
        answering = nullptr;
        // The late answer still signals the eventfd. The loop then wakes for nothing, because no
        // caller points to that slot any more.
        server.ForgetSlot(caller.slot);
        Reply(caller, BuildErrorReply(kTimeoutCode, kTimeoutMessage), server.idle_limit_);
        break;
      case Caller::Stage::writing:
      case Caller::Stage::draining:
        caller.done = true;
        break;
    }
  }

  void TakeAnswer() {
    if (!answering) return;
    // Tried at each turn of the loop, whatever woke it, so the eventfd is a wake-up and not a
    // count of answers.
    std::optional<std::string> text = answering->slot->Take();
    if (!text) return;
    Caller& caller = *answering;
    answering = nullptr;
    server.ForgetSlot(caller.slot);
    Reply(caller, text->empty() ? BuildErrorReply("empty_response", "AI command handler returned empty response")
                                : std::move(*text),
          server.idle_limit_);
  }

  void DispatchNext() {
    if (answering || queue.empty()) return;
    Caller& caller = *queue.front();
    queue.pop_front();
    // The deadline is left as Queue set it. With a time-out of 30 seconds, a caller that waited 10
    // seconds for its turn has 20 left for the answer.
    caller.stage = Caller::Stage::answering;
    caller.slot = server.DispatchToLumo(caller.line);
    answering = &caller;
  }

  // Makes room for one more: the caller sending its line longest is answered "read_failed"
  // at once. False when every caller has its line in.
  bool MakeRoom() {
    // Must run after the loop's pass over the callers, since Remove shifts the indexes that pass
    // relies on.
    if (all.size() < kMaxCallers) return true;
    Caller* oldest = nullptr;
    for (const auto& caller : all) {
      if (caller->stage == Caller::Stage::reading && (!oldest || caller->opened < oldest->opened)) oldest = caller.get();
    }
    if (!oldest) return false;
    ReadFailed(*oldest);
    // One direct, non-blocking attempt, because Remove closes the connection right after it. This
    // caller gets no draining stage.
    Write(*oldest);
    Remove(*oldest);
    return true;
  }

  void Remove(Caller& caller) {
    // Both kinds of plain pointer go first; the erase at the end destroys the caller they point
    // to.
    if (answering == &caller) answering = nullptr;
    queue.erase(std::remove(queue.begin(), queue.end(), &caller), queue.end());
    all.erase(std::find_if(all.begin(), all.end(), [&](const auto& held) { return held.get() == &caller; }));
  }

  // At the stop: every caller gets the reply it would get now, for a moment.
  void Finish() {
    const auto within = std::chrono::milliseconds(kStoppingWriteMs);
    const Clock::time_point until = Clock::now() + within;
    for (const auto& caller : all) {
      switch (caller->stage) {
        case Caller::Stage::reading:
          Reply(*caller, BuildErrorReply(kReadFailedCode, kReadFailedMessage), within);
          break;
        case Caller::Stage::queued:
          Reply(*caller, BuildErrorReply(kTimeoutCode, kTimeoutMessage), within);
          break;
        case Caller::Stage::answering: {
          std::optional<std::string> text = caller->slot->Take();
          // An answer that came in just before the stop is still delivered; otherwise the caller
          // gets the time-out reply.
          Reply(*caller, text && !text->empty() ? *text : BuildErrorReply(kTimeoutCode, kTimeoutMessage), within);
          break;
        }
        case Caller::Stage::writing:
        case Caller::Stage::draining:
          break;
      }
    }
    // The replies together get the moment, not each its own.
    for (const auto& caller : all) {
      // One shared end time bounds the whole stop. If the first client is slow and uses it up, the
      // later ones get no attempt, because the loop condition is already false.
      caller->deadline = until;
      while (caller->stage == Caller::Stage::writing && !caller->done && Clock::now() < caller->deadline) {
        Write(*caller);
        // Write has moved the caller on to draining. Finish does not wait for that stage.
        if (caller->stage != Caller::Stage::writing) break;
        pollfd ready{caller->fd, POLLOUT, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(caller->deadline - Clock::now());
        (void)::poll(&ready, 1, static_cast<int>(std::max<int64_t>(1, left.count())));
      }
    }
    // Destroying the callers closes their connections, whether or not the replies went out in
    // full.
    all.clear();
    queue.clear();
    answering = nullptr;
  }
};

AiCommandPipeServer::AiCommandPipeServer(engine::BinaryMessenger* messenger, std::string runtime_folder)
    : messenger_(messenger),
      channel_(std::make_shared<engine::MethodChannel>(messenger, kAiCommandPipeChannel)),
      runtime_folder_(std::move(runtime_folder)),
      wake_fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  const int answered = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // The descriptor is shared with each slot and closed when the last holder lets go. A late answer
  // thus writes to an eventfd that is still open, even after the server is gone, and not to a
  // number that has been reused.
  if (answered >= 0) answered_fd_ = std::shared_ptr<int>(new int(answered), [](int* fd) {
    ::close(*fd);
    delete fd;
  });
  channel_->SetMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    HandleMethodCall(call, std::move(result));
  });
}

AiCommandPipeServer::~AiCommandPipeServer() {
  // The thread polls the wake descriptor, so it has to be joined before that is closed. The
  // handler holds a plain pointer to this object and is removed as well.
  Stop();
  channel_->SetMethodCallHandler(nullptr);
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

std::optional<std::string> AiCommandPipeServer::PipePathFor(const std::string& folder, const std::string& pipe_name) {
  if (folder.empty()) return std::nullopt;
  std::string path = folder + "/" + pipe_name;
  // Equal size is refused too, since the terminating zero needs a place: with the 108 bytes of
  // Linux, a path may have 107 characters.
  if (path.size() >= sizeof(sockaddr_un{}.sun_path)) return std::nullopt;
  return path;
}

bool AiCommandPipeServer::IsValidPipeName(const std::string& pipe_name) {
  // Slashes are not in the allowed set below, so the name stays a single entry in the folder. "."
  // and ".." would pass that set but name directories.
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
  // Name and path go in as a pair, so a reply to an invalid name carries neither.
  if (!pipe_name.empty()) {
    map[EncodableValue("pipeName")] = EncodableValue(pipe_name);
    map[EncodableValue("pipePath")] = EncodableValue(pipe_path);
  }
  return map;
}

std::string AiCommandPipeServer::BuildErrorReply(const std::string& code, const std::string& message) {
  // Uses the key order and spacing of a json11 dump, which sorts its keys, for example {"code":
  // "x", "message": "y", "ok": false}.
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
      // Keeps the low 32 bits. 4294967297 becomes 1, while 3000000000 becomes negative and so ends
      // up as the default below.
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
  // Comes before the lock because Stop takes the same mutex. The earlier thread is joined here, so
  // the settings below can change without a reader in that thread.
  Stop();
  std::lock_guard lock(mutex_);
  const std::string folder = runtime_folder_.empty() ? RuntimeFolder().path : runtime_folder_;
  const auto path = PipePathFor(folder, pipe_name);
  pipe_name_ = pipe_name;
  // Set even when the path is too long, so that a failed start can still report the name and path
  // it was asked for.
  pipe_path_ = path ? *path : folder + "/" + pipe_name;
  timeout_ms_ = timeout_ms > 0 ? timeout_ms : kDefaultTimeoutMs;
  if (!path || wake_fd_ < 0 || !answered_fd_) return false;
  uint64_t pending = 0;
  // Takes away the wake-up that Stop wrote. Left in place, it would end the new thread at its
  // first poll.
  while (::read(wake_fd_, &pending, sizeof pending) > 0) {
  }
  // Set before the thread exists, because the thread's loop tests it first.
  running_ = true;
  try {
    accept_thread_ = std::thread([this] { ServerThreadProc(); });
  } catch (const std::system_error&) {
    running_ = false;
    return false;
  }
  // True means that the thread runs, not that the socket is open. The thread opens the socket
  // itself and retries until that works.
  return true;
}

void AiCommandPipeServer::Stop() {
  std::thread thread;
  {
    std::lock_guard lock(mutex_);
    if (!running_ && !accept_thread_.joinable()) return;
    running_ = false;
    // Moved out under the lock and joined after it, so status calls are not held up while the
    // thread ends. A second Stop finds neither flag nor thread and returns.
    thread = std::move(accept_thread_);
  }
  const uint64_t one = 1;
  if (wake_fd_ >= 0) (void)!::write(wake_fd_, &one, sizeof one);
  {
    std::lock_guard lock(slot_mutex_);
    // Runs after running_ is cleared, which DispatchToLumo relies on for a slot that appears
    // during the stop.
    if (current_slot_) current_slot_->Fill(BuildErrorReply(kTimeoutCode, kTimeoutMessage));
  }
  if (thread.joinable()) thread.join();
}

// Waits on the wake descriptor and not on a plain sleep, so Stop cuts the pause short. The wake-up
// is left unread.
bool AiCommandPipeServer::SleepUnlessStopped(std::chrono::milliseconds span) {
  pollfd wake{wake_fd_, POLLIN, 0};
  (void)::poll(&wake, 1, static_cast<int>(span.count()));
  return running_;
}

int AiCommandPipeServer::OpenListener() {
  // Read without the mutex: Start sets the path before it creates this thread and joins the thread
  // before changing it.
  const std::string path = pipe_path_;
  struct stat info {};
  // lstat looks at a symbolic link itself, so a link at this path counts as another file and is
  // left alone.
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
  Callers callers{*this, {}, {}, nullptr};
  std::vector<pollfd> fds;
  while (running_) {
    if (listener < 0) {
      listener = OpenListener();
      // The path may be held by another process for now, so the thread tries again after a pause
      // instead of giving up.
      if (listener < 0) {
        SleepUnlessStopped(std::chrono::milliseconds(kRetryMs));
        continue;
      }
      ::stat(pipe_path_.c_str(), &own);
    }
    // Who is waited for, and until when.
    fds.clear();
    // The positions are fixed: 0 is the wake-up, 1 the answers, 2 the listener, and 3 + i the
    // caller at index i. The list of callers must keep its order until the pass below is over.
    fds.push_back({wake_fd_, POLLIN, 0});
    fds.push_back({*answered_fd_, POLLIN, 0});
    // With the list full, a new connection is taken only if MakeRoom can drop a caller that is
    // still reading.
    const bool roomy = callers.all.size() < kMaxCallers ||
                       std::any_of(callers.all.begin(), callers.all.end(),
                                   [](const auto& caller) { return caller->stage == Caller::Stage::reading; });
    // poll ignores a descriptor of -1. A listener that stayed in the set without being accepted
    // from would make poll return at once, again and again.
    fds.push_back({roomy ? listener : -1, POLLIN, 0});
    Clock::time_point next = Clock::now() + std::chrono::seconds(60);
    for (const auto& caller : callers.all) {
      short events = 0;
      if (caller->stage == Caller::Stage::reading || caller->stage == Caller::Stage::draining) events = POLLIN;
      if (caller->stage == Caller::Stage::writing) events = POLLOUT;
      // Queued and answering callers wait for the app logic, not for their socket, but they still
      // get an entry so that the indexes match. With -1, a client that hangs up meanwhile does not
      // wake the loop.
      fds.push_back({events != 0 ? caller->fd : -1, events, 0});
      next = std::min(next, caller->deadline);
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
    // The cast drops fractions: with 0.6 ms left it gives 0, and the loop would spin until the
    // deadline. One millisecond more makes it wake just after.
    const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(std::clamp<int64_t>(wait + 1, 0, 60000)));
    if (ready < 0 && errno != EINTR) break;
    if (!running_ || fds[0].revents != 0) break;
    if (fds[1].revents != 0) {
      uint64_t count = 0;
      // Empties the counter, or poll would report the descriptor as ready at each turn.
      while (::read(*answered_fd_, &count, sizeof count) > 0) {
      }
    }
    // Each caller's turn: its bytes, then its deadline.
    for (size_t i = 0; i < callers.all.size(); ++i) {
      Caller& caller = *callers.all[i];
      if (fds[3 + i].revents != 0) {
        switch (caller.stage) {
          case Caller::Stage::reading: callers.Read(caller); break;
          case Caller::Stage::writing: callers.Write(caller); break;
          case Caller::Stage::draining: caller.done = !callers.Drain(caller); break;
          default: break;
        }
      }
      // A read failure above has just set up a reply; this sends it in the same turn, without
      // waiting for poll to report room.
      if (caller.stage == Caller::Stage::writing && caller.written == 0) callers.Write(caller);
      // Comes after the reading, so a line that arrived in this turn has already been given its
      // new deadline.
      if (!caller.done && Clock::now() >= caller.deadline) callers.Expire(caller);
    }
    // Taking the answer first frees the place, so the next queued request can start in the same
    // turn.
    callers.TakeAnswer();
    callers.DispatchNext();
    // The poll entries are no longer matched by index, so callers can be removed. The index
    // advances only when nothing was erased.
    for (size_t i = 0; i < callers.all.size();) {
      if (callers.all[i]->done) {
        callers.Remove(*callers.all[i]);
      } else {
        ++i;
      }
    }
    if (roomy && fds[2].revents != 0 && callers.MakeRoom()) {
      // One connection for each turn; others stay in the backlog and make the next poll return at
      // once.
      const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (client >= 0) {
        // Counted before the user check, so refused connections are included.
        ++accepted_;
        if (!PeerIsSameUser(client)) {
          ::close(client);  // another user's: unanswered
          continue;
        }
        auto caller = std::make_unique<Caller>();
        caller->fd = client;
        caller->opened = Clock::now();
        caller->deadline = caller->opened + idle_limit_;
        callers.all.push_back(std::move(caller));
      }
    }
  }
  // A connection taken while Stop began is still answered, for a moment.
  callers.Finish();
  if (listener >= 0) {
    ::close(listener);
    // Remove the socket only while it is still the one this run made.
    struct stat now {};
    // Device and inode together identify the file, so a socket that another run has put at the
    // same path is kept.
    if (::stat(pipe_path_.c_str(), &now) == 0 && now.st_ino == own.st_ino && now.st_dev == own.st_dev) {
      ::unlink(pipe_path_.c_str());
    }
  }
}

void AiCommandPipeServer::ForgetSlot(const std::shared_ptr<AnswerSlot>& slot) {
  std::lock_guard lock(slot_mutex_);
  // Compares first, so that giving up an old slot cannot drop a newer one that Stop would have to
  // fill.
  if (current_slot_ == slot) current_slot_.reset();
}

std::shared_ptr<AiCommandPipeServer::AnswerSlot> AiCommandPipeServer::DispatchToLumo(const std::string& line) {
  auto slot = std::make_shared<AnswerSlot>();
  slot->answered = answered_fd_;
  {
    std::lock_guard lock(slot_mutex_);
    current_slot_ = slot;
  }
  // Stop clears the flag and then fills the current slot; here the slot is published first and the
  // flag tested after it. Whichever way the two threads interleave, at least one of them fills the
  // slot.
  if (!running_) slot->Fill(BuildErrorReply(kTimeoutCode, kTimeoutMessage));
  // Without a main-thread runner nothing is posted: the request times out.
  if (IMainThreadRunner* main = IMainThreadRunner::instance()) {
    // The task may run after the server is gone, and the weak pointer then lets it return without
    // a call. It holds its own copy of the line and a share of the slot.
    std::weak_ptr<engine::MethodChannel> channel = channel_;
    main->post([channel, line, slot] {
      const auto live = channel.lock();
      if (!live) return;
      auto arguments = std::make_unique<EncodableValue>(EncodableMap{{EncodableValue("request"), EncodableValue(line)}});
      // A result, an error and a missing handler each end in one fill, so each of these outcomes
      // gives the client a JSON reply or the handler's own text.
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
  // Returned without waiting; the caller's deadline covers the case that nothing ever fills it.
  return slot;
}

void AiCommandPipeServer::HandleMethodCall(const engine::MethodCall& call,
                                           std::unique_ptr<engine::MethodResult> result) {
  const std::string& method = call.method_name();
  if (method == "startServer") {
    const auto* arguments = call.arguments()->GetIf<EncodableMap>();
    const std::string* name = arguments ? FindText(*arguments, "pipeName") : nullptr;
    if (!name || name->empty()) {
      // A bad name is reported as a successful call with "ok" false, so the app logic reads one
      // kind of map for each outcome of a start.
      result->Success(EncodableValue(BuildStatusMap(false, "invalid_pipe_name", "pipeName is required", {}, {})));
      return;
    }
    if (!IsValidPipeName(*name)) {
      result->Success(EncodableValue(BuildStatusMap(false, "invalid_pipe_name",
                                                    "pipeName may hold only A-Z, a-z, 0-9, '.', '_' and '-'", {}, {})));
      return;
    }
    // The arguments are known to be a map here, since the name was found in it.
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
      // Stop leaves the name in place, so the reply tells which pipe was stopped, or has no name
      // if none was ever started.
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
    // Read once, so that "ok", "message" and "running" agree even if the thread's state changes
    // meanwhile.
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
  // The old server must be gone before the new one is built. Its destructor clears the handler of
  // the same channel, and run later it would remove the new server's handler.
  replaced.reset();
  Holder().server = std::make_unique<AiCommandPipeServer>(messenger);
}

void ShutdownAiCommandPipeServer() { Holder().server.reset(); }

// Null before the first install and after the shutdown.
AiCommandPipeServer* CurrentAiCommandPipeServer() { return Holder().server.get(); }

}  // namespace runner
