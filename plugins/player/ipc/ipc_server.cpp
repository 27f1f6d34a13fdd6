/*
 * Serves all clients from one thread that polls the listener, a wake event and each session's
 * socket. start() claims the path and launches that thread, which checks and admits clients,
 * greets them and reads them; stop() wakes and joins it before ending the sessions. The shared
 * State carries everything both sides touch, with its mutex guarding the session table, the
 * handlers and the count of running closed handlers. Handlers and sends run outside that mutex,
 * because the closing of a session takes it too.
 */
#include "ipc/ipc_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ipc/ipc_log.h"
#include "ipc/pipe_path.h"

namespace ipc::unix_domain {

namespace {

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), std::min(path.size(), sizeof(address.sun_path) - 1));
  return address;
}

// Whether a server listens at `path` (a connection is accepted or queued).
bool SomebodyListens(const std::string& path) {
  UniqueFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!probe.valid()) return true;  // cannot tell: keep the file
  const sockaddr_un address = AddressOf(path);
  if (::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
  // A refused connection is what a socket file without a listener gives. Any other error counts as
  // a listener, so a doubtful file is kept.
  return errno != ECONNREFUSED;
}

// Frees the path for a new socket: nothing there, or a socket of this user that
// nobody listens on (an ended server's). Anything else stays, and the start fails.
bool ClearStalePath(const std::string& path) {
  struct stat info {};
  // lstat looks at a symbolic link itself, not at its target, so a link fails the socket test
  // below.
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  if (!S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid()) {
    IPC_LOG(error, "[Server] %s is not this user's socket; not replaced", path.c_str());
    return false;
  }
  if (SomebodyListens(path)) {
    IPC_LOG(error, "[Server] another server listens at %s", path.c_str());
    return false;
  }
  // If the file vanished since the check, the path is just as free.
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

// The user and process ids are written even when the user is a different one, so that the refusal
// can be logged with it. They stay untouched if the credentials cannot be read.
bool PeerIsThisUser(int fd, uid_t* uid, pid_t* pid) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  *uid = credentials.uid;
  *pid = credentials.pid;
  return credentials.uid == ::geteuid();
}

using SteadyClock = std::chrono::steady_clock;

}  // namespace

// Held by the server object and by the serve thread, while the sessions' closed handlers refer to
// it weakly.
struct UnixServer::State {
  struct Entry {
    std::shared_ptr<UnixSession> session;
    pid_t pid = 0;
    // Start of the time a client has for its first packet.
    SteadyClock::time_point opened;
  };

  explicit State(ServerLimits given) : limits(given) {}

  const ServerLimits limits;
  std::atomic<bool> running{false};
  UniqueFd listener;
  // An event descriptor that stop() writes to, since the poll may otherwise wait without a limit.
  UniqueFd wake;
  // Device and inode identify the socket file that start() made, so that stop() can tell it from a
  // later one at the same path.
  dev_t device = 0;
  ino_t inode = 0;
  std::thread serveThread;
  std::atomic<uint64_t> nextSessionId{1};

  mutable std::mutex mutex;  // sessions, handlers, in-flight closed calls
  std::condition_variable idle;
  std::unordered_map<uint64_t, Entry> sessions;
  SessionHandler sessionHandler;
  SessionClosedHandler closedHandler;
  // Closed handlers now running; stop() returns only after this is back at 0.
  int closedCalls = 0;
  // Refused clients, logged at most once a second: a flood of them floods no log.
  uint64_t refusedUnlogged = 0;
  SteadyClock::time_point lastRefusalLog{};

  void ServeLoop(const std::shared_ptr<State>& self);
  void Accept(const std::shared_ptr<State>& self);
  void Admit(const std::shared_ptr<State>& self, UniqueFd socket);
};

// One thread: the listener, and every session's bytes as they come.
void UnixServer::State::ServeLoop(const std::shared_ptr<State>& self) {
  std::vector<pollfd> waits;
  // Copies of the entries keep the sessions alive through a pass without the lock. Entry i belongs
  // to waits[2 + i], after the listener and the wake event.
  std::vector<Entry> polled;
  while (running) {
    waits.assign({{listener.get(), POLLIN, 0}, {wake.get(), POLLIN, 0}});
    polled.clear();
    const SteadyClock::time_point now = SteadyClock::now();
    std::optional<SteadyClock::time_point> next;
    {
      std::lock_guard<std::mutex> guard(mutex);
      for (const auto& [id, entry] : sessions) {
        polled.push_back(entry);
        waits.push_back({entry.session->socket_for_polling(), POLLIN, 0});
        // Finds the earliest deadline among the clients that have not been heard yet; with none of
        // them the poll has no timeout.
        if (!entry.session->heard()) next = std::min(next.value_or(SteadyClock::time_point::max()), entry.opened + limits.firstPacket);
      }
    }
    int timeout = -1;
    // The cast cuts off part of a millisecond, so one is added to wake after the deadline and not
    // just before it: 250.6 ms left gives 251. A deadline 5 ms past gives -4, which becomes 0.
    if (next) timeout = static_cast<int>(std::clamp<int64_t>(
                      std::chrono::duration_cast<std::chrono::milliseconds>(*next - now).count() + 1, 0, 60000));
    const int ready = ::poll(waits.data(), waits.size(), timeout);
    if (!running) break;
    if (ready < 0 && errno != EINTR) {
      // A failing poll returns at once, so the pause keeps the loop from spinning.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    for (size_t i = 0; i < polled.size(); ++i) {
      UnixSession& session = *polled[i].session;
      int32_t error = 0;
      if (waits[2 + i].fd < 0) {
        session.Finish(0);  // closed on our side
      } else if (waits[2 + i].revents != 0) {
        if (!session.Pump(&error)) session.Finish(error);
      } else if (!session.heard() && SteadyClock::now() >= polled[i].opened + limits.firstPacket) {
        IPC_LOG(error, "[Server] closed a client that sent nothing, sid=%llu",
                static_cast<unsigned long long>(session.info().sessionId));
        session.close();
      }
    }
    polled.clear();  // the last holds of ended sessions go here, not under the lock
    // Takes one client per pass. If more are queued, the listener stays readable and the next poll
    // returns immediately.
    if ((waits[0].revents & POLLIN) != 0) Accept(self);
  }
}

void UnixServer::State::Accept(const std::shared_ptr<State>& self) {
  UniqueFd socket(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
  if (!socket.valid()) {
    if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED) {
      // With an error such as too many open files the client stays queued and the listener
      // readable; without the pause the loop would spin.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return;
  }
  Admit(self, std::move(socket));
}

// Checks the user first, then the limits, and only then makes a session. Returning early drops the
// socket's owner, which closes the connection.
void UnixServer::State::Admit(const std::shared_ptr<State>& self, UniqueFd socket) {
  uid_t uid = 0;
  pid_t pid = 0;
  if (!PeerIsThisUser(socket.get(), &uid, &pid)) {
    // Another user's process could otherwise name a scene and watch the cameras.
    IPC_LOG(error, "[Server] refused a client of user %u", static_cast<unsigned>(uid));
    return;
  }
  {
    std::lock_guard<std::mutex> guard(mutex);
    // Both limits apply: with the defaults, a process that has 4 sessions gets no fifth, even if
    // the server holds far fewer than 32. Only the serve thread adds sessions, so the counts
    // cannot grow between this check and the insertion below.
    const size_t ofProcess = static_cast<size_t>(std::count_if(
        sessions.begin(), sessions.end(), [pid](const auto& entry) { return entry.second.pid == pid; }));
    if (sessions.size() >= limits.sessions || ofProcess >= limits.sessionsPerProcess) {
      ++refusedUnlogged;
      const SteadyClock::time_point now = SteadyClock::now();
      if (now - lastRefusalLog >= std::chrono::seconds(1)) {
        IPC_LOG(error, "[Server] refused %llu clients, the last of process %d: %zu sessions, %zu of that process",
                static_cast<unsigned long long>(refusedUnlogged), static_cast<int>(pid), sessions.size(), ofProcess);
        refusedUnlogged = 0;
        lastRefusalLog = now;
      }
      return;
    }
  }
  // Refused clients use up no id. Ids start at 1, which leaves 0 free to mean each session's own
  // id in transmit_bytes_to_all.
  const uint64_t id = nextSessionId.fetch_add(1);
  auto session = std::make_shared<UnixSession>(std::move(socket), id, UnixSession::Side::server);
  session->serve_from_shared_thread();
  // The table in State owns the session and the session owns this handler, so a strong reference
  // here would keep all of them alive in a circle.
  std::weak_ptr<State> weak = self;
  session->set_closed_handler([weak](const SessionInfo& info, int32_t error) {
    const std::shared_ptr<State> state = weak.lock();
    if (!state) return;
    SessionClosedHandler handler;
    {
      std::lock_guard<std::mutex> guard(state->mutex);
      state->sessions.erase(info.sessionId);
      handler = state->closedHandler;
      // Counted under the same lock as the removal. Otherwise stop() could find the session gone
      // and the count at 0 while the handler has yet to run.
      ++state->closedCalls;
    }
    // Called without the lock, so the handler may use methods of the server that take it.
    if (handler) handler(info, error);
    std::lock_guard<std::mutex> guard(state->mutex);
    --state->closedCalls;
    state->idle.notify_all();
  });
  SessionHandler handler;
  {
    std::lock_guard<std::mutex> guard(mutex);
    sessions.emplace(id, Entry{session, pid, SteadyClock::now()});  // an id already present keeps its entry
    handler = sessionHandler;
  }
  Packet hello;
  hello.type = SessionHello;
  hello.sessionId = id;
  hello.payload.resize(8);
  // The id goes out lowest byte first: 258 becomes 2, 1 and six zeros.
  for (size_t i = 0; i < 8; ++i) hello.payload[i] = static_cast<uint8_t>(id >> (8 * i));
  (void)session->transmit_packet(hello);
  // Runs after the greeting, so what the handler sends follows it.
  if (handler) handler(session);
}

UnixServer::UnixServer(std::string path, ServerLimits limits)
    : path_(std::move(path)), state_(std::make_shared<State>(limits)) {}

UnixServer::~UnixServer() {
  IPC_LOG(error, "---------------WinServer Release --------<<");
  stop();
}

bool UnixServer::start() {
  // The exchange lets just one caller through; a second start changes nothing.
  if (state_->running.exchange(true)) return false;
  // Undoes a partial start so that a later one can try again. It logs errno, so it has to be
  // called right after the step that failed.
  const auto fail = [this](const char* what) {
    IPC_LOG(error, "[Server] cannot serve %s: %s: %s", path_.c_str(), what, std::strerror(errno));
    state_->listener.reset();
    state_->wake.reset();
    state_->running = false;
    return false;
  };
  if (path_.empty()) {
    errno = EINVAL;
    return fail("no path");
  }
  if (!ClearStalePath(path_)) return fail("path in use");
  state_->listener.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  state_->wake.reset(::eventfd(0, EFD_CLOEXEC));
  if (!state_->listener.valid() || !state_->wake.valid()) return fail("socket");
  const sockaddr_un address = AddressOf(path_);
  if (::bind(state_->listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return fail("bind");
  }
  // Nobody can connect before listen(): the mode is set first.
  struct stat info {};
  // The file's identity is read before listening begins, and the file is removed if any of these
  // steps fails, since by then it is the server's own.
  if (::chmod(path_.c_str(), 0600) != 0 || ::lstat(path_.c_str(), &info) != 0 ||
      ::listen(state_->listener.get(), 16) != 0) {
    ::unlink(path_.c_str());
    return fail("listen");
  }
  state_->device = info.st_dev;
  state_->inode = info.st_ino;
  // The thread holds its own reference to State. The fields set above are not changed while it
  // runs.
  state_->serveThread = std::thread([state = state_] { state->ServeLoop(state); });
  return true;
}

void UnixServer::stop() {
  // Also makes repeated calls, and a stop without a successful start, return at once.
  if (!state_->running.exchange(false)) return;
  IPC_LOG(error, "---------------WinServer stop --------<<");
  const uint64_t one = 1;
  (void)!::write(state_->wake.get(), &one, sizeof one);
  // Joined before the table is emptied, so no client can be admitted afterwards.
  if (state_->serveThread.joinable()) state_->serveThread.join();
  std::unordered_map<uint64_t, State::Entry> sessions;
  {
    std::lock_guard<std::mutex> guard(state_->mutex);
    // The sessions are moved out and ended without the lock, because their closed handlers lock
    // the mutex and erase from the table. On the emptied table that erase finds nothing and does
    // not disturb the loop.
    sessions.swap(state_->sessions);
  }
  for (auto& [id, entry] : sessions) entry.session->stop_recv();
  {
    // Closed handlers of sessions that ended on their own meanwhile finish too.
    std::unique_lock<std::mutex> guard(state_->mutex);
    state_->idle.wait(guard, [&] { return state_->closedCalls == 0; });
  }
  // Only our own socket file goes: a later server may have made a new one.
  struct stat info {};
  if (::lstat(path_.c_str(), &info) == 0 && info.st_dev == state_->device && info.st_ino == state_->inode) {
    ::unlink(path_.c_str());
  }
  // Closed only now, as the serve thread polled both descriptors until it was joined.
  state_->listener.reset();
  state_->wake.reset();
}

void UnixServer::set_session_handler(SessionHandler handler) {
  std::lock_guard<std::mutex> guard(state_->mutex);
  state_->sessionHandler = std::move(handler);
}

void UnixServer::set_session_closed_handler(SessionClosedHandler handler) {
  std::lock_guard<std::mutex> guard(state_->mutex);
  state_->closedHandler = std::move(handler);
}

void UnixServer::transmit_packet_to_all(const Packet& packet) {
  std::vector<std::shared_ptr<UnixSession>> sessions;
  {
    std::lock_guard<std::mutex> guard(state_->mutex);
    // The sessions are copied under the lock and sent to without it, so a slow client does not
    // hold up the table or a closing session.
    for (const auto& [id, entry] : state_->sessions) sessions.push_back(entry.session);
  }
  for (const auto& session : sessions) (void)session->transmit_packet(packet);
}

void UnixServer::transmit_bytes_to_all(std::span<const uint8_t> bytes, uint64_t session_id) {
  std::vector<std::shared_ptr<UnixSession>> sessions;
  {
    std::lock_guard<std::mutex> guard(state_->mutex);
    for (const auto& [id, entry] : state_->sessions) sessions.push_back(entry.session);
  }
  // A nonzero id goes to all sessions alike. With 0, sessions 3 and 5 get 3 and 5.
  for (const auto& session : sessions) {
    (void)session->transmit_bytes(bytes, session_id != 0 ? session_id : session->info().sessionId);
  }
}

size_t UnixServer::sessionCount() const {
  std::lock_guard<std::mutex> guard(state_->mutex);
  return state_->sessions.size();
}

int RemoveStaleSockets(const std::string& stem) {
  const std::string probe = MakePipePath(stem + "0");
  if (probe.empty()) return 0;
  // Cuts the name and the added digit off the end, which relies on the path ending in that name.
  // With a stem of 4 characters the last 5 go, leaving the folder with its slash.
  const std::string folder = probe.substr(0, probe.size() - stem.size() - 1);
  std::error_code error;
  int removed = 0;
  // A folder that cannot be opened sets the error and gives no entries, so the result is 0.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0) continue;
    // With the stem "preview.renderpipe." the name "preview.renderpipe.4120" fits and
    // "preview.renderpipe.4120.old" does not. The bare stem was already skipped above.
    if (!std::all_of(name.begin() + static_cast<long>(stem.size()), name.end(), ::isdigit)) continue;
    const std::string path = entry.path().string();
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid()) continue;
    // The connection attempt comes last, so only sockets of this user with a fitting name are
    // probed.
    if (SomebodyListens(path)) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

// The server gets the default limits and opens nothing until start().
std::unique_ptr<IpcServer> MakeServer(const std::string& pipe_name) {
  std::string path = MakePipePath(pipe_name);
  if (path.empty()) return nullptr;
  return std::make_unique<UnixServer>(std::move(path));
}

}  // namespace ipc::unix_domain
